/*
 * Checks line walking in Windows-1252, UTF-8 and UTF-16. The walk chosen by lineWalkFor and the
 * walk built by stepByStepWalkFor must give the same rewritten line, character count and hit
 * report, across group limits, entity targets, table choices and options. walkedLines runs a walk
 * over lines in order with one WalkScratch and one captured console: walkLine first, then
 * reportHits with the same scratch, clearing the console after each line. Parameterised suites
 * pair a Walker with hand-built cases whose expected reports are assembled from test::hit, miss,
 * after and repeat. The agreement suites instead compare the two walks over generated lines, some
 * longer than longestLineInOnePass.
 */
#include "convert/line_walk.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "support/console_capture.h"
#include "support/conversion_options.h"
#include "support/plain_utf16.h"
#include "support/plain_utf8.h"
#include "support/report.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// What walking a line gives: the rewritten line, its length as the report counts it, and
// the report of its hits.
struct Walked {
    // The rewritten bytes, copied out of the walk's result so that they outlive the next walk over
    // the shared scratch.
    std::string line;
    // Expected to be the byte size of a Windows-1252 line and the decoded character count of a
    // UTF-8 or UTF-16 line, as the tests below compute it.
    std::size_t characters = 0;
    // Only what the console received while reportHits ran for this line, because walkedLines
    // clears the capture after each line.
    std::string report;

    // The defaulted comparison covers all three fields, so EXPECT_EQ fails on a difference in any
    // of them.
    bool operator==(const Walked&) const = default;
};

// Lets gtest print a failing Walked as escaped strings and a count, instead of raw bytes that may
// hold control characters.
void PrintTo(const Walked& walked, std::ostream* stream) {
    *stream << testing::PrintToString(walked.line) << " (" << walked.characters << "), "
            << testing::PrintToString(walked.report);
}

// Walks each line in turn with one scratch, as the converter does.
std::vector<Walked> walkedLines(const LineWalk& walk, const std::vector<std::string>& lines) {
    // One capture serves every line; its stream accumulates, which is why it is emptied after each
    // line's report is taken.
    test::CapturedConsole captured;
    // Shared by all lines on purpose, so a line is walked over whatever the previous line left in
    // the scratch; ALineAfterALongerOneIsWalkedAlone depends on this.
    WalkScratch scratch;
    std::vector<Walked> walked;
    for (const std::string& line : lines) {
        // The rewritten text is copied into the Walked at once, before reportHits or the next line
        // can use the scratch again.
        const WalkedLine rewritten = walkLine(walk, line, scratch);
        Walked each{std::string(rewritten.text), rewritten.characters, {}};
        // reportHits gets the line as read, not the rewritten text, together with the scratch
        // walkLine has just used.
        reportHits(captured.console, walk, line, scratch);
        each.report = captured.output();
        // Emptying the stream keeps this line's report out of the next one; without it each Walked
        // would carry the reports of every line before it.
        captured.out.str({});
        walked.push_back(each);
    }
    return walked;
}

// Walks a single line with a fresh scratch and console, so nothing left over from another line can
// affect the result.
Walked walked(const LineWalk& walk, const std::string& line) {
    return walkedLines(walk, {line}).front();
}

// Which walk a case goes through: the one the converter takes, or step by step.
enum class Walker { chosen, stepByStep };

// Both walkers get options built by the same optionsWith call, so a difference between them can
// only come from the walk itself.
LineWalk walkOf(Walker walker, TextEncoding encoding, int groupLimit, bool useEntities) {
    return walker == Walker::chosen
               ? lineWalkFor(encoding, ryk::test::optionsWith(groupLimit, useEntities))
               : stepByStepWalkFor(encoding, ryk::test::optionsWith(groupLimit, useEntities));
}

// Appended to each case name, so every case appears twice in the test list, once per walker.
std::string nameOf(Walker walker) { return walker == Walker::chosen ? "Chosen" : "StepByStep"; }

// A hand-written case: the line as read, the options that select the groups and the kind of
// target, and the expected rewritten line and report.
struct WalkCase {
    const char* name;
    std::string line;
    // A limit of 0 or below applies no group at all: the line stays as it is and the expected
    // report is empty.
    int groupLimit;
    // Selects the entity targets such as "&ouml;" instead of the plain ones such as "oe".
    bool useEntities;
    // The expected rewritten bytes; the expected character count is derived from the line, not
    // stored.
    std::string rewritten;
    std::string report;
};

// Builds names such as "EmptyLineChosen"; every case name in a suite must differ, since gtest
// rejects duplicate test names.
std::string caseName(const testing::TestParamInfo<std::tuple<Walker, WalkCase>>& info) {
    return std::get<1>(info.param).name + nameOf(std::get<0>(info.param));
}

// ---- Windows-1252 ---------------------------------------------------------------------

class Windows1252Walk : public testing::TestWithParam<std::tuple<Walker, WalkCase>> {};

// Each Windows-1252 byte is one character, so the expected count is simply the byte size of the
// line.
TEST_P(Windows1252Walk, RewritesTheLineAndReportsEveryHit) {
    // Structured bindings to the tuple from GetParam: the walker and the case.
    const auto& [walker, expected] = GetParam();
    EXPECT_EQ(
        walked(walkOf(walker, TextEncoding::windows1252, expected.groupLimit, expected.useEntities),
               expected.line),
        (Walked{expected.rewritten, expected.line.size(), expected.report}));
}

// Groups 1 and 2 hold two sources each, groups 3 to 7 one: nine backspace writes.
const std::string groups1To3Miss = repeat(miss, 5);

// Every case runs with both walkers. Worked example, GroesseWithPlainTexts at limit 7: the first
// five misses cover the two sources of groups 1 and 2 and the one of group 3. ö is hit at position
// 3. After two more misses, ß is hit at position 5, not 4, because "oe" has already made the line
// one character longer. Likewise HitsAtBothEnds finds the second ß at 13: the seven characters of
// "&szlig;" plus "mitte" come before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Walk,
    testing::Combine(
        testing::Values(Walker::chosen, Walker::stepByStep),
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
                     groups1To3Miss + hit(3, "\xF6", "&ouml;") + std::string(after) +
                         repeat(miss, 2) + hit(9, "\xDF", "&szlig;") + std::string(after)},
            WalkCase{
                "PositionsCountInTheRewrittenLine", "\xC4pfel und \xC4ste", 7, false,
                "AEpfel und AEste",
                hit(1, "\xC4", "AE") + hit(12, "\xC4", "AE") + repeat(after, 2) + repeat(miss, 7)},
            WalkCase{
                "SecondSourceSharesTheSearchPosition", "\xC4x\xC4", 7, false, "AExAE",
                hit(1, "\xC4", "AE") + hit(4, "\xC4", "AE") + repeat(after, 2) + repeat(miss, 7)},
            WalkCase{"EarlierGroupsShiftLaterPositions", "\xC4\xF6\xE4", 7, false, "AEoeae",
                     hit(1, "\xC4", "AE") + repeat(after, 2) + hit(4, "\xE4", "ae") +
                         repeat(after, 2) + std::string(miss) + hit(3, "\xF6", "oe") +
                         std::string(after) + repeat(miss, 3)},
            WalkCase{"EveryUmlautAndTheSharpS", "\xC4\xE4\xD6\xF6\xDC\xFC\xDF", 7, false,
                     "AEaeOEoeUEuesz",
                     hit(1, "\xC4", "AE") + repeat(after, 2) + hit(3, "\xE4", "ae") +
                         repeat(after, 2) + hit(5, "\xD6", "OE") + std::string(after) +
                         hit(7, "\xF6", "oe") + std::string(after) + hit(9, "\xDC", "UE") +
                         std::string(after) + hit(11, "\xFC", "ue") + std::string(after) +
                         hit(13, "\xDF", "sz") + std::string(after)},
            WalkCase{"LineWithoutUmlauts", "Hallo Welt", 7, false, "Hallo Welt", repeat(miss, 9)},
            WalkCase{"EmptyLine", "", 7, false, "", repeat(miss, 9)},
            WalkCase{"LimitZeroAppliesNoGroup", "\xC4", 0, false, "\xC4", ""},
            WalkCase{"NegativeLimitAppliesNoGroup", "\xC4", -3, true, "\xC4", ""},
            WalkCase{"EuroStaysUnderLimitSeven", "5 \x80", 7, false, "5 \x80", repeat(miss, 9)},
            WalkCase{"LimitElevenReplacesApostropheByItself", "it's", 11, false, "it's",
                     repeat(miss, 12) + hit(3, "'", "'") + std::string(after)},
            WalkCase{"LimitElevenWithEntities", "\x80 it's", 11, true, "&euro; it&apos;s",
                     repeat(miss, 9) + hit(1, "\x80", "&euro;") + std::string(after) +
                         repeat(miss, 2) + hit(10, "'", "&apos;") + std::string(after)},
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
                         std::string(after)})),
    caseName);

