#include "convert/file_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/failing_files.h"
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

    ConversionResult convert(std::string_view text, bool useEntities = false) {
        test::writeFile(input(), text);
        return convertFile(captured.console, 7, useEntities, input(), output());
    }
};

TEST_F(ConvertFile, ReportsEveryLineAndWritesTheRewrittenText) {
    const ConversionResult result = convert(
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
    EXPECT_EQ(result, ConversionResult::completed);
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

// Lines are read in blocks of 64 KiB: one line's CR ends the first block and its line feed
// starts the second, another line runs on from the second block into the third. The line
// numbers pass from one to five digits.
TEST_F(ConvertFile, LinesAcrossBlockEndsAndTheirNumbersAreReportedWhole) {
    constexpr std::size_t blockSize = std::size_t{1} << 16;
    std::vector<std::string> lines;
    std::string text;
    const auto add = [&](const std::string& line) {
        lines.push_back(line);
        text += line + "\r\n";
    };
    while (text.size() < blockSize - 8) {
        add("a\xFC");
    }
    add(std::string(blockSize - 1 - text.size(), 'b'));  // its CR is the block's last byte
    while (text.size() < 2 * blockSize - 50) {
        add("a\xFC");
    }
    add(std::string(100, 'c'));
    add("a\xFC");
    ASSERT_EQ(text[blockSize - 1], '\r');
    convert(text);

    std::string expectedReport =
        std::string(test::converterHeading) + std::string(test::columnHeader);
    std::string expectedText;
    const std::string umlautReport =
        repeat(miss, 7) + hit(2, "\xFC", "ue") + std::string(after) + std::string(miss);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const bool withUmlaut = lines[index] == "a\xFC";
        expectedReport += test::lineReport(static_cast<int>(index + 1), lines[index]) +
                          (withUmlaut ? umlautReport : test::nothingFound());
        expectedText += (withUmlaut ? std::string("aue") : lines[index]) + "\r\n";
    }
    expectedReport +=
        test::lineReport(static_cast<int>(lines.size() + 1), "") + test::nothingFound();
    const std::string report = captured.output();
    const auto difference =
        std::mismatch(report.begin(), report.end(), expectedReport.begin(), expectedReport.end());
    EXPECT_TRUE(report == expectedReport)
        << "the report differs from byte " << (difference.first - report.begin()) << " on: "
        << report.substr(static_cast<std::size_t>(difference.first - report.begin()), 80);
    EXPECT_EQ(test::readFile(output()), expectedText);
}

TEST_F(ConvertFile, AMissingInputIsReportedAndNoOutputIsCreated) {
    test::MergedConsole merged;
    EXPECT_EQ(convertFile(merged.console, 7, false, input(), output()),
              ConversionResult::notOpened);
    EXPECT_EQ(merged.output(), std::string(test::converterHeading) + test::notOpened(input()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ConvertFile, AMissingInputLeavesAnExistingOutputAsItWas) {
    test::writeFile(output(), "bleibt");
    EXPECT_EQ(convertFile(captured.console, 7, false, input(), output()),
              ConversionResult::notOpened);
    EXPECT_EQ(captured.output(), test::converterHeading);
    EXPECT_EQ(captured.errors(), test::notOpened(input()));
    EXPECT_EQ(test::readFile(output()), "bleibt");
}

TEST_F(ConvertFile, AnInputThatIsADirectoryCannotBeOpened) {
    std::filesystem::create_directory(input());
    EXPECT_EQ(convertFile(captured.console, 7, false, input(), output()),
              ConversionResult::notOpened);
    EXPECT_EQ(captured.errors(), test::notOpened(input()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ConvertFile, AnOutputThatCannotBeCreatedIsReported) {
    std::filesystem::create_directory(output());
    EXPECT_EQ(convert("\xC4"), ConversionResult::notOpened);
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
    EXPECT_EQ(convertFile(merged.console, 7, false, input(), "/dev/full"),
              ConversionResult::incomplete);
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
    EXPECT_EQ(convertFile(captured.console, 7, false, failing, output()),
              ConversionResult::incomplete);
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "") +
                                     test::nothingFound());
    EXPECT_EQ(captured.errors(), "Die Datei /proc/self/mem wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(test::readFile(output()), "");
}

// A read error in the middle of the input ends the conversion there: the lines read so far
// are reported and written, and the conversion is not complete.
TEST_F(ConvertFile, AReadErrorInTheMiddleEndsTheConversionIncomplete) {
    test::writeFile(input(), "eins\n\xE4zwei\ndrei\n");
    test::FailingFiles files{.readable = 8};
    EXPECT_EQ(convertFile(captured.console, 7, false, input(), output(), files.operations()),
              ConversionResult::incomplete);
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "eins") +
                                     test::nothingFound() + test::lineReport(2, "\xE4zw") +
                                     repeat(miss, 2) + hit(1, "\xE4", "ae") + repeat(after, 2) +
                                     repeat(miss, 5));
    EXPECT_EQ(captured.errors(), "Die Datei " + input() + " wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(test::readFile(output()), test::inTextMode("eins\n") + "aezw");
}

// A write error ends the writing, not the reading: the whole input is reported, the output
// takes nothing after the failure, and the conversion is not complete.
TEST_F(ConvertFile, AWriteErrorStopsTheWritingButNotTheReport) {
    std::string text;
    for (int line = 0; line < 10000; ++line) {
        text += "Zeile " + std::to_string(line) + " \xFC\n";
    }
    test::writeFile(input(), text);
    test::FailingFiles files{.writable = 70000};
    EXPECT_EQ(convertFile(captured.console, 7, false, input(), output(), files.operations()),
              ConversionResult::incomplete);
    const std::string report = captured.output();
    EXPECT_NE(report.find(test::lineReport(10001, "") + test::nothingFound()), std::string::npos);
    EXPECT_EQ(captured.errors(),
              "Die Datei " + output() + " wurde NICHT vollstaendig geschrieben!");
    std::string expected;
    for (int line = 0; line < 10000; ++line) {
        expected += test::inTextMode("Zeile " + std::to_string(line) + " ue\n");
    }
    EXPECT_EQ(test::readFile(output()), expected.substr(0, 70000));
    EXPECT_EQ(files.writesAfterTheFailure, 0);
}

enum class OutputName { theInputsOwn, hardLink, symbolicLink };

// Gives the input a second name for the output; false where the system has no such link.
bool nameOutput(OutputName kind, const std::filesystem::path& input,
                const std::filesystem::path& output) {
    std::error_code error;
    if (kind == OutputName::hardLink) {
        std::filesystem::create_hard_link(input, output, error);
    } else if (kind == OutputName::symbolicLink) {
        std::filesystem::create_symlink(input, output, error);
    }
    return !error;
}

// Opening such an output for writing would empty the input before it is read.
TEST_F(ConvertFile, AnOutputThatIsTheInputIsRefusedAndNeitherNameIsTouched) {
    const std::string text =
        "Gr\xFC\xDF"
        "e\n";
    for (const OutputName kind :
         {OutputName::theInputsOwn, OutputName::hardLink, OutputName::symbolicLink}) {
        SCOPED_TRACE(static_cast<int>(kind));
        test::TemporaryDirectory files;
        const std::string inputPath = (files / "UmlMit.TXT").string();
        const std::string outputPath =
            kind == OutputName::theInputsOwn ? inputPath : (files / "UmlOhne.TXT").string();
        test::writeFile(inputPath, text);
        if (!nameOutput(kind, inputPath, outputPath)) {
            continue;  // the other kinds still prove the refusal
        }
        test::MergedConsole merged;
        EXPECT_EQ(convertFile(merged.console, 7, false, inputPath, outputPath),
                  ConversionResult::notOpened);
        EXPECT_EQ(merged.output(), std::string(test::converterHeading) +
                                       test::sameFileRefused(outputPath, inputPath));
        EXPECT_EQ(test::readFile(inputPath), text);
        EXPECT_EQ(test::readFile(outputPath), text);
    }
}

}  // namespace
}  // namespace ryk
