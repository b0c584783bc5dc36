// Feeds one line of Windows-1252 to the replacement walk the converter takes and compares
// the rewritten line, its length and the report with the step-by-step walk, byte for byte.
//
// Input: byte 0 chooses the group limit (-2 to 21: no group, every single group boundary,
// all 19 groups and beyond), the low bit of byte 1 chooses the entities, bit 1 the sharp s
// spelled "ss" (bit 2, the capital sharp s, has no group in Windows-1252 and must change
// nothing), bit 3 capital umlauts in mixed case, the rest is the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "captured_console.h"
#include "convert/line_walk.h"
#include "expect.h"
#include "reference_walk.h"
#include "support/conversion_options.h"

namespace {

// Longer lines only slow the search.
constexpr std::size_t longestLine = 4096;
constexpr int groupLimitChoices = 24;
constexpr int lowestGroupLimit = -2;

int groupLimitOf(std::uint8_t byte) { return byte % groupLimitChoices + lowestGroupLimit; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > longestLine) {
        return 0;
    }
    const int groupLimit = groupLimitOf(data[0]);
    const ryk::ConversionOptions options = ryk::fuzz::fuzzedOptions(groupLimit, data[1], 1);
    const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);

    // Callers keep scratch from line to line, so whatever the last input left in it must
    // not matter.
    static ryk::WalkScratch scratch;
    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    const ryk::LineWalk walk = ryk::lineWalkFor(ryk::TextEncoding::windows1252, options);
    const ryk::WalkedLine walked = ryk::walkLine(walk, line, scratch);
    const std::string rewritten(walked.text);
    ryk::reportHits(captured.console, walk, line, scratch);

    std::string expectedLine = line;
    const std::string expectedReport = ryk::fuzz::walkInPlace(expectedLine, options);
    ryk::fuzz::expectEqual(rewritten, expectedLine, "rewritten line");
    ryk::fuzz::expect(walked.characters == line.size(), "the length of the line");
    ryk::fuzz::expectEqual(captured.output(), expectedReport, "walk report");
    ryk::fuzz::expectEqual(captured.errors(), "", "standard error");
    return 0;
}
