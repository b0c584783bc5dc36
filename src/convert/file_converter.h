// Rewrites one text file line by line, replacing umlauts and the other entries of the
// replacement table, and reports every line and every replacement on the console.
#pragma once

#include <string>

#include "console/console.h"
#include "convert/replacement_walk.h"
#include "platform/platform.h"

namespace ryk {

enum class OutputMode {
    overwrite,    // the output is created or truncated, and written as the lines come
    createWhole,  // the output must not exist; it appears only once it is complete
};

// How a conversion ended.
enum class ConversionResult {
    // Every line was read up to the end of the input, every rewritten byte was stored and
    // the output was closed: the output holds the whole rewritten text.
    completed,
    // The input or the output could not be opened, or the output is the input itself:
    // nothing was written, and the output was neither created nor changed.
    notOpened,
    // The output was opened, but the input could not be read to its end, a line could not
    // be held, or the output did not take every byte or could not be closed. An output
    // written as the lines come holds what was written before; one created whole is not there.
    incomplete,
};

// Reads inputPath and writes the rewritten text to outputPath, as mode says. Only groups
// whose number is at most groupLimit are applied; useEntities selects the HTML entities
// instead of the plain transliterations. With InputKind::regularFile an input that is not
// a regular file (or a link to one) is never read and is reported as one that cannot be
// opened; opening it never waits, also not for a named pipe.
//
// An output written as the lines come (OutputMode::overwrite) that is the input itself,
// under its own name or through a link, is refused before it is opened, so the input is
// never truncated. Every failure is reported on the console; the result tells the caller
// how far the conversion came. The console output starts with a line feed and never ends
// with one, so the caller's next output continues its last line.
[[nodiscard]] ConversionResult convertFile(
    Console& console, int groupLimit, bool useEntities, const std::string& inputPath,
    const std::string& outputPath, OutputMode mode = OutputMode::overwrite,
    platform::InputKind inputKind = platform::InputKind::anyFile);

}  // namespace ryk