// ---- UTF-8 ----------------------------------------------------------------------------

// Umlauts precomposed and decomposed (the letter, then U+0308 COMBINING DIAERESIS).
constexpr std::string_view bigA = "\xC3\x84";
// The decomposed forms are a base letter followed by the two bytes CC 88, so each counts as two
// characters in UTF-8.
constexpr std::string_view bigADecomposed = "A\xCC\x88";
constexpr std::string_view smallA = "\xC3\xA4";
constexpr std::string_view smallADecomposed = "a\xCC\x88";
constexpr std::string_view smallO = "\xC3\xB6";
constexpr std::string_view smallODecomposed = "o\xCC\x88";
constexpr std::string_view smallUDecomposed = "u\xCC\x88";
constexpr std::string_view sharpS = "\xC3\x9F";
// Three bytes in UTF-8 and one character; it is no source unless the options ask for the capital
// sharp s.
constexpr std::string_view capitalSharpS = "\xE1\xBA\x9E";

// Concatenates the parts in order and gives an empty string for an empty list. The test lines are
// written as pieces so that hex escapes don't run into the letters after them.
std::string text(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

// The decoder's result is dereferenced without a check, so this is applied only to lines the tests
// build as valid UTF-8.
std::size_t charactersOf(std::string_view line) { return test::decodeUtf8(line)->size(); }

class Utf8Walk : public testing::TestWithParam<std::tuple<Walker, WalkCase>> {};

// The count is decoded characters rather than bytes. Positions in the expected reports are counted
// in characters too: in MultiByteCharactersBeforeAHit, ä is at position 4 although it begins at
// byte 8.
TEST_P(Utf8Walk, RewritesTheLineAndReportsEveryHitInCharacters) {
    const auto& [walker, expected] = GetParam();
    EXPECT_EQ(walked(walkOf(walker, TextEncoding::utf8, expected.groupLimit, expected.useEntities),
                     expected.line),
              (Walked{expected.rewritten, charactersOf(expected.line), expected.report}));
}

// Lines over 64 KiB are walked in passes over the line as read; ASCII behind the hits changes
// nothing of the report.
TEST_P(Utf8Walk, WalksALongLineAlike) {
    // Same cases, now with ASCII padding behind every hit.
    const auto& [walker, expected] = GetParam();
    // 70000 bytes puts every padded line beyond longestLineInOnePass (65536). The padding follows
    // the hits, so their positions and the report stay the same.
    const std::string padding(70000, 'x');
    // Only the rewritten line and the character count grow by the padding; the expected report is
    // the unpadded one.
    EXPECT_EQ(walked(walkOf(walker, TextEncoding::utf8, expected.groupLimit, expected.useEntities),
                     expected.line + padding),
              (Walked{expected.rewritten + padding, charactersOf(expected.line + padding),
                      expected.report}));
}

// Czech "čeština", Polish "łódź", Turkish "ğç" and an emoji.
const std::string otherLanguages =
    text({"\xC4\x8D", "e", "\xC5\xA1", "tina ", "\xC5\x82", "\xC3\xB3", "d", "\xC5\xBA", " ",
          "\xC4\x9F", "\xC3\xA7", " ", "\xF0\x9F\x98\x80"});

// Worked example, EarlierGroupsShiftLaterPositionsInCharacters: the decomposed ä is hit at 10,
// counted in the line as read (M, u, mark, "ller", space, B, then a). The ü group comes later, and
// its decomposed ü is still at 2. In LimitNineteenWithEntitiesAndUmlauts the superscript three is
// hit at 10: "&auml;" is six characters and " < " adds three before it. Later, " < " itself is hit
// at 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Walk,
    testing::Combine(
        testing::Values(Walker::chosen, Walker::stepByStep),
        testing::Values(
            WalkCase{"GroesseWithPlainTexts", text({"Gr", smallO, sharpS, "e"}), 7, false,
                     "Groesze",
                     groups1To3Miss + hit(3, smallO, "oe") + std::string(after) + repeat(miss, 2) +
                         hit(5, sharpS, "sz") + std::string(after)},
            WalkCase{"GroesseWithEntities", text({"Gr", smallO, sharpS, "e"}), 7, true,
                     "Gr&ouml;&szlig;e",
                     groups1To3Miss + hit(3, smallO, "&ouml;") + std::string(after) +
                         repeat(miss, 2) + hit(9, sharpS, "&szlig;") + std::string(after)},
            WalkCase{"DecomposedUmlautIsReportedAsFound",
                     text({"Gr", smallODecomposed, sharpS, "e"}), 7, false, "Groesze",
                     groups1To3Miss + hit(3, smallODecomposed, "oe") + std::string(after) +
                         repeat(miss, 2) + hit(5, sharpS, "sz") + std::string(after)},
            // Chinese characters take three bytes each, but one position.
            WalkCase{"MultiByteCharactersBeforeAHit", text({"\xE4\xB8\xAD\xE6\x96\x87 ", smallA}),
                     7, false, "\xE4\xB8\xAD\xE6\x96\x87 ae",
                     repeat(miss, 2) + hit(4, smallA, "ae") + repeat(after, 2) + repeat(miss, 5)},
            // Lead bytes C4 and C5 of Czech, Polish and Turkish letters, and C3 of others, are
            // no umlauts.
            WalkCase{"LettersOfOtherLanguagesStay", otherLanguages, 7, false, otherLanguages,
                     repeat(miss, 9)},
            WalkCase{"PrecomposedBeforeDecomposed", text({smallA, " ", smallADecomposed}), 7, false,
                     "ae ae",
                     repeat(miss, 2) + hit(1, smallA, "ae") + hit(4, smallADecomposed, "ae") +
                         repeat(after, 2) + repeat(miss, 5)},
            // The search position must not pass the decomposed letter while the precomposed
            // one is found.
            WalkCase{"DecomposedBeforePrecomposed", text({smallADecomposed, " ", smallA}), 7, false,
                     "ae ae",
                     repeat(miss, 2) + hit(1, smallADecomposed, "ae") + hit(4, smallA, "ae") +
                         repeat(after, 2) + repeat(miss, 5)},
            WalkCase{"EarlierGroupsShiftLaterPositionsInCharacters",
                     text({"M", smallUDecomposed, "ller B", smallADecomposed, "r"}), 7, false,
                     "Mueller Baer",
                     repeat(miss, 2) + hit(10, smallADecomposed, "ae") + repeat(after, 2) +
                         repeat(miss, 3) + hit(2, smallUDecomposed, "ue") + std::string(after) +
                         std::string(miss)},
            WalkCase{"EntitiesBothForms", text({bigADecomposed, "pfel ", bigA, "ste"}), 7, true,
                     "&Auml;pfel &Auml;ste",
                     hit(1, bigADecomposed, "&Auml;") + hit(12, bigA, "&Auml;") + repeat(after, 2) +
                         repeat(miss, 7)},
            WalkCase{
                "EveryUmlautInBothForms",
                text({bigA, smallA, "\xC3\x96", smallO, "\xC3\x9C\xC3\xBC", sharpS, " ",
                      bigADecomposed, smallADecomposed, "O\xCC\x88", smallODecomposed, "U\xCC\x88",
                      smallUDecomposed}),
                7, false, "AEaeOEoeUEuesz AEaeOEoeUEue",
                hit(1, bigA, "AE") + hit(10, bigADecomposed, "AE") + repeat(after, 2) +
                    hit(3, smallA, "ae") + hit(13, smallADecomposed, "ae") + repeat(after, 2) +
                    hit(5, "\xC3\x96", "OE") + hit(16, "O\xCC\x88", "OE") + std::string(after) +
                    hit(7, smallO, "oe") + hit(19, smallODecomposed, "oe") + std::string(after) +
                    hit(9, "\xC3\x9C", "UE") + hit(22, "U\xCC\x88", "UE") + std::string(after) +
                    hit(11, "\xC3\xBC", "ue") + hit(25, smallUDecomposed, "ue") +
                    std::string(after) + hit(13, sharpS, "sz") + std::string(after)},
            // A byte-order mark is a character like any other.
            WalkCase{"ByteOrderMarkCountsAsACharacter", text({"\xEF\xBB\xBF", bigA}), 7, false,
                     "\xEF\xBB\xBF"
                     "AE",
                     hit(2, bigA, "AE") + repeat(after, 2) + repeat(miss, 7)},
            WalkCase{"CapitalSharpSStays",
                     "STRA\xE1\xBA\x9E"
                     "E",
                     7, false,
                     "STRA\xE1\xBA\x9E"
                     "E",
                     repeat(miss, 9)},
            // "ä" converted to UTF-8 twice: two characters, neither of them an umlaut.
            WalkCase{"MojibakeStays", "\xC3\x83\xC2\xA4", 7, false, "\xC3\x83\xC2\xA4",
                     repeat(miss, 9)},
            // A second combining mark behind a precomposed letter belongs to no source.
            WalkCase{"MarkBehindAPrecomposedLetterStays", text({bigA, "\xCC\x88"}), 7, false,
                     "AE\xCC\x88", hit(1, bigA, "AE") + repeat(after, 2) + repeat(miss, 7)},
            WalkCase{"EmptyLine", "", 7, false, "", repeat(miss, 9)},
            WalkCase{"LimitZeroAppliesNoGroup", text({bigA, bigADecomposed}), 0, false,
                     text({bigA, bigADecomposed}), ""},
            WalkCase{"EuroStaysUnderLimitSeven", "5 \xE2\x82\xAC", 7, false, "5 \xE2\x82\xAC",
                     repeat(miss, 9)},
            // Up to group 10 every source is one character of two or more bytes.
            WalkCase{"LimitTenReplacesCharactersOfThreeBytes", "5 \xE2\x82\xAC \xC2\xB2 \xC2\xB3",
                     10, false, "5 Euro ^2 ^3",
                     repeat(miss, 9) + hit(3, "\xE2\x82\xAC", "Euro") + std::string(after) +
                         hit(8, "\xC2\xB2", "^2") + std::string(after) + hit(11, "\xC2\xB3", "^3") +
                         std::string(after)},
            WalkCase{"LimitElevenWithEntities", "it's \xE2\x82\xAC", 11, true, "it&apos;s &euro;",
                     repeat(miss, 9) + hit(6, "\xE2\x82\xAC", "&euro;") + std::string(after) +
                         repeat(miss, 2) + hit(3, "'", "&apos;") + std::string(after)},
            WalkCase{"LimitNineteenAppliesEveryGroup",
                     "\xE2\x82\xAC\xC2\xB2 \xC2\xABz\xC2\xBB \xE2\x80\x9Eja\xE2\x80\x9C", 19, false,
                     "Euro^2 <<z>> \"ja\"",
                     repeat(miss, 9) + hit(1, "\xE2\x82\xAC", "Euro") + std::string(after) +
                         hit(5, "\xC2\xB2", "^2") + std::string(after) + repeat(miss, 4) +
                         hit(12, "\xE2\x80\x9E", "\"") + std::string(after) +
                         hit(15, "\xE2\x80\x9C", "\"") + std::string(after) + repeat(miss, 2) +
                         hit(8, "\xC2\xAB", "<<") + std::string(after) + hit(11, "\xC2\xBB", ">>") +
                         std::string(after)},
            WalkCase{"LimitNineteenWithEntitiesAndUmlauts", text({smallADecomposed, " < \xC2\xB3"}),
                     19, true, "&auml; &lt; <sup>3</sup>",
                     repeat(miss, 2) + hit(1, smallADecomposed, "&auml;") + repeat(after, 2) +
                         repeat(miss, 7) + hit(10, "\xC2\xB3", "<sup>3</sup>") +
                         std::string(after) + repeat(miss, 5) + hit(7, " < ", " &lt; ") +
                         std::string(after) + repeat(miss, 3)})),
    caseName);

