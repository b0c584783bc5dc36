// The replacement walk written the slow, obvious way, as the fuzz targets' reference: every
// hit is replaced in the line itself before the next search, so positions and search
// starts are plain indices into the line as it stands.
#pragma once

#include <string>

namespace ryk::fuzz {

// Rewrites line and returns the report the walk writes for it.
std::string walkInPlace(std::string& line, int groupLimit, bool useEntities);

}  // namespace ryk::fuzz
