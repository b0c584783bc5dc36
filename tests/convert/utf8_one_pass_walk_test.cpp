#include "convert/utf8_one_pass_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "convert/replacement_walk.h"
#include "convert/walk_engine.h"
#include "support/console_capture.h"
#include "support/plain_utf8.h"
#include "support/report.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// Umlauts precomposed and decomposed (the letter, then U+0308 COMBINING DIAERESIS).
constexpr std::string_view bigA = "\xC3\x84";
constexpr std::string_view bigADecomposed = "A\xCC\x88";
constexpr std::string_view smallA = "\xC3\xA4";
constexpr std::string_view smallADecomposed = "a\xCC\x88";
constexpr std::string_view smallO = "\xC3\xB6";
constexpr std::string_view smallODecomposed = "o\xCC\x88";
constexpr std::string_view smallUDecomposed = "u\xCC\x88";
constexpr std::string_view sharpS = "\xC3\x9F";

std::string text(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined += part;
    }
    return joined;
}

struct Utf8WalkCase {
    const char* name;
    std::string line;
    int groupLimit;
    bool useEntities;
    std::string rewritten;
    std::string report;
};

void PrintTo(const Utf8WalkCase& walk, std::ostream* stream) { *stream << walk.name; }

// The line report as the tests write it: the length the walk gives, in parentheses.
struct LengthReport {
    Console* console;
};

LineReporter lengthReporter(const LengthReport& report) {
    return {[](const void* subject, std::size_t characters) {
                write(*static_cast<const LengthReport*>(subject)->console,
                      "(" + std::to_string(characters) + ")");
            },
            &report};
}

std::string lengthReportOf(std::string_view line) {
    return "(" + std::to_string(test::decodeUtf8(line)->size()) + ")";
}

// The rewritten line and the report, which begins with the line report.
std::pair<std::string, std::string> walk(const std::string& line, int groupLimit,
                                         bool useEntities) {
    test::CapturedConsole captured;
    WalkScratch scratch;
    const LengthReport report{&captured.console};
    std::string rewritten(replaceInUtf8Line(captured.console, line, scratch, groupLimit,
                                            useEntities, lengthReporter(report)));
    return {rewritten, captured.output()};
}

class Utf8Walk : public testing::TestWithParam<Utf8WalkCase> {};

TEST_P(Utf8Walk, RewritesTheLineAndReportsEveryHitInCharacters) {
    const Utf8WalkCase& expected = GetParam();
    const auto [rewritten, report] = walk(expected.line, expected.groupLimit, expected.useEntities);
    EXPECT_EQ(rewritten, expected.rewritten);
    EXPECT_EQ(report, lengthReportOf(expected.line) + expected.report);
}

// The step-by-step walk is the reference, the walk in one pass must write its bytes.
TEST_P(Utf8Walk, TheWalkStepByStepWritesTheSameBytes) {
    const Utf8WalkCase& expected = GetParam();
    test::CapturedConsole captured;
    WalkScratch scratch;
    const std::string rewritten(walkStepByStep(
        captured.console, expected.line, scratch, expected.groupLimit,
        expected.useEntities ? TargetKind::entity : TargetKind::plain, TextEncoding::utf8));
    EXPECT_EQ(rewritten, expected.rewritten);
    EXPECT_EQ(captured.output(), expected.report);
}

// Lines over 64 KiB are walked in a pass per group; ASCII behind the hits changes nothing
// of the report.
TEST_P(Utf8Walk, WalksALongLineAlike) {
    const Utf8WalkCase& expected = GetParam();
    const std::string padding(70000, 'x');
    const auto [rewritten, report] =
        walk(expected.line + padding, expected.groupLimit, expected.useEntities);
    EXPECT_EQ(rewritten, expected.rewritten + padding);
    EXPECT_EQ(report, lengthReportOf(expected.line + padding) + expected.report);
}

// Czech "čeština", Polish "łódź", Turkish "ğç" and an emoji.
const std::string otherLanguages =
    text({"\xC4\x8D", "e", "\xC5\xA1", "tina ", "\xC5\x82", "\xC3\xB3", "d", "\xC5\xBA", " ",
          "\xC4\x9F", "\xC3\xA7", " ", "\xF0\x9F\x98\x80"});