// ---- Both encodings ------------------------------------------------------------------

// The longest line the engine walks in one pass; a longer one it walks in passes over the
// line as read.
constexpr std::size_t longestLineInOnePass = std::size_t{1} << 16;

// Windows-1252 lines for the agreement suites: empty, plain ASCII, one source of every group,
// every byte value, and lines just at and just past longestLineInOnePass.
std::vector<std::string> windows1252Lines() {
    // All 256 byte values in order, including NUL, CR and LF, so the walks must agree on control
    // bytes and on bytes that are no source.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    // A source of every group, and the texts groups 16 and 17 search.
    const std::string everyGroup =
        "\xC4pfel, \xF6l und Gr\xF6\xDF"
        "e: \x80 5, m\xB2 und m\xB3, it's `so` \xB4gut\xB4 \x84hier\x93 \xAB"
        "da\xBB, a < b > c";
    // The repeat counts are chosen to pass one pass: for everyByte, 65536 / 256 + 1 = 257 copies,
    // that is 65792 bytes.
    return {
        "",
        "Hallo Welt",
        everyGroup,
        everyByte + everyByte,
        std::string(longestLineInOnePass, '\xFC'),  // the longest in one pass
        repeat("\xE4\xC4", 1000) + "x",
        // Longer.
        std::string(longestLineInOnePass + 1, '\xFC'),
        repeat(everyGroup, static_cast<int>(longestLineInOnePass / everyGroup.size()) + 1),
        repeat(everyByte, static_cast<int>(longestLineInOnePass / everyByte.size()) + 1),
        std::string(longestLineInOnePass + 7, 'x') + "\xDF",
        std::string(longestLineInOnePass + 1, 'x'),
    };
}

// The UTF-8 counterpart: mixed precomposed and decomposed umlauts, letters of other languages, and
// lines on either side of one pass.
std::vector<std::string> utf8Lines() {
    // The pieces are joined by text, so the line mixes multi-byte characters with ASCII between
    // them.
    const std::string everyGroup =
        text({bigA, bigADecomposed, smallA, smallADecomposed, "Ã ", smallO, smallODecomposed,
              " Ã", smallUDecomposed, "Ã¼", sharpS, " â¬ 5 mÂ² mÂ³", " â",
              "daâ Â«", "hierÂ» ä¸­ð"});
    // The fifth line repeats everyGroup only as often as fits in 65536 bytes, and the sixth two
    // times more, so one stays within a single pass and the other goes beyond it. The decomposed-ä
    // line holds 65536 / 3 + 1 = 21846 copies, 65538 bytes.
    return {
        "",
        "Hallo Welt",
        everyGroup,
        otherLanguages,
        repeat(everyGroup, static_cast<int>(longestLineInOnePass / everyGroup.size())),
        repeat(everyGroup, static_cast<int>(longestLineInOnePass / everyGroup.size()) + 2),
        repeat(smallADecomposed, static_cast<int>(longestLineInOnePass / 3) + 1),
        repeat(text({smallA, "x"}), 1000),
        text({"STRA", capitalSharpS, "E Stra", sharpS, "e ", capitalSharpS, capitalSharpS}),
        repeat(text({capitalSharpS, sharpS}), static_cast<int>(longestLineInOnePass / 5) + 1),
    };
}

// Both walks write the same bytes, the one the converter takes and the step-by-step walk,
// for every encoding and group limit, with either kind of target: lines of every group,
// of every byte, full of hits, and longer than one pass takes.
class WalksAgree : public testing::TestWithParam<std::tuple<TextEncoding, int>> {};

