// Feeds one line to the replacement walk and compares the rewritten line and the report with
// the in-place reference walk, byte for byte; then the same for the step-by-step walk alone,
// which otherwise sees only the lines the walk in one pass does not take.
//
// Input: byte 0 chooses the group limit (-2 to 21: no group, every single group boundary,
// all 19 groups and beyond), the low bit of byte 1 chooses the entities, the rest is the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "captured_console.h"
#include "convert/file_converter.h"
#include "convert/walk_engine.h"
#include "expect.h"
#include "reference_walk.h"

namespace {

// The reference is quadratic in the number of hits; longer lines only slow the search.
constexpr std::size_t longestLine = 4096;
constexpr int groupLimitChoices = 24;
constexpr int lowestGroupLimit = -2;

int groupLimitOf(std::uint8_t byte) { return byte % groupLimitChoices + lowestGroupLimit; }

bool useEntitiesOf(std::uint8_t byte) { return (byte & 1U) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > longestLine) {
        return 0;
    }
    const int groupLimit = groupLimitOf(data[0]);
    const bool useEntities = useEntitiesOf(data[1]);
    const std::string line(reinterpret_cast<const char*>(data + 2), size - 2);

    // Callers keep scratch from line to line, so whatever the last input left in it must
    // not matter.
    static ryk::WalkScratch scratch;
    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    const std::string rewritten(
        ryk::replaceInLine(captured.console, line, scratch, groupLimit, useEntities));

    std::string expectedLine = line;
    const std::string expectedReport =
        ryk::fuzz::walkInPlace(expectedLine, groupLimit, useEntities);
    ryk::fuzz::expectEqual(rewritten, expectedLine, "rewritten line");
    ryk::fuzz::expectEqual(captured.output(), expectedReport, "walk report");
    ryk::fuzz::expectEqual(captured.errors(), "", "standard error");

    ryk::fuzz::CapturedConsole& stepwise = ryk::fuzz::emptiedConsole();
    const std::string rewrittenStepwise(
        ryk::walkStepByStep(stepwise.console, line, scratch, groupLimit,
                            useEntities ? ryk::TargetKind::entity : ryk::TargetKind::plain));
    ryk::fuzz::expectEqual(rewrittenStepwise, expectedLine, "line rewritten step by step");
    ryk::fuzz::expectEqual(stepwise.output(), expectedReport, "report of the walk step by step");
    return 0;
}
