#include "convert/replacement_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "support/console_capture.h"
#include "support/report.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

struct WalkCase {
    const char* name;
    std::string line;
    int groupLimit;
    bool useEntities;
    std::string rewritten;
    std::string report;
};

void PrintTo(const WalkCase& walk, std::ostream* stream) { *stream << walk.name; }

class ReplacementWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ReplacementWalk, RewritesTheLineAndReportsEveryHit) {
    const WalkCase& walk = GetParam();
    test::CapturedConsole captured;
    WalkScratch scratch;
    EXPECT_EQ(
        replaceInLine(captured.console, walk.line, scratch, walk.groupLimit, walk.useEntities),
        walk.rewritten);
    EXPECT_EQ(captured.output(), walk.report);
}

// Groups 1 and 2 hold two sources each, groups 3 to 7 one: nine backspace writes.
const std::string groups1To3Miss = repeat(miss, 5);

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacementWalk,
    testing::Values(
        WalkCase{"GroesseWithPlainTexts",
                 "Gr\xF6\xDF"
                 "e",
                 7, false, "Groesze",
                 groups1To3Miss + hit(3, "\xF6", "oe") + std::string(after) + repeat(miss, 2) +
                     hit(5, "\xDF", "sz") + std::string(after)},
        WalkCase{"GroesseWithEntities",
                 "Gr\xF6\xDF"
                 "e",
                 7, true, "Gr&ouml;&szlig;e",
                 groups1To3Miss + hit(3, "\xF6", "&ouml;") + std::string(after) + repeat(miss, 2) +
                     hit(9, "\xDF", "&szlig;") + std::string(after)},
        WalkCase{"PositionsCountInTheRewrittenLine", "\xC4pfel und \xC4ste", 7, false,
                 "AEpfel und AEste",
                 hit(1, "\xC4", "AE") + hit(12, "\xC4", "AE") + repeat(after, 2) + repeat(miss, 7)},
        WalkCase{"SecondSourceSharesTheSearchPosition", "\xC4x\xC4", 7, false, "AExAE",
                 hit(1, "\xC4", "AE") + hit(4, "\xC4", "AE") + repeat(after, 2) + repeat(miss, 7)},
        WalkCase{"EarlierGroupsShiftLaterPositions", "\xC4\xF6\xE4", 7, false, "AEoeae",
                 hit(1, "\xC4", "AE") + repeat(after, 2) + hit(4, "\xE4", "ae") + repeat(after, 2) +
                     std::string(miss) + hit(3, "\xF6", "oe") + std::string(after) +
                     repeat(miss, 3)},
        WalkCase{"EveryUmlautAndTheSharpS", "\xC4\xE4\xD6\xF6\xDC\xFC\xDF", 7, false,
                 "AEaeOEoeUEuesz",
                 hit(1, "\xC4", "AE") + repeat(after, 2) + hit(3, "\xE4", "ae") + repeat(after, 2) +
                     hit(5, "\xD6", "OE") + std::string(after) + hit(7, "\xF6", "oe") +
                     std::string(after) + hit(9, "\xDC", "UE") + std::string(after) +
                     hit(11, "\xFC", "ue") + std::string(after) + hit(13, "\xDF", "sz") +
                     std::string(after)},
        WalkCase{"LineWithoutUmlauts", "Hallo Welt", 7, false, "Hallo Welt", repeat(miss, 9)},
        WalkCase{"EmptyLine", "", 7, false, "", repeat(miss, 9)},
        WalkCase{"LimitZeroAppliesNoGroup", "\xC4", 0, false, "\xC4", ""},
        WalkCase{"NegativeLimitAppliesNoGroup", "\xC4", -3, true, "\xC4", ""},
        WalkCase{"EuroStaysUnderLimitSeven", "5 \x80", 7, false, "5 \x80", repeat(miss, 9)},
        WalkCase{"LimitElevenReplacesApostropheByItself", "it's", 11, false, "it's",
                 repeat(miss, 12) + hit(3, "'", "'") + std::string(after)},
        WalkCase{"LimitElevenWithEntities", "\x80 it's", 11, true, "&euro; it&apos;s",
                 repeat(miss, 9) + hit(1, "\x80", "&euro;") + std::string(after) + repeat(miss, 2) +
                     hit(10, "'", "&apos;") + std::string(after)},
        WalkCase{"LimitNineteenAppliesEveryGroup", "a < b > c \xABz\xBB", 19, false,
                 "a < b > c <<z>>",
                 repeat(miss, 17) + hit(2, " < ", " < ") + std::string(after) +
                     hit(6, " > ", " > ") + std::string(after) + hit(11, "\xAB", "<<") +
                     std::string(after) + hit(14, "\xBB", ">>") + std::string(after)},
        WalkCase{"LimitNineteenWithEntities", "x \x84y\x93", 19, true, "x &ldquo;y&rdquo;",
                 repeat(miss, 15) + hit(3, "\x84", "&ldquo;") + std::string(after) +
                     hit(11, "\x93", "&rdquo;") + std::string(after) + repeat(miss, 4)},
        WalkCase{"NulBytesAreOrdinaryBytes", std::string("a\0\xE4", 3), 7, false,
                 std::string("a\0ae", 4),
                 repeat(miss, 2) + hit(3, "\xE4", "ae") + repeat(after, 2) + repeat(miss, 5)},
        WalkCase{"HitsAtBothEnds", "\xDFmitte\xDF", 7, true, "&szlig;mitte&szlig;",
                 repeat(miss, 8) + hit(1, "\xDF", "&szlig;") + hit(13, "\xDF", "&szlig;") +
                     std::string(after)}),
    [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(ReplacementWalk, ALongDenseLineIsRewrittenCompletely) {
    constexpr std::size_t count = 200000;
    const std::string line(count, '\xFC');
    WalkScratch scratch;
    test::CapturedConsole captured;
    EXPECT_EQ(replaceInLine(captured.console, line, scratch, 7, false), repeat("ue", count));
    const std::string report = captured.output();
    EXPECT_NE(report.find(hit(2 * count - 1, "\xFC", "ue")), std::string::npos);
}

// Lines over 64 KiB take the walk step by step, shorter ones the walk in one pass: the
// first group's report of a long line begins with that of its first 60,000 bytes.
TEST(ReplacementWalk, LongAndShortLinesAreWalkedAlike) {
    std::string longLine;
    while (longLine.size() < 70000) {
        longLine +=
            "Gr\xFC\xDF"
            "e \xC4rger \xF6l ";
    }
    const auto walk = [](const std::string& line) {
        test::CapturedConsole captured;
        WalkScratch scratch;
        std::string rewritten(replaceInLine(captured.console, line, scratch, 7, true));
        return std::make_pair(rewritten, captured.output());
    };
    const auto [longRewritten, longReport] = walk(longLine);
    const auto [shortRewritten, shortReport] = walk(longLine.substr(0, 60000));
    const std::string firstGroup = shortReport.substr(0, shortReport.find('\b'));
    EXPECT_EQ(longReport.substr(0, firstGroup.size()), firstGroup);
    EXPECT_EQ(longRewritten.substr(0, shortRewritten.size()), shortRewritten);
}

}  // namespace
}  // namespace ryk