// Each line index is compared on its own, so a failure names the line, the entity setting and the
// table choice.
TEST_P(WalksAgree, TheChosenWalkWritesWhatTheWalkStepByStepWrites) {
    // The parameters are copied by value out of the tuple.
    const auto [encoding, groupLimit] = GetParam();
    // UTF-16 is left to Utf16WalksAgree; here only the two byte-oriented encodings are walked.
    const std::vector<std::string> lines =
        encoding == TextEncoding::utf8 ? utf8Lines() : windows1252Lines();
    // Every table choice, crossed with both kinds of target, gives one options value per inner
    // run.
    for (const TableChoice choice : test::everyTableChoice) {
        for (const bool useEntities : {false, true}) {
            const ConversionOptions options = test::optionsWith(groupLimit, useEntities, choice);
            // Both walkers see the same list of lines in the same order, so scratch reuse between
            // lines is compared too.
            const std::vector<Walked> chosen = walkedLines(lineWalkFor(encoding, options), lines);
            const std::vector<Walked> stepByStep =
                walkedLines(stepByStepWalkFor(encoding, options), lines);
            for (std::size_t index = 0; index < lines.size(); ++index) {
                // The table choice is printed as two parts: whether the sharp s is spelled "ss",
                // and the capital sharp s setting.
                EXPECT_EQ(chosen[index], stepByStep[index])
                    << "line " << index << (useEntities ? ", entities" : "") << ", ss "
                    << (choice.sharpS == SharpS::ss) << ", capital " << choice.capitalSharpS;
            }
        }
    }
}

// testing::Range excludes its end, so the limits run from -1 to replacementGroupCount + 1: one
// below zero and one above the last group.
INSTANTIATE_TEST_SUITE_P(
    EveryLimit, WalksAgree,
    testing::Combine(testing::Values(TextEncoding::windows1252, TextEncoding::utf8),
                     testing::Range(-1, replacementGroupCount + 2)),
    [](const testing::TestParamInfo<std::tuple<TextEncoding, int>>& info) {
        // A minus sign cannot appear in a gtest name, so -1 becomes "Minus1", as in
        // "Windows1252LimitMinus1".
        const int limit = std::get<1>(info.param);
        return std::string(std::get<0>(info.param) == TextEncoding::utf8 ? "Utf8" : "Windows1252") +
               "Limit" + (limit < 0 ? "Minus" : "") + std::to_string(limit < 0 ? -limit : limit);
    });

// UTF-16 lines: the UTF-8 lines in UTF-16, and lines with what only UTF-16 has.
std::vector<std::string> utf16Lines(bool bigEndian) {
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines()) {
        // value() throws if the encoding fails, so a UTF-8 line that cannot be re-encoded stops
        // the test instead of being skipped.
        lines.push_back(test::encodeUtf16(line, bigEndian, {}).value());
    }
    // Lone high and low surrogates around ordinary umlauts and a decomposed a, ending in a high
    // surrogate with nothing after it.
    const std::string unpaired =
        test::utf16Bytes(u"\xD800\u00E4a\u0308\xDC00\u00DF\xD83D", bigEndian);
    lines.push_back(unpaired);
    lines.push_back(unpaired + "x");  // an odd last byte
    // A lone high surrogate followed by a combining mark, then a pair outside the BMP, and a
    // trailing odd byte E4.
    lines.push_back(test::utf16Bytes(u"\xDBFF\u0308a\u0308\U0001F600\u00FC", bigEndian) + "\xE4");
    // Eight bytes per copy (four code units): 65536 / 8 + 1 = 8193 copies give 65544 bytes, beyond
    // one pass.
    lines.push_back(repeat(test::utf16Bytes(u"a\u0308\u00F6\xD800", bigEndian),
                           static_cast<int>(longestLineInOnePass / 8) + 1));
    // The list keeps the UTF-8 lines first and in the same order as utf8Lines, followed by the
    // four extra lines.
    return lines;
}

// A UTF-16 line is walked as its characters in UTF-8 are: the engine and the step-by-step
// walk write the report of the same line in UTF-8, and the rewritten line is that line's
// rewritten form in UTF-16, with every unpaired surrogate and an odd last byte kept.
class Utf16WalksAgree : public testing::TestWithParam<std::tuple<bool, int>> {};

// The expected result is derived, not written: each UTF-16 line is decoded to UTF-8 and walked
// step by step in UTF-8. The rewritten UTF-8 is then encoded back to UTF-16 with the decoder's
// bytesOfReplacements, so unpaired surrogates and odd bytes come back where they were. Both UTF-16
// walks must match that exactly.
TEST_P(Utf16WalksAgree, AsTheSameLineInUtf8) {
    const auto [bigEndian, groupLimit] = GetParam();
    const TextEncoding encoding =
        bigEndian ? TextEncoding::utf16BigEndian : TextEncoding::utf16LittleEndian;
    // Lines are built in the byte order under test, so big- and little-endian runs use the same
    // text.
    const std::vector<std::string> lines = utf16Lines(bigEndian);
    std::vector<test::DecodedUtf16> decoded;
    std::vector<std::string> inUtf8;
    for (const std::string& line : lines) {
        // Decoded once per line and kept, because its characters and bytesOfReplacements are
        // needed again for each options value.
        decoded.push_back(test::decodeUtf16(line, bigEndian));
        inUtf8.push_back(decoded.back().utf8);
    }
    for (const TableChoice choice : test::everyTableChoice) {
        for (const bool useEntities : {false, true}) {
            const ConversionOptions options = test::optionsWith(groupLimit, useEntities, choice);
            // Both UTF-16 walks run over the raw UTF-16 bytes, while the reference walk below runs
            // over the decoded UTF-8.
            const std::vector<Walked> chosen = walkedLines(lineWalkFor(encoding, options), lines);
            const std::vector<Walked> stepByStep =
                walkedLines(stepByStepWalkFor(encoding, options), lines);
            const std::vector<Walked> utf8 =
                walkedLines(stepByStepWalkFor(TextEncoding::utf8, options), inUtf8);
            for (std::size_t index = 0; index < lines.size(); ++index) {
                // value_or turns a failed re-encoding into a marker string, so the case shows up
                // as a mismatch rather than throwing.
                const Walked expected{test::encodeUtf16(utf8[index].line, bigEndian,
                                                        decoded[index].bytesOfReplacements)
                                          .value_or("(U+FFFD lost)"),
                                      decoded[index].characters, utf8[index].report};
                EXPECT_EQ(chosen[index], expected)
                    << "line " << index << (useEntities ? ", entities" : "") << ", ss "
                    << (choice.sharpS == SharpS::ss) << ", capital " << choice.capitalSharpS;
                EXPECT_EQ(stepByStep[index], expected)
                    << "line " << index << (useEntities ? ", entities" : "") << ", ss "
                    << (choice.sharpS == SharpS::ss) << ", capital " << choice.capitalSharpS;
            }
        }
    }
}

// Names such as "LittleEndianLimitMinus1"; the bool parameter picks the byte order.
INSTANTIATE_TEST_SUITE_P(
    EveryLimit, Utf16WalksAgree,
    testing::Combine(testing::Bool(), testing::Range(-1, replacementGroupCount + 2)),
    [](const testing::TestParamInfo<std::tuple<bool, int>>& info) {
        const int limit = std::get<1>(info.param);
        return std::string(std::get<0>(info.param) ? "BigEndian" : "LittleEndian") + "Limit" +
               (limit < 0 ? "Minus" : "") + std::to_string(limit < 0 ? -limit : limit);
    });

// ---- The spellings of the sharp s, capital umlauts in mixed case and every group -----

// What --ss asks for: the sharp s "ss", and the capital sharp s as its own group.
ConversionOptions withSharpSAsSs(bool useEntities) {
    // Limit 7 stops at the sharp s group; the pair asks for the sharp s as "ss" and for the
    // capital sharp s.
    return test::optionsWith(7, useEntities, {SharpS::ss, true});
}

// What --alle asks for: every group, and the capital sharp s as its own group.
ConversionOptions withEveryGroup(bool useEntities, SharpS sharpS = SharpS::sz) {
    // The limit is replacementGroupCount, so every group applies; the sharp s spelling can still
    // be chosen.
    return test::optionsWith(replacementGroupCount, useEntities, {sharpS, true});
}

