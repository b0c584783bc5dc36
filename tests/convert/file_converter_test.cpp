#include "convert/file_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/console_capture.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;

struct WalkCase {
    const char* name;
    std::string line;
    int groupLimit;
    bool useEntities;
    std::string rewritten;
    std::string report;
};

std::string repeat(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

void PrintTo(const WalkCase& walk, std::ostream* stream) { *stream << walk.name; }

class ReplacementWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(ReplacementWalk, RewritesTheLineAndReportsEveryHit) {
    const WalkCase& walk = GetParam();
    test::CapturedConsole captured;
    std::string line = walk.line;
    WalkScratch scratch;
    replaceInLine(captured.console, line, scratch, walk.groupLimit, walk.useEntities);
    EXPECT_EQ(line, walk.rewritten);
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
    std::string line(count, '\xFC');
    WalkScratch scratch;
    test::CapturedConsole captured;
    replaceInLine(captured.console, line, scratch, 7, false);
    EXPECT_EQ(line, repeat("ue", count));
    const std::string report = captured.output();
    EXPECT_NE(report.find(hit(2 * count - 1, "\xFC", "ue")), std::string::npos);
}

class ConvertFile : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;

    std::string input() const { return (directory / "in.TXT").string(); }
    std::string output() const { return (directory / "out.TXT").string(); }

    void convert(std::string_view text, bool useEntities = false) {
        test::writeFile(input(), text);
        convertFile(captured.console, 7, useEntities, input(), output());
    }
};

TEST_F(ConvertFile, ReportsEveryLineAndWritesTheRewrittenText) {
    convert(
        "Gr\xF6\xDF"
        "e\nHallo\n\nEnde");
    EXPECT_EQ(captured.output(),
              std::string(test::converterHeading) + std::string(test::columnHeader) +
                  test::lineReport(1,
                                   "Gr\xF6\xDF"
                                   "e") +
                  groups1To3Miss + hit(3, "\xF6", "oe") + std::string(after) + repeat(miss, 2) +
                  hit(5, "\xDF", "sz") + std::string(after) + test::lineReport(2, "Hallo") +
                  test::nothingFound() + test::lineReport(3, "") + test::nothingFound() +
                  test::lineReport(4, "Ende") + test::nothingFound());
    EXPECT_EQ(captured.errors(), "");
    EXPECT_EQ(test::readFile(output()), test::inTextMode("Groesze\nHallo\n\nEnde"));
}

TEST_F(ConvertFile, AFinalLineFeedGivesOneMoreEmptyLineReport) {
    convert("\xDC\n");
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "\xDC") +
                                     repeat(miss, 6) + hit(1, "\xDC", "UE") + std::string(after) +
                                     repeat(miss, 2) + test::lineReport(2, "") +
                                     test::nothingFound());
    EXPECT_EQ(test::readFile(output()), test::inTextMode("UE\n"));
}

TEST_F(ConvertFile, AnEmptyInputGivesOneEmptyLineAndAnEmptyOutput) {
    convert("");
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "") +
                                     test::nothingFound());
    EXPECT_EQ(test::readFile(output()), "");
}

TEST_F(ConvertFile, KeepsCarriageReturnLineFeedEndsAndReportsLinesWithoutThem) {
    convert("\xE4\r\nb\r\r\nc\r");
    const std::string report = captured.output();
    EXPECT_NE(report.find(test::lineReport(1, "\xE4")), std::string::npos);
    EXPECT_NE(report.find(test::lineReport(2, "b\r") + test::nothingFound()), std::string::npos);
    EXPECT_NE(report.find(test::lineReport(3, "c\r") + test::nothingFound()), std::string::npos);
    EXPECT_EQ(test::readFile(output()), "ae\r\nb\r\r\nc\r");
}

TEST_F(ConvertFile, LinesLongerThanABlockAndManyLinesSurviveWhole) {
    std::string text;
    for (int line = 0; line < 3000; ++line) {
        text += "Zeile " + std::to_string(line) + " \xF6\xDF\n";
    }
    text += std::string(300000, 'x') + "\xC4\n" + std::string(70000, '\xE4');
    convert(text, true);
    std::string expected;
    for (int line = 0; line < 3000; ++line) {
        expected += "Zeile " + std::to_string(line) + " &ouml;&szlig;\n";
    }
    expected += std::string(300000, 'x') + "&Auml;\n" + repeat("&auml;", 70000);
    EXPECT_EQ(test::readFile(output()), test::inTextMode(expected));
}

TEST_F(ConvertFile, AMissingInputIsReportedAndNoOutputIsCreated) {
    test::MergedConsole merged;
    convertFile(merged.console, 7, false, input(), output());
    EXPECT_EQ(merged.output(), std::string(test::converterHeading) + test::notOpened(input()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ConvertFile, AMissingInputLeavesAnExistingOutputAsItWas) {
    test::writeFile(output(), "bleibt");
    convertFile(captured.console, 7, false, input(), output());
    EXPECT_EQ(captured.output(), test::converterHeading);
    EXPECT_EQ(captured.errors(), test::notOpened(input()));
    EXPECT_EQ(test::readFile(output()), "bleibt");
}

TEST_F(ConvertFile, AnInputThatIsADirectoryCannotBeOpened) {
    std::filesystem::create_directory(input());
    convertFile(captured.console, 7, false, input(), output());
    EXPECT_EQ(captured.errors(), test::notOpened(input()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ConvertFile, AnOutputThatCannotBeCreatedIsReported) {
    std::filesystem::create_directory(output());
    convert("\xC4");
    EXPECT_EQ(captured.output(), test::converterHeading);
    EXPECT_EQ(captured.errors(), test::notOpened(output()));
    EXPECT_EQ(test::readFile(input()), "\xC4");
}

TEST_F(ConvertFile, AnOutputOnAFullDiskIsReportedAfterTheWholeInput) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no device that is always full";
    }
    test::writeFile(input(), std::string(200000, '\xC4') + "\nEnde");
    test::MergedConsole merged;
    convertFile(merged.console, 7, false, input(), "/dev/full");
    const std::string report = merged.output();
    const std::string message = "Die Datei /dev/full wurde NICHT vollstaendig geschrieben!";
    ASSERT_GE(report.size(), message.size());
    EXPECT_EQ(report.substr(report.size() - message.size()), message);
    EXPECT_NE(report.find(test::lineReport(2, "Ende")), std::string::npos);
}

TEST_F(ConvertFile, AnInputThatFailsWhileReadingEndsTheLoopAndIsReported) {
    // Reading a process's own memory file at offset 0 fails with an I/O error.
    const std::string failing = "/proc/self/mem";
    if (!std::filesystem::exists(failing)) {
        GTEST_SKIP() << "no file that fails when read";
    }
    convertFile(captured.console, 7, false, failing, output());
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "") +
                                     test::nothingFound());
    EXPECT_EQ(captured.errors(), "Die Datei /proc/self/mem wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(test::readFile(output()), "");
}

}  // namespace
}  // namespace ryk