// Groups 1 and 2 hold two sources each, groups 3 to 7 one: nine backspace writes.
const std::string groups1To3Miss = repeat(miss, 5);

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Walk,
    testing::Values(
        Utf8WalkCase{"GroesseWithPlainTexts", text({"Gr", smallO, sharpS, "e"}), 7, false,
                     "Groesze",
                     groups1To3Miss + hit(3, smallO, "oe") + std::string(after) + repeat(miss, 2) +
                         hit(5, sharpS, "sz") + std::string(after)},
        Utf8WalkCase{"GroesseWithEntities", text({"Gr", smallO, sharpS, "e"}), 7, true,
                     "Gr&ouml;&szlig;e",
                     groups1To3Miss + hit(3, smallO, "&ouml;") + std::string(after) +
                         repeat(miss, 2) + hit(9, sharpS, "&szlig;") + std::string(after)},
        Utf8WalkCase{"DecomposedUmlautIsReportedAsFound",
                     text({"Gr", smallODecomposed, sharpS, "e"}), 7, false, "Groesze",
                     groups1To3Miss + hit(3, smallODecomposed, "oe") + std::string(after) +
                         repeat(miss, 2) + hit(5, sharpS, "sz") + std::string(after)},
        // Chinese characters take three bytes each, but one position.
        Utf8WalkCase{"MultiByteCharactersBeforeAHit", text({"\xE4\xB8\xAD\xE6\x96\x87 ", smallA}),
                     7, false, "\xE4\xB8\xAD\xE6\x96\x87 ae",
                     repeat(miss, 2) + hit(4, smallA, "ae") + repeat(after, 2) + repeat(miss, 5)},
        // Lead bytes C4 and C5 of Czech, Polish and Turkish letters, and C3 of others, are
        // no umlauts.
        Utf8WalkCase{"LettersOfOtherLanguagesStay", otherLanguages, 7, false, otherLanguages,
                     repeat(miss, 9)},
        Utf8WalkCase{"PrecomposedBeforeDecomposed", text({smallA, " ", smallADecomposed}), 7, false,
                     "ae ae",
                     repeat(miss, 2) + hit(1, smallA, "ae") + hit(4, smallADecomposed, "ae") +
                         repeat(after, 2) + repeat(miss, 5)},
        // The search position must not pass the decomposed letter while the precomposed
        // one is found.
        Utf8WalkCase{"DecomposedBeforePrecomposed", text({smallADecomposed, " ", smallA}), 7, false,
                     "ae ae",
                     repeat(miss, 2) + hit(1, smallADecomposed, "ae") + hit(4, smallA, "ae") +
                         repeat(after, 2) + repeat(miss, 5)},
        Utf8WalkCase{"EarlierGroupsShiftLaterPositionsInCharacters",
                     text({"M", smallUDecomposed, "ller B", smallADecomposed, "r"}), 7, false,
                     "Mueller Baer",
                     repeat(miss, 2) + hit(10, smallADecomposed, "ae") + repeat(after, 2) +
                         repeat(miss, 3) + hit(2, smallUDecomposed, "ue") + std::string(after) +
                         std::string(miss)},
        Utf8WalkCase{"EntitiesBothForms", text({bigADecomposed, "pfel ", bigA, "ste"}), 7, true,
                     "&Auml;pfel &Auml;ste",
                     hit(1, bigADecomposed, "&Auml;") + hit(12, bigA, "&Auml;") + repeat(after, 2) +
                         repeat(miss, 7)},
        Utf8WalkCase{
            "EveryUmlautInBothForms",
            text({bigA, smallA, "\xC3\x96", smallO, "\xC3\x9C\xC3\xBC", sharpS, " ", bigADecomposed,
                  smallADecomposed, "O\xCC\x88", smallODecomposed, "U\xCC\x88", smallUDecomposed}),
            7, false, "AEaeOEoeUEuesz AEaeOEoeUEue",
            hit(1, bigA, "AE") + hit(10, bigADecomposed, "AE") + repeat(after, 2) +
                hit(3, smallA, "ae") + hit(13, smallADecomposed, "ae") + repeat(after, 2) +
                hit(5, "\xC3\x96", "OE") + hit(16, "O\xCC\x88", "OE") + std::string(after) +
                hit(7, smallO, "oe") + hit(19, smallODecomposed, "oe") + std::string(after) +
                hit(9, "\xC3\x9C", "UE") + hit(22, "U\xCC\x88", "UE") + std::string(after) +
                hit(11, "\xC3\xBC", "ue") + hit(25, smallUDecomposed, "ue") + std::string(after) +
                hit(13, sharpS, "sz") + std::string(after)},
        // A byte-order mark is a character like any other.
        Utf8WalkCase{"ByteOrderMarkCountsAsACharacter", text({"\xEF\xBB\xBF", bigA}), 7, false,
                     "\xEF\xBB\xBF"
                     "AE",
                     hit(2, bigA, "AE") + repeat(after, 2) + repeat(miss, 7)},
        Utf8WalkCase{"CapitalSharpSStays",
                     "STRA\xE1\xBA\x9E"
                     "E",
                     7, false,
                     "STRA\xE1\xBA\x9E"
                     "E",
                     repeat(miss, 9)},
        // "ä" converted to UTF-8 twice: two characters, neither of them an umlaut.
        Utf8WalkCase{"MojibakeStays", "\xC3\x83\xC2\xA4", 7, false, "\xC3\x83\xC2\xA4",
                     repeat(miss, 9)},
        // A second combining mark behind a precomposed letter belongs to no source.
        Utf8WalkCase{"MarkBehindAPrecomposedLetterStays", text({bigA, "\xCC\x88"}), 7, false,
                     "AE\xCC\x88", hit(1, bigA, "AE") + repeat(after, 2) + repeat(miss, 7)},
        Utf8WalkCase{"EmptyLine", "", 7, false, "", repeat(miss, 9)},
        Utf8WalkCase{"LimitZeroAppliesNoGroup", text({bigA, bigADecomposed}), 0, false,
                     text({bigA, bigADecomposed}), ""},
        Utf8WalkCase{"EuroStaysUnderLimitSeven", "5 \xE2\x82\xAC", 7, false, "5 \xE2\x82\xAC",
                     repeat(miss, 9)},
        // Up to group 10 every source is one character of two or more bytes.
        Utf8WalkCase{"LimitTenReplacesCharactersOfThreeBytes", "5 \xE2\x82\xAC \xC2\xB2 \xC2\xB3",
                     10, false, "5 Euro ^2 ^3",
                     repeat(miss, 9) + hit(3, "\xE2\x82\xAC", "Euro") + std::string(after) +
                         hit(8, "\xC2\xB2", "^2") + std::string(after) + hit(11, "\xC2\xB3", "^3") +
                         std::string(after)},
        Utf8WalkCase{"LimitElevenWithEntities", "it's \xE2\x82\xAC", 11, true, "it&apos;s &euro;",
                     repeat(miss, 9) + hit(6, "\xE2\x82\xAC", "&euro;") + std::string(after) +
                         repeat(miss, 2) + hit(3, "'", "&apos;") + std::string(after)},
        Utf8WalkCase{"LimitNineteenAppliesEveryGroup",
                     "\xE2\x82\xAC\xC2\xB2 \xC2\xABz\xC2\xBB \xE2\x80\x9Eja\xE2\x80\x9C", 19, false,
                     "Euro^2 <<z>> \"ja\"",
                     repeat(miss, 9) + hit(1, "\xE2\x82\xAC", "Euro") + std::string(after) +
                         hit(5, "\xC2\xB2", "^2") + std::string(after) + repeat(miss, 4) +
                         hit(12, "\xE2\x80\x9E", "\"") + std::string(after) +
                         hit(15, "\xE2\x80\x9C", "\"") + std::string(after) + repeat(miss, 2) +
                         hit(8, "\xC2\xAB", "<<") + std::string(after) + hit(11, "\xC2\xBB", ">>") +
                         std::string(after)},
        Utf8WalkCase{"LimitNineteenWithEntitiesAndUmlauts", text({smallADecomposed, " < \xC2\xB3"}),
                     19, true, "&auml; &lt; <sup>3</sup>",
                     repeat(miss, 2) + hit(1, smallADecomposed, "&auml;") + repeat(after, 2) +
                         repeat(miss, 7) + hit(10, "\xC2\xB3", "<sup>3</sup>") +
                         std::string(after) + repeat(miss, 5) + hit(7, " < ", " &lt; ") +
                         std::string(after) + repeat(miss, 3)}),
    [](const testing::TestParamInfo<Utf8WalkCase>& info) { return std::string(info.param.name); });