// What --gemischt asks for.
ConversionOptions inMixedCase(bool useEntities = false) {
    // Entity targets stay off by default, so these cases check the plain "Ae" and "AE" spellings.
    ConversionOptions options = test::optionsWith(7, useEntities);
    options.mixedCase = true;
    return options;
}

// Like WalkCase, but with complete options, so a case can set the sharp s spelling and mixed case.
struct OptionCase {
    std::string name;
    // A UTF-8 case is walked in UTF-16 in both byte orders too, with the same report.
    TextEncoding encoding;
    std::string line;
    // Copied into each case, so cases built from the helper functions don't share state.
    ConversionOptions options;
    std::string rewritten;
    std::string report;
};

void PrintTo(const OptionCase& option, std::ostream* stream) { *stream << option.name; }

class OptionWalk : public testing::TestWithParam<std::tuple<Walker, OptionCase>> {};

// A UTF-8 case is checked three times: as written, and re-encoded to UTF-16 in each byte order,
// with the same character count and report.
TEST_P(OptionWalk, RewritesTheLineAndReportsEveryHitInEveryEncoding) {
    const auto& [walker, expected] = GetParam();
    // The init-capture copies the walker into the closure for use in each of the three runs.
    const auto walkFor = [walker = walker](TextEncoding encoding,
                                           const ConversionOptions& options) {
        return walker == Walker::chosen ? lineWalkFor(encoding, options)
                                        : stepByStepWalkFor(encoding, options);
    };
    // Decoded characters for UTF-8, bytes for Windows-1252; the UTF-16 runs reuse the UTF-8 count.
    const std::size_t characters = expected.encoding == TextEncoding::utf8
                                       ? charactersOf(expected.line)
                                       : expected.line.size();
    EXPECT_EQ(walked(walkFor(expected.encoding, expected.options), expected.line),
              (Walked{expected.rewritten, characters, expected.report}));
    // A Windows-1252 case has no UTF-16 form, so it stops after its single check.
    if (expected.encoding != TextEncoding::utf8) {
        return;
    }
    for (const bool bigEndian : {false, true}) {
        const TextEncoding encoding =
            bigEndian ? TextEncoding::utf16BigEndian : TextEncoding::utf16LittleEndian;
        // Both the line and the expected rewritten text are encoded with an empty third argument;
        // value() throws if either has no UTF-16 form.
        EXPECT_EQ(walked(walkFor(encoding, expected.options),
                         test::encodeUtf16(expected.line, bigEndian, {}).value()),
                  (Walked{test::encodeUtf16(expected.rewritten, bigEndian, {}).value(), characters,
                          expected.report}))
            << (bigEndian ? "big-endian" : "little-endian");
    }
}

// A source of one group between two letters: its hit at position 2, after the backspaces of
// the groups before it, and those of the groups after it. Groups 1 and 2 have two sources,
// whose second one searches on behind the hit.
struct GroupHit {
    // The bytes sought in the chosen encoding, one or more characters.
    std::string source;
    // The target without entities, as --alle writes it.
    std::string plain;
    // The target with entities; for the capital sharp s it is a numeric reference.
    std::string entity;
};

// Builds the expected report for a line "x" + source + "y": at index group, a hit at position 2
// followed by one after per source of that group; every other group gives one miss per source.
// Example, Windows-1252 with 19 groups and group index 2 (Ö): two misses for group 1, two for
// group 2, then hit(2, Ö, target) and one after, then 16 misses.
std::string reportOfGroupHit(const std::vector<GroupHit>& groups, std::size_t group,
                             std::string_view target) {
    std::string report;
    for (std::size_t other = 0; other < groups.size(); ++other) {
        // Only the first two groups have two sources, wherever the capital sharp s is inserted.
        const int sources = other < 2 ? 2 : 1;
        if (other == group) {
            report += hit(2, groups[other].source, target) + repeat(after, sources);
        } else {
            report += repeat(miss, sources);
        }
    }
    return report;
}

// Every group of a table and its source, in the order of the table.
std::vector<GroupHit> everyGroupOf(TextEncoding encoding) {
    // Sources are single bytes in Windows-1252 and UTF-8 sequences otherwise. The apostrophe,
    // backtick, " < " and " > " are the same bytes in both encodings.
    const bool utf8 = encoding == TextEncoding::utf8;
    std::vector<GroupHit> groups{
        {utf8 ? "\xC3\x84" : "\xC4", "AE", "&Auml;"},
        {utf8 ? "\xC3\xA4" : "\xE4", "ae", "&auml;"},
        {utf8 ? "\xC3\x96" : "\xD6", "OE", "&Ouml;"},
        {utf8 ? "\xC3\xB6" : "\xF6", "oe", "&ouml;"},
        {utf8 ? "\xC3\x9C" : "\xDC", "UE", "&Uuml;"},
        {utf8 ? "\xC3\xBC" : "\xFC", "ue", "&uuml;"},
        {utf8 ? "\xC3\x9F" : "\xDF", "sz", "&szlig;"},
        {utf8 ? "\xE2\x82\xAC" : "\x80", "Euro", "&euro;"},
        {utf8 ? "\xC2\xB2" : "\xB2", "^2", "<sup>2</sup>"},
        {utf8 ? "\xC2\xB3" : "\xB3", "^3", "<sup>3</sup>"},
        {"'", "'", "&apos;"},
        {utf8 ? "\xC2\xB4" : "\xB4", "'", "&lsquo;"},
        {"`", "'", "&rsquo;"},
        {utf8 ? "\xE2\x80\x9E" : "\x84", "\"", "&ldquo;"},
        {utf8 ? "\xE2\x80\x9C" : "\x93", "\"", "&rdquo;"},
        {" < ", " < ", " &lt; "},
        {" > ", " > ", " &gt; "},
        {utf8 ? "\xC2\xAB" : "\xAB", "<<", "&laquo;"},
        {utf8 ? "\xC2\xBB" : "\xBB", ">>", "&raquo;"},
    };
    // Only UTF-8 gets the capital sharp s, and it goes at index 7, right after the sharp s. UTF-8
    // thus has 20 groups, and each later group moves one place on, so Utf8Group8 is the capital
    // sharp s while Windows1252Group8 is the euro sign.
    if (utf8) {
        groups.insert(groups.begin() + 7, GroupHit{std::string(capitalSharpS), "SZ", "&#7838;"});
    }
    return groups;
}

// Under --alle every group replaces its source in every encoding, the capital sharp s in
// UTF-8 and UTF-16 as the group after the sharp s, with either kind of target.
std::vector<OptionCase> everyGroupCases() {
    // 19 groups for Windows-1252 and 20 for UTF-8, each with both targets: 78 cases, all of them
    // run with both walkers.
    std::vector<OptionCase> cases;
    for (const TextEncoding encoding : {TextEncoding::windows1252, TextEncoding::utf8}) {
        const std::vector<GroupHit> groups = everyGroupOf(encoding);
        for (std::size_t group = 0; group < groups.size(); ++group) {
            for (const bool useEntities : {false, true}) {
                const std::string& target =
                    useEntities ? groups[group].entity : groups[group].plain;
                // Groups are numbered from 1 in the name, for example "Utf8Group8Entities".
                const std::string name =
                    std::string(encoding == TextEncoding::utf8 ? "Utf8" : "Windows1252") + "Group" +
                    std::to_string(group + 1) + (useEntities ? "Entities" : "Plain");
                // The letters around the source put the hit at position 2, which is the position
                // reportOfGroupHit writes.
                cases.push_back({name, encoding, "x" + groups[group].source + "y",
                                 withEveryGroup(useEntities), "x" + target + "y",
                                 reportOfGroupHit(groups, group, target)});
            }
        }
    }
    return cases;
}

// Case name followed by the walker, as in caseName, for the OptionCase suites.
std::string optionCaseName(const testing::TestParamInfo<std::tuple<Walker, OptionCase>>& info) {
    return std::get<1>(info.param).name + nameOf(std::get<0>(info.param));
}

