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
using test::repeat;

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
                  repeat(miss, 5) + hit(3, "\xF6", "oe") + std::string(after) + repeat(miss, 2) +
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
