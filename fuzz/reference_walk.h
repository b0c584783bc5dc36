// The replacement walk written the slow, obvious way, as the fuzz targets' reference: the
// line is decoded into its characters (a Windows-1252 byte is one character), and every hit
// is replaced in them before the next search, so positions and search starts are plain
// indices into the characters of the line as it stands.
#pragma once

#include <string>

#include "convert/text_encoding.h"

namespace ryk::fuzz {

// Rewrites line, a text in encoding (well-formed when UTF-8), and returns the report the
// walk writes for it.
std::string walkInPlace(std::string& line, int groupLimit, bool useEntities,
                        TextEncoding encoding = TextEncoding::windows1252);

}  // namespace ryk::fuzz