// Worked example, SsAndTheCapitalSharpS: ß is hit at 4 and becomes "ss", so "Grosse " is seven
// characters and the capital sharp s is hit at 8. In EveryGroupSpellsTheCapitalSharpSSz the sharp
// s group comes first, so ß is reported at 2 before the capital sharp s at 1. With limit 6 in
// ALimitBelowTheSharpSLeavesTheCapitalOne, neither is replaced and only eight misses remain.
INSTANTIATE_TEST_SUITE_P(
    SharpS, OptionWalk,
    testing::Combine(
        testing::Values(Walker::chosen, Walker::stepByStep),
        testing::Values(
            OptionCase{"SsInWindows1252", TextEncoding::windows1252,
                       "Stra\xDF"
                       "e",
                       withSharpSAsSs(false), "Strasse",
                       repeat(miss, 8) + hit(5, "\xDF", "ss") + std::string(after)},
            OptionCase{"SsWithEntitiesInWindows1252", TextEncoding::windows1252,
                       "Stra\xDF"
                       "e",
                       withSharpSAsSs(true), "Stra&szlig;e",
                       repeat(miss, 8) + hit(5, "\xDF", "&szlig;") + std::string(after)},
            OptionCase{"SsAndTheCapitalSharpS", TextEncoding::utf8,
                       text({"Gro", sharpS, "e ", capitalSharpS}), withSharpSAsSs(false),
                       "Grosse SS",
                       repeat(miss, 8) + hit(4, sharpS, "ss") + std::string(after) +
                           hit(8, capitalSharpS, "SS") + std::string(after)},
            OptionCase{"TheCapitalSharpSAloneHasTenBackspaceGroups", TextEncoding::utf8,
                       text({"STRA", capitalSharpS, "E"}), withSharpSAsSs(false), "STRASSE",
                       repeat(miss, 9) + hit(5, capitalSharpS, "SS") + std::string(after)},
            OptionCase{"SsWithEntities", TextEncoding::utf8, text({sharpS, capitalSharpS}),
                       withSharpSAsSs(true), "&szlig;&#7838;",
                       repeat(miss, 8) + hit(1, sharpS, "&szlig;") + std::string(after) +
                           hit(8, capitalSharpS, "&#7838;") + std::string(after)},
            OptionCase{"NoOptionLeavesTheCapitalSharpS", TextEncoding::utf8,
                       text({capitalSharpS, sharpS}), test::optionsWith(7, false),
                       text({capitalSharpS, "sz"}),
                       repeat(miss, 8) + hit(2, sharpS, "sz") + std::string(after)},
            OptionCase{"EveryGroupSpellsTheCapitalSharpSSz", TextEncoding::utf8,
                       text({capitalSharpS, sharpS}), withEveryGroup(false), "SZsz",
                       repeat(miss, 8) + hit(2, sharpS, "sz") + std::string(after) +
                           hit(1, capitalSharpS, "SZ") + std::string(after) + repeat(miss, 12)},
            OptionCase{"EveryGroupWithSs", TextEncoding::utf8,
                       text({capitalSharpS, sharpS, "\xE2\x82\xAC"}),
                       withEveryGroup(false, SharpS::ss), "SSssEuro",
                       repeat(miss, 8) + hit(2, sharpS, "ss") + std::string(after) +
                           hit(1, capitalSharpS, "SS") + std::string(after) +
                           hit(5, "\xE2\x82\xAC", "Euro") + std::string(after) + repeat(miss, 11)},
            OptionCase{"ALimitBelowTheSharpSLeavesTheCapitalOne", TextEncoding::utf8,
                       text({capitalSharpS, sharpS}),
                       test::optionsWith(6, false, {SharpS::ss, true}),
                       text({capitalSharpS, sharpS}), repeat(miss, 8)})),
    optionCaseName);

// Before a lower-case letter of the line as read, a combining mark passed over, the capital
// umlaut is "Ae"; before anything else, and at the end of the line, "AE".
INSTANTIATE_TEST_SUITE_P(
    MixedCase, OptionWalk,
    testing::Combine(testing::Values(Walker::chosen, Walker::stepByStep),
                     testing::
                         Values(
                             OptionCase{"BeforeLowerCaseInWindows1252", TextEncoding::windows1252,
                                        "\xC4pfel", inMixedCase(), "Aepfel",
                                        hit(1, "\xC4", "Ae") + repeat(after, 2) + repeat(miss, 7)},
                             OptionCase{"BeforeUpperCaseInWindows1252", TextEncoding::windows1252,
                                        "\xC4RGER", inMixedCase(), "AERGER",
                                        hit(1, "\xC4", "AE") + repeat(after, 2) + repeat(miss, 7)},
                             OptionCase{"AloneInWindows1252", TextEncoding::windows1252, "\xD6",
                                        inMixedCase(), "OE",
                                        repeat(miss, 4) + hit(1, "\xD6", "OE") +
                                            std::string(after) + repeat(miss, 4)},
                             OptionCase{"BeforeADigitInWindows1252", TextEncoding::windows1252,
                                        "\xDC"
                                        "1",
                                        inMixedCase(), "UE1",
                                        repeat(miss, 6) + hit(1, "\xDC", "UE") +
                                            std::string(after) + repeat(miss, 2)},
                             OptionCase{
                                 "BeforeTheSharpSAndOtherLettersInWindows1252",
                                 TextEncoding::windows1252, "\xDC\xDF \xC4\x9A \xD6\xAA \xDC\xE4",
                                 inMixedCase(),
                                 "Uesz Ae\x9A OE\xAA Ueae",
                                 hit(4, "\xC4", "Ae") + repeat(after, 2) + hit(12, "\xE4", "ae") +
                                     repeat(after, 2) + hit(8, "\xD6", "OE") + std::string(after) +
                                     std::string(miss) + hit(1, "\xDC", "Ue") +
                                     hit(13, "\xDC", "Ue") + std::string(after) +
                                     std::string(miss) + hit(3, "\xDF", "sz") + std::string(after)},
                             OptionCase{
                                 "WithEntitiesInWindows1252", TextEncoding::windows1252, "\xC4pfel",
                                 inMixedCase(true), "&Auml;pfel",
                                 hit(1, "\xC4", "&Auml;") + repeat(after, 2) + repeat(miss, 7)},
                             OptionCase{"BeforeLowerCase", TextEncoding::utf8, text({bigA, "pfel"}),
                                        inMixedCase(), "Aepfel",
                                        hit(1, bigA, "Ae") + repeat(after, 2) + repeat(miss, 7)},
                             OptionCase{
                                 "DecomposedBeforeLowerCase", TextEncoding::utf8,
                                 text({bigADecomposed, "pfel ", bigADecomposed, "P"}),
                                 inMixedCase(), "Aepfel AEP",
                                 hit(1, bigADecomposed, "Ae") + hit(8, bigADecomposed, "AE") +
                                     repeat(after, 2) + repeat(miss, 7)},
                             OptionCase{
                                 "ACombiningMarkIsPassedOver", TextEncoding::utf8,
                                 text({bigA, "\xCC\x81pfel ", bigA, "\xCC\x81P"}), inMixedCase(),
                                 "Ae\xCC\x81pfel AE\xCC\x81P",
                                 hit(1, bigA, "Ae") + hit(9, bigA, "AE") + repeat(after, 2) +
                                     repeat(miss, 7)},
                             OptionCase{"BeforeLettersOfOtherAlphabets", TextEncoding::utf8,
                                        "\xC3\x96\xC3\xA9 \xC3\x9C\xD1\x8F \xC3\x9C\xD0\xAF "
                                        "\xC3\x96\xE4\xB8\xAD",
                                        inMixedCase(),
                                        "Oe\xC3\xA9 Ue\xD1\x8F UE\xD0\xAF OE\xE4\xB8\xAD",
                                        repeat(miss, 4) + hit(1, "\xC3\x96", "Oe") +
                                            hit(11, "\xC3\x96", "OE") + std::string(after) +
                                            std::string(miss) + hit(5, "\xC3\x9C", "Ue") +
                                            hit(9, "\xC3\x9C", "UE") + std::string(after) +
                                            repeat(miss, 2)},
                             OptionCase{"WithSs", TextEncoding::utf8, text({bigA, sharpS, "e"}),
                                        [] {
                                            // Starts from the --ss options and adds mixed case, so
                                            // both settings apply to the same line.
                                            ConversionOptions options = withSharpSAsSs(false);
                                            options.mixedCase = true;
                                            return options;
                                        }(),
                                        "Aesse",
                                        hit(1, bigA, "Ae") + repeat(after, 2) + repeat(miss, 6) +
                                            hit(3, sharpS, "ss") + std::string(after) +
                                            std::string(miss)})),
    optionCaseName);