struct Applicability {
    int groupLimit;
    bool walks;
};

// Up to group 10 every source is one character of two or more bytes; group 11 searches the
// apostrophe.
TEST(Utf8OnePassWalk, TakesTheLinesWhileEverySourceIsAMultiByteCharacter) {
    for (const TargetKind kind : targetKinds) {
        for (const Applicability& expected : {
                 Applicability{0, true},
                 Applicability{7, true},
                 Applicability{10, true},
                 Applicability{11, false},
                 Applicability{19, false},
             }) {
            EXPECT_EQ(walksUtf8InOnePass(expected.groupLimit, kind), expected.walks)
                << "group limit " << expected.groupLimit << ", kind " << indexOf(kind);
        }
    }
}

// Longer than a bucket, a line is walked in a pass per group: the same bytes as the walk
// step by step, for every table the walk takes, with hits of every group among characters
// of every length.
TEST(Utf8OnePassWalk, WalksLinesLongerThanABucketAsTheWalkStepByStep) {
    const std::string everyGroup =
        text({bigA, bigADecomposed, smallA, smallADecomposed, "Ã ", smallO, smallODecomposed,
              " Ã", smallUDecomposed, "Ã¼", sharpS, " â¬ 5 mÂ² mÂ³", " â",
              "daâ Â«", "hierÂ» ä¸­ð"});
    const std::string line =
        repeat(everyGroup, static_cast<int>(bucketLineLimit / everyGroup.size()) + 2);
    int checkedLimits = 0;
    for (int groupLimit = 0; groupLimit <= replacementGroupCount; ++groupLimit) {
        for (const TargetKind kind : targetKinds) {
            if (!walksUtf8InOnePass(groupLimit, kind)) {
                continue;
            }
            ++checkedLimits;
            test::CapturedConsole inOnePass;
            test::CapturedConsole stepByStep;
            WalkScratch scratch;
            const LengthReport lengthReport{&inOnePass.console};
            const std::string rewritten(walkUtf8InOnePass(
                inOnePass.console, line, scratch, groupLimit, kind, lengthReporter(lengthReport)));
            WalkScratch referenceScratch;
            EXPECT_EQ(rewritten, walkStepByStep(stepByStep.console, line, referenceScratch,
                                                groupLimit, kind, TextEncoding::utf8))
                << "group limit " << groupLimit << ", kind " << indexOf(kind);
            EXPECT_EQ(inOnePass.output(), lengthReportOf(line) + stepByStep.output())
                << "group limit " << groupLimit << ", kind " << indexOf(kind);
        }
    }
    EXPECT_EQ(checkedLimits, 2 * 11);  // 0 to 10, each with both kinds
}

