// Rewrites one text file line by line, replacing umlauts and the other entries of the
// replacement table, and reports every line and every replacement on the console.
#pragma once

#include <string>

#include "console/console.h"
#include "convert/replacement_walk.h"

namespace ryk {

enum class OutputMode {
    overwrite,    // the output is created or truncated, and written as the lines come
    createWhole,  // the output must not exist; it appears only once it is complete
};

// Reads inputPath and writes the rewritten text to outputPath (created or truncated).
// Only groups whose number is at most groupLimit are applied; useEntities selects the
// HTML entities instead of the plain transliterations. Every failure is reported on the
// console; the caller learns nothing. The console output starts with a line feed and
// never ends with one, so the caller's next output continues its last line.
void convertFile(Console& console, int groupLimit, bool useEntities, const std::string& inputPath,
                 const std::string& outputPath, OutputMode mode = OutputMode::overwrite);

}  // namespace ryk