// The every-group cases are built when this instantiation is evaluated, each paired with both
// walkers.
INSTANTIATE_TEST_SUITE_P(EveryGroup, OptionWalk,
                         testing::Combine(testing::Values(Walker::chosen, Walker::stepByStep),
                                          testing::ValuesIn(everyGroupCases())),
                         optionCaseName);

// One expectation for walksByEngine: the encoding, the group limit, and whether the chosen walk is
// expected to be the engine.
struct Applicability {
    TextEncoding encoding;
    int groupLimit;
    // True where lineWalkFor is expected to give the engine; false where the chosen walk is not
    // the engine.
    bool byEngine;
};

// In Windows-1252 up to group 15 every source is one byte that no earlier target holds;
// group 16 searches " < ". In UTF-8 up to group 10 every source is one character of two
// or more bytes; group 11 searches the apostrophe.
TEST(LineWalk, TheEngineTakesTheGroupsWhileItCanFindEverySource) {
    // The expected values are the same with and without entity targets, so the loop checks that
    // targets don't change the choice for these limits.
    for (const bool useEntities : {false, true}) {
        // The limits on each side of the switch: 15 and 16 for Windows-1252, 10 and 11 for UTF-8
        // and both UTF-16 byte orders.
        for (const Applicability& expected : {
                 Applicability{TextEncoding::windows1252, 0, true},
                 Applicability{TextEncoding::windows1252, 7, true},
                 Applicability{TextEncoding::windows1252, 15, true},
                 Applicability{TextEncoding::windows1252, 16, false},
                 Applicability{TextEncoding::windows1252, 19, false},
                 Applicability{TextEncoding::utf8, 0, true},
                 Applicability{TextEncoding::utf8, 7, true},
                 Applicability{TextEncoding::utf8, 10, true},
                 Applicability{TextEncoding::utf8, 11, false},
                 Applicability{TextEncoding::utf8, 19, false},
                 Applicability{TextEncoding::utf16LittleEndian, 7, true},
                 Applicability{TextEncoding::utf16LittleEndian, 10, true},
                 Applicability{TextEncoding::utf16LittleEndian, 11, false},
                 Applicability{TextEncoding::utf16BigEndian, 10, true},
                 Applicability{TextEncoding::utf16BigEndian, 11, false},
             }) {
            // Reported only through walksByEngine; these checks don't walk any line.
            EXPECT_EQ(
                walksByEngine(lineWalkFor(
                    expected.encoding, ryk::test::optionsWith(expected.groupLimit, useEntities))),
                expected.byEngine)
                << "group limit " << expected.groupLimit << (useEntities ? ", entities" : "");
        }
        // The walk from stepByStepWalkFor is checked not to be the engine for Windows-1252 at
        // limit 7, where lineWalkFor is.
        EXPECT_FALSE(walksByEngine(
            stepByStepWalkFor(TextEncoding::windows1252, ryk::test::optionsWith(7, useEntities))));
        // The sharp s spelled "ss" and the capital sharp s are sources like the others; a
        // capital umlaut in mixed case looks at what follows it, with plain targets alone.
        for (const TextEncoding encoding :
             {TextEncoding::windows1252, TextEncoding::utf8, TextEncoding::utf16LittleEndian,
              TextEncoding::utf16BigEndian}) {
            // At limit 7 with the sharp s as "ss" and the capital sharp s requested, every
            // encoding still gets the engine.
            ConversionOptions options = ryk::test::optionsWith(7, useEntities, {SharpS::ss, true});
            EXPECT_TRUE(walksByEngine(lineWalkFor(encoding, options)));
            // With mixed case the engine is expected only when entity targets are on; with plain
            // targets the chosen walk is not the engine.
            options.mixedCase = true;
            EXPECT_EQ(walksByEngine(lineWalkFor(encoding, options)), useEntities);
        }
    }
}

// The engine looks at sixteen bytes at a time and at the end of a line at the last sixteen,
// which overlap those before them, or at a shorter line from one or two words: every hit is
// found once, wherever it lies.
TEST(LineWalk, FindsAHitAtEveryPlaceOfWindows1252LinesOfAnyLength) {
    // Sizes 1 to 20 give lines shorter than sixteen bytes, exactly sixteen, and longer.
    const LineWalk walk = lineWalkFor(TextEncoding::windows1252, ryk::test::optionsWith(7, false));
    for (std::size_t size = 1; size <= 20; ++size) {
        for (std::size_t place = 0; place < size; ++place) {
            std::string line(size, 'a');
            // An ö at each place; the last byte is then made an ß, unless the ö itself is the last
            // byte.
            line[place] = '\xF6';
            line.back() = place + 1 == size ? '\xF6' : '\xDF';
            // Only the ö is replaced here; the ß at the end, if there is one, is handled below.
            std::string rewritten = line.substr(0, place) + "oe" + line.substr(place + 1);
            // Five misses cover groups 1 to 3; ö is in group 4 and is hit at place + 1, counted
            // from 1.
            std::string report =
                repeat(miss, 5) + hit(place + 1, "\xF6", "oe") + std::string(after);
            // When ö is the last byte there is no ß, so groups 5 to 7 report three misses.
            if (place + 1 == size) {
                report += repeat(miss, 3);
            } else {
                // Example, size 4 and place 1: "a\xF6a\xDF" becomes "aoeasz". ö is hit at 2 and ß
                // at 5, that is size + 1, because "oe" lengthened the line by one byte before it.
                rewritten = rewritten.substr(0, rewritten.size() - 1) + "sz";
                report += repeat(miss, 2) + hit(size + 1, "\xDF", "sz") + std::string(after);
            }
            // The expected character count is the byte size of the line as read, not of the
            // rewritten line.
            EXPECT_EQ(walked(walk, line), (Walked{rewritten, size, report}))
                << "size " << size << ", place " << place;
        }
    }
}

// The same among UTF-8 characters of one, two and three bytes, counted in characters.
TEST(LineWalk, FindsAHitAtEveryPlaceAmongCharactersOfEveryLength) {
    // The walk is chosen for UTF-8 at limit 7 without entities, the same as in the Windows-1252
    // test above.
    const LineWalk walk = lineWalkFor(TextEncoding::utf8, ryk::test::optionsWith(7, false));
    // Fillers of one, two and three bytes, so the umlaut starts at byte offsets that fall
    // differently against the sixteen-byte steps.
    const std::array<std::string_view, 3> fillers{"a", "\xC3\xA9", "\xE4\xB8\xAD"};
    for (const std::string_view filler : fillers) {
        // Both forms of ö: one character of two bytes, or o followed by the combining mark.
        for (const std::string_view umlaut : {smallO, smallODecomposed}) {
            for (std::size_t size = 1; size <= 12; ++size) {
                for (std::size_t place = 0; place < size; ++place) {
                    std::string line;
                    std::string rewritten;
                    for (std::size_t index = 0; index < size; ++index) {
                        // Each place holds one filler or the umlaut, so the line has size
                        // characters, or size + 1 with the decomposed ö.
                        line += index == place ? umlaut : filler;
                        rewritten += index == place ? "oe" : filler;
                    }
                    // The hit position is place + 1 in characters, whatever the width of the
                    // fillers before it; no ß, so three misses end the report.
                    const std::string report = repeat(miss, 5) + hit(place + 1, umlaut, "oe") +
                                               std::string(after) + repeat(miss, 3);
                    EXPECT_EQ(walked(walk, line), (Walked{rewritten, charactersOf(line), report}))
                        << testing::PrintToString(line);
                }
            }
        }
    }
}