// The walk looks at eight bytes at a time and at the end of a line at the last eight, which
// overlap those before them: every hit is found once and counted in characters, wherever
// it lies among characters of one, two and three bytes.
TEST(Utf8OnePassWalk, FindsAHitAtEveryPlaceAmongCharactersOfEveryLength) {
    const std::array<std::string_view, 3> fillers{"a", "\xC3\xA9", "\xE4\xB8\xAD"};
    for (const std::string_view filler : fillers) {
        for (const std::string_view umlaut : {smallO, smallODecomposed}) {
            for (std::size_t size = 1; size <= 12; ++size) {
                for (std::size_t place = 0; place < size; ++place) {
                    std::string line;
                    std::string rewritten;
                    for (std::size_t index = 0; index < size; ++index) {
                        line += index == place ? umlaut : filler;
                        rewritten += index == place ? "oe" : filler;
                    }
                    const std::string report = repeat(miss, 5) + hit(place + 1, umlaut, "oe") +
                                               std::string(after) + repeat(miss, 3);
                    const auto [walkedLine, walkedReport] = walk(line, 7, false);
                    EXPECT_EQ(walkedLine, rewritten) << testing::PrintToString(line);
                    EXPECT_EQ(walkedReport, lengthReportOf(line) + report)
                        << testing::PrintToString(line);
                }
            }
        }
    }
}

TEST(Utf8OnePassWalk, ALongDenseLineIsRewrittenCompletely) {
    constexpr std::size_t count = 200000;
    std::string line;
    for (std::size_t index = 0; index < count; ++index) {
        line += index % 2 == 0 ? "\xC3\xBC" : "u\xCC\x88";
    }
    const auto [rewritten, report] = walk(line, 7, false);
    EXPECT_EQ(rewritten, repeat("ue", count));
    EXPECT_EQ(report.substr(0, report.find(')') + 1), lengthReportOf(line));
    EXPECT_NE(report.find(hit(2 * count - 1, "u\xCC\x88", "ue")), std::string::npos);
}

// The scratch space is kept from line to line: what one line leaves in it must not show in
// the next.
TEST(Utf8OnePassWalk, ALineAfterALongerOneIsWalkedAlone) {
    test::CapturedConsole captured;
    WalkScratch scratch;
    const LengthReport lengthReport{&captured.console};
    const LineReporter report = lengthReporter(lengthReport);
    const std::string longer = text({smallA, smallA, smallA, " und ", smallADecomposed});
    static_cast<void>(replaceInUtf8Line(captured.console, longer, scratch, 7, true, report));
    static_cast<void>(captured.output());
    captured.out.str({});
    EXPECT_EQ(replaceInUtf8Line(captured.console, text({"x", smallA}), scratch, 7, true, report),
              "x&auml;");
    EXPECT_EQ(captured.output(), "(2)" + repeat(miss, 2) + hit(2, smallA, "&auml;") +
                                     repeat(after, 2) + repeat(miss, 5));
}

}  // namespace
}  // namespace ryk