// A line whose bytes are all below 0x80 is passed with one look at its bytes, sixteen or
// eight at a time, the last block overlapping the one before: a byte of 0x80 or more at any
// place of a line of any length sends the line through the walk, whether it is a source or
// not, and the walk then finds what the step-by-step walk finds. Between such lines, lines
// of ASCII alone, whose report is every backspace of a group that finds nothing.
TEST(LineWalk, ALineOfAnyLengthWithAByteOf0x80OrMoreAnywhereIsWalked) {
    // For each encoding: a source, the euro sign (a source only from group 8), and an é that is no
    // source in either table.
    const std::array<std::pair<TextEncoding, std::vector<std::string_view>>, 2> highBytes{{
        {TextEncoding::windows1252, {"\xF6", "\x80", "\xE9"}},
        {TextEncoding::utf8, {smallO, smallODecomposed, "\xC3\xA9"}},
    }};
    // The lines are compared over the whole list, so each walk also carries its scratch from line
    // to line.
    for (const auto& [encoding, characters] : highBytes) {
        // At limit 19 lineWalkFor is not the engine for either encoding (see the applicability
        // test), so that run compares two walks that are not the engine.
        for (const int groupLimit : {7, 19}) {
            std::vector<std::string> lines;
            for (std::size_t size = 0; size <= 70; ++size) {
                // Before the lines with a high character at each place, an all-ASCII line of that
                // size; size 0 gives the empty line.
                lines.emplace_back(size, 'a');
                for (std::size_t place = 0; place < size; ++place) {
                    for (const std::string_view character : characters) {
                        // 'b' before the high character and 'c' after it, neither of which is a
                        // source, so only the high character can be hit.
                        lines.push_back(std::string(place, 'b') + std::string(character) +
                                        std::string(size - place - 1, 'c'));
                    }
                }
            }
            EXPECT_EQ(
                walkedLines(lineWalkFor(encoding, ryk::test::optionsWith(groupLimit, false)),
                            lines),
                walkedLines(stepByStepWalkFor(encoding, ryk::test::optionsWith(groupLimit, false)),
                            lines))
                << "limit " << groupLimit;
        }
    }
}

// The same in UTF-16, sixteen bytes at a time: a code unit of U+0080 or more, a source or
// not, at every place of a line of any length, an odd last byte behind it or not.
TEST(LineWalk, AUtf16LineOfAnyLengthIsWalkedAsStepByStep) {
    // The UTF-16 lines are generated in the chosen byte order and walked at limit 7.
    for (const bool bigEndian : {false, true}) {
        const TextEncoding encoding =
            bigEndian ? TextEncoding::utf16BigEndian : TextEncoding::utf16LittleEndian;
        std::vector<std::string> lines;
        for (std::size_t size = 0; size <= 20; ++size) {
            for (std::size_t place = 0; place < size; ++place) {
                // o followed by U+0308 is two code units, so those lines have one unit more than
                // size. U+4E2D is one unit whose bytes are both nonzero.
                for (const std::u16string_view unit :
                     {u"\u00F6", u"o\u0308", u"\u00E9", u"\u4E2D"}) {
                    const std::string line =
                        test::utf16Bytes(std::u16string(place, u'b') + std::u16string(unit) +
                                             std::u16string(size - place - 1, u'c'),
                                         bigEndian);
                    lines.push_back(line);
                    // Each line also appears with a trailing odd byte, which both walks must keep.
                    lines.push_back(line + "x");
                }
            }
        }
        // The whole list is compared in one expectation per byte order.
        EXPECT_EQ(walkedLines(lineWalkFor(encoding, ryk::test::optionsWith(7, false)), lines),
                  walkedLines(stepByStepWalkFor(encoding, ryk::test::optionsWith(7, false)), lines))
            << (bigEndian ? "big endian" : "little endian");
    }
}

TEST(LineWalk, ALongDenseWindows1252LineIsRewrittenCompletely) {
    // Far beyond one pass, with a hit at every byte.
    constexpr std::size_t count = 200000;
    const Walked result =
        walked(lineWalkFor(TextEncoding::windows1252, ryk::test::optionsWith(7, false)),
               std::string(count, '\xFC'));
    // Every ü becomes "ue", so the rewritten line has twice as many bytes.
    EXPECT_EQ(result.line, repeat("ue", count));
    // The last ü is reported at 2 * count - 1, after count - 1 earlier "ue" pairs. For count 3:
    // "ueue" then ü at 5.
    EXPECT_NE(result.report.find(hit(2 * count - 1, "\xFC", "ue")), std::string::npos);
}

TEST(LineWalk, ALongDenseUtf8LineIsRewrittenCompletely) {
    // Alternates precomposed and decomposed ü, starting with the precomposed one.
    constexpr std::size_t count = 200000;
    std::string line;
    // Even indices get the precomposed form and odd ones the decomposed form; with an even count
    // the last is decomposed.
    for (std::size_t index = 0; index < count; ++index) {
        line += index % 2 == 0 ? "\xC3\xBC" : "u\xCC\x88";
    }
    const Walked result =
        walked(lineWalkFor(TextEncoding::utf8, ryk::test::optionsWith(7, false)), line);
    // Both forms become "ue", so the rewritten line is the same as for a line of precomposed ü
    // alone.
    EXPECT_EQ(result.line, repeat("ue", count));
    // Half the umlauts are one character and half are two, so 200000 umlauts give 300000
    // characters.
    EXPECT_EQ(result.characters, charactersOf(line));
    // Each earlier umlaut has already become two characters, whatever its form, so the last one is
    // at 2 * count - 1 here too.
    EXPECT_NE(result.report.find(hit(2 * count - 1, "u\xCC\x88", "ue")), std::string::npos);
}

// Lines over 64 KiB are walked in passes over the line as read, shorter ones in one pass:
// the first group's report of a long line begins with that of its first 60,000 bytes.
TEST(LineWalk, LongAndShortLinesAreWalkedAlike) {
    // Repeats a 15-byte piece with a ü, an ß, an Ä and an ö until the line reaches 70000 bytes:
    // 4667 copies, 70005 bytes.
    std::string longLine;
    while (longLine.size() < 70000) {
        longLine +=
            "Gr\xFC\xDF"
            "e \xC4rger \xF6l ";
    }
    // Windows-1252 at limit 7 with entity targets, used for both the long line and its prefix.
    const LineWalk walk = lineWalkFor(TextEncoding::windows1252, ryk::test::optionsWith(7, true));
    const Walked longWalked = walked(walk, longLine);
    // The first 60000 bytes are exactly 4000 pieces, so the prefix ends on a piece boundary and
    // stays within one pass.
    const Walked shortWalked = walked(walk, longLine.substr(0, 60000));
    // The first group's part is taken as the report up to its first backspace character.
    const std::string firstGroup = shortWalked.report.substr(0, shortWalked.report.find('\b'));
    // Hits of the first group within the first 60000 bytes come before any later ones, so the long
    // line's report must begin with them.
    EXPECT_EQ(longWalked.report.substr(0, firstGroup.size()), firstGroup);
    // Rewriting works from left to right, so the long line's rewritten text must begin with the
    // prefix's rewritten text.
    EXPECT_EQ(longWalked.line.substr(0, shortWalked.line.size()), shortWalked.line);
}

// The scratch space is kept from line to line: what one line leaves in it must not show in
// the next, whichever walk and length the lines have.
TEST(LineWalk, ALineAfterALongerOneIsWalkedAlone) {
    // Both walkers, with one scratch each over three lines.
    for (const Walker walker : {Walker::chosen, Walker::stepByStep}) {
        // UTF-8 at limit 7 with entity targets, so the first line leaves longer targets in the
        // scratch.
        const LineWalk walk = walkOf(walker, TextEncoding::utf8, 7, true);
        // Three precomposed ä and a decomposed one, each becoming the six-character "&auml;".
        const std::string longer = text({smallA, smallA, smallA, " und ", smallADecomposed});
        // The middle line is 70000 bytes of C3, lead bytes with no continuation bytes, longer than
        // one pass. The third line is "x" followed by a precomposed ä.
        const std::vector<Walked> result =
            walkedLines(walk, {longer, std::string(70000, '\xC3'), text({"x", smallA})});
        // The last line must be walked as if it were alone: "x&auml;", two characters, with ä hit
        // at position 2.
        EXPECT_EQ(result.back(), (Walked{"x&auml;", 2,
                                         repeat(miss, 2) + hit(2, smallA, "&auml;") +
                                             repeat(after, 2) + repeat(miss, 5)}))
            << nameOf(walker);
    }
}

}  // namespace
}  // namespace ryk
