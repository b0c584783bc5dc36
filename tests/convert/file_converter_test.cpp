#include "convert/file_converter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/console_capture.h"
#include "support/conversion_options.h"
#include "support/failing_files.h"
#include "support/plain_utf16.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// The files opened as a caller that opens its own does (directory mode), so that what was
// written before a failure is left to be seen: a named output keeps the text it held.
FileOpeners openersOf(const std::string& input, const std::string& output) {
    return {input, [input] { return platform::openForReading(input); }, output,
            [output] { return platform::openForWriting(output); }};
}

class ConvertFile : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;

    std::string input() const { return (directory / "in.TXT").string(); }
    std::string output() const { return (directory / "out.TXT").string(); }

    ConversionResult convert(std::string_view text, bool useEntities = false) {
        test::writeFile(input(), text);
        return convertFile(captured.console, test::optionsWith(7, useEntities), input(), output());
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

// Keeps what its stream holds each time the stream is flushed.
class FlushRecorder : public std::stringbuf {
public:
    std::vector<std::string> atFlush;

protected:
    int sync() override {
        atFlush.push_back(str());
        return 0;
    }
};

// Where every line is handed on at once (a terminal), the report of a line reaches the
// stream as soon as the line feed that ends it is written, before the next line's report:
// the line feed opens that report in the same copy as the line's number.
TEST_F(ConvertFile, HandsOnTheReportOfEachLineWhenItEndsWhereEveryLineIsHandedOn) {
    test::writeFile(input(),
                    "Hallo\nGr\xF6\xDF"
                    "e\nEnde");
    FlushRecorder recorder;
    std::ostream out(&recorder);
    std::ostringstream err;
    Console console{out, err, true};
    EXPECT_EQ(convertFile(console, ConversionOptions{}, input(), output()),
              ConversionResult::completed);
    flush(console);
    const std::string report = recorder.str();
    for (const int line : {1, 2, 3}) {
        SCOPED_TRACE(line);
        const std::size_t opening = report.find("\n" + std::to_string(line) + "(");
        ASSERT_NE(opening, std::string::npos);
        const std::string endedBefore = report.substr(0, opening + 1);
        EXPECT_NE(std::find(recorder.atFlush.begin(), recorder.atFlush.end(), endedBefore),
                  recorder.atFlush.end());
    }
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
    EXPECT_EQ(convertFile(merged.console, ConversionOptions{}, input(), output()),
              ConversionResult::notOpened);
    EXPECT_EQ(merged.output(), std::string(test::converterHeading) + test::notOpened(input()));
    EXPECT_FALSE(std::filesystem::exists(output()));
}

TEST_F(ConvertFile, AMissingInputLeavesAnExistingOutputAsItWas) {
    test::writeFile(output(), "bleibt");
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, input(), output()),
              ConversionResult::notOpened);
    EXPECT_EQ(captured.output(), test::converterHeading);
    EXPECT_EQ(captured.errors(), test::notOpened(input()));
    EXPECT_EQ(test::readFile(output()), "bleibt");
}

TEST_F(ConvertFile, AnInputThatIsADirectoryCannotBeOpened) {
    std::filesystem::create_directory(input());
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, input(), output()),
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
    EXPECT_EQ(convertFile(merged.console, ConversionOptions{}, input(), "/dev/full"),
              ConversionResult::incomplete);
    const std::string report = merged.output();
    const std::string message = "Die Datei /dev/full wurde NICHT vollstaendig geschrieben!";
    ASSERT_GE(report.size(), message.size());
    EXPECT_EQ(report.substr(report.size() - message.size()), message);
    EXPECT_NE(report.find(test::lineReport(2, "Ende")), std::string::npos);
}

// A read that fails at the start fails while the encoding is decided: no output is made.
TEST_F(ConvertFile, AnInputThatFailsWhileReadingIsReportedAndMakesNoOutput) {
    // Reading a process's own memory file at offset 0 fails with an I/O error.
    const std::string failing = "/proc/self/mem";
    if (!std::filesystem::exists(failing)) {
        GTEST_SKIP() << "no file that fails when read";
    }
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, openersOf(failing, output())),
              ConversionResult::notOpened);
    EXPECT_EQ(captured.output(), test::converterHeading);
    EXPECT_EQ(captured.errors(), "Die Datei /proc/self/mem wurde NICHT vollstaendig gelesen!");
    EXPECT_FALSE(std::filesystem::exists(output()));
}

// A read error in the middle of the input ends the conversion there: the lines read so far
// are reported and written, and the conversion is not complete. The first bytes (Ü and ß
// at an odd and an even place) have decided the encoding before.
TEST_F(ConvertFile, AReadErrorInTheMiddleEndsTheConversionIncomplete) {
    test::writeFile(input(), "eins\n\xDC\xDFzwei\ndrei\n");
    test::FailingFiles files{.readable = 8};
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, openersOf(input(), output()),
                          files.operations()),
              ConversionResult::incomplete);
    EXPECT_EQ(captured.output(), std::string(test::converterHeading) +
                                     std::string(test::columnHeader) + test::lineReport(1, "eins") +
                                     test::nothingFound() + test::lineReport(2, "\xDC\xDFz") +
                                     repeat(miss, 6) + hit(1, "\xDC", "UE") + std::string(after) +
                                     std::string(miss) + hit(3, "\xDF", "sz") + std::string(after));
    EXPECT_EQ(captured.errors(), "Die Datei " + input() + " wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(test::readFile(output()), test::inTextMode("eins\n") + "UEszz");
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
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, openersOf(input(), output()),
                          files.operations()),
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

// A named output that is a file takes the converted text only when it is whole: after a read
// or a write error it holds what it held, and nothing of the program's own is left beside it.
// The first bytes (Ü and ß at an odd and an even place) decide the encoding before the read
// error comes.
TEST_F(ConvertFile, ANamedOutputKeepsItsTextWhenTheConversionFails) {
    test::writeFile(input(), "eins\n\xDC\xDFzwei\ndrei\n");
    for (const test::FailingFiles& failure :
         {test::FailingFiles{.readable = 8}, test::FailingFiles{.writable = 3}}) {
        test::writeFile(output(), "alt\n");
        test::FailingFiles files = failure;
        EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, input(), output(),
                              files.operations()),
                  ConversionResult::incomplete);
        EXPECT_EQ(test::readFile(output()), "alt\n");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory.path()),
                                std::filesystem::directory_iterator()),
                  2);
    }
    EXPECT_EQ(convertFile(captured.console, ConversionOptions{}, input(), output()),
              ConversionResult::completed);
    EXPECT_EQ(test::readFile(output()), test::inTextMode("eins\nUEszzwei\ndrei\n"));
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
        EXPECT_EQ(convertFile(merged.console, ConversionOptions{}, inputPath, outputPath),
                  ConversionResult::notOpened);
        EXPECT_EQ(merged.output(), std::string(test::converterHeading) +
                                       test::sameFileRefused(outputPath, inputPath));
        EXPECT_EQ(test::readFile(inputPath), text);
        EXPECT_EQ(test::readFile(outputPath), text);
    }
}

// ---- Inputs that cannot be read twice ------------------------------------------------

constexpr std::size_t smallHold = 32;

// One conversion as the caller sees it.
struct Conversion {
    std::string report;
    std::string errors;
    std::string output;
    ConversionResult result;
    bool outputMade = true;

    bool operator==(const Conversion&) const = default;
};

void PrintTo(const Conversion& conversion, std::ostream* stream) {
    *stream << "report " << testing::PrintToString(conversion.report) << ", errors "
            << testing::PrintToString(conversion.errors) << ", output "
            << testing::PrintToString(conversion.output)
            << (conversion.outputMade ? "" : " (not made)");
}

struct HeldOptions {
    int groupLimit = 7;
    bool useEntities = false;
    bool showsUtf8 = false;  // the report goes to a terminal that shows UTF-8
};

class HeldInput : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    std::string input() const { return (directory / "in.TXT").string(); }
    std::string output() const { return (directory / "out.TXT").string(); }

    Conversion convertWith(std::string_view text, const platform::TextFileOperations& operations,
                           HeldOptions options = {}) {
        test::writeFile(input(), text);
        std::filesystem::remove(output());
        test::CapturedConsole captured;
        captured.console.showsUtf8 = options.showsUtf8;
        const ConversionResult result = convertFile(
            captured.console, test::optionsWith(options.groupLimit, options.useEntities),
            openersOf(input(), output()), operations);
        const bool made = std::filesystem::exists(output());
        return {captured.output(), captured.errors(), made ? test::readFile(output()) : "", result,
                made};
    }
    Conversion fromAFile(std::string_view text, HeldOptions options = {}) {
        return convertWith(text, {}, options);
    }
    Conversion fromAPipe(std::string_view text, HeldOptions options = {}) {
        return convertWith(text, test::readLikeAPipe({}, smallHold), options);
    }
};

// The report of a line of a UTF-8 text: its length counts characters.
std::string utf8LineReport(int number, std::size_t characters, std::string_view line) {
    return "\n" + std::to_string(number) + "(" + std::to_string(characters) +
           "): " + std::string(line) + ": ";
}

struct SameAsAFile {
    const char* name;
    std::string text;
    HeldOptions options;
};

void PrintTo(const SameAsAFile& text, std::ostream* stream) { *stream << text.name; }

class PipeAsAFile : public HeldInput, public testing::WithParamInterface<SameAsAFile> {};

// Whenever the decision ends within the hold, and past it wherever the first character
// beyond ASCII tells what the whole text tells, a pipe gives what a file of the same bytes
// gives: report, messages, output and result.
TEST_P(PipeAsAFile, GivesWhatAFileOfTheSameBytesGives) {
    const SameAsAFile& text = GetParam();
    const Conversion expected = fromAFile(text.text, text.options);
    EXPECT_EQ(fromAPipe(text.text, text.options), expected);
    EXPECT_EQ(expected.result, ConversionResult::completed);
}

const std::string filler = std::string(40, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, PipeAsAFile,
    testing::Values(
        SameAsAFile{"Empty", "", {}}, SameAsAFile{"AsciiAlone", "Hallo\nWelt\n", {}},
        SameAsAFile{"Windows1252",
                    "Gr\xF6\xDF"
                    "e\n" +
                        filler + filler,
                    {}},
        SameAsAFile{"Windows1252OnATerminal",
                    "Gr\xF6\xDF"
                    "e\n" +
                        filler,
                    {.showsUtf8 = true}},
        SameAsAFile{"Utf8WithinTheHold",
                    "Gr\xC3\xB6\xC3\x9F"
                    "e\nzwei\n",
                    {}},
        SameAsAFile{"Utf8OfExactlyTheHold", "\xC3\x84" + std::string(29, 'x') + "\n", {}},
        SameAsAFile{"Windows1252AtTheLastByteHeld",
                    "\xC3\xA4" + std::string(29, 'x') + "\xFC" + filler,
                    {}},
        SameAsAFile{"Utf8CutOffAtTheEnd", "\xC3\xA4 und \xC3", {}},
        SameAsAFile{"Utf16",
                    test::utf16Bytes(u"\uFEFFGr\u00FC\u00DFe\n" + std::u16string(40, u'x'), false),
                    {}},
        SameAsAFile{"Utf8PastTheHold",
                    filler + "Gr\xC3\xB6\xC3\x9F"
                             "e\n",
                    {}},
        SameAsAFile{"Utf8PastTheHoldWithEntities", filler + "\xC3\x9F\n", {.useEntities = true}},
        SameAsAFile{"Windows1252PastTheHold",
                    filler +
                        "Gr\xF6\xDF"
                        "e\n" +
                        filler,
                    {}},
        SameAsAFile{"Windows1252PastTheHoldOnATerminal",
                    filler + "Gr\xF6\xDF"
                             "e\n",
                    {.showsUtf8 = true}},
        SameAsAFile{"Utf8PastTheHoldOnATerminal", filler + "\xC3\xBC\n", {.showsUtf8 = true}},
        // ASCII lines are converted before the decision: apostrophes and angle brackets of
        // the groups after the umlauts come out as in a UTF-8 text.
        SameAsAFile{"AsciiGroupsBeforeUtf8PastTheHold",
                    "it's `a' < b > c\n" + filler +
                        "\xE2\x80\x9E"
                        "ja\xE2\x80\x9C \xC3\xA4'\n",
                    {.groupLimit = 19, .useEntities = true}},
        SameAsAFile{"AsciiGroupsBeforeWindows1252PastTheHold",
                    "it's `a' < b > c\n" + filler + "\x84ja\x93 \xE4'\n",
                    {.groupLimit = 19, .useEntities = false}}),
    [](const testing::TestParamInfo<SameAsAFile>& info) { return std::string(info.param.name); });

std::string expectedHeadings() {
    return std::string(test::converterHeading) + std::string(test::columnHeader);
}

// The report of group 2 (ä) finding one hit at position, then nothing in groups 3 to 7.
std::string aeAt(std::size_t position, std::string_view source) {
    return repeat(miss, 2) + hit(position, source, "ae") + std::string(after) + std::string(after) +
           repeat(miss, 5);
}

// Past the hold, what was held decides when it holds a character of two or more bytes: a
// UTF-8 text, whose later Windows-1252 byte stays as it is, one character.
TEST_F(HeldInput, PastTheHoldACharacterOfTwoBytesHeldMakesAUtf8Text) {
    const std::string text = "\xC3\xA4\n" + filler + "\xE4";
    EXPECT_EQ(
        fromAPipe(text),
        (Conversion{expectedHeadings() + utf8LineReport(1, 1, "\xC3\xA4") + aeAt(1, "\xC3\xA4") +
                        utf8LineReport(2, 40, std::string(40, 'x')) + test::nothingFound() +
                        utf8LineReport(3, 1, "\xE4") + test::nothingFound(),
                    "", test::inTextMode("ae\n" + filler) + "\xE4", ConversionResult::completed}));
    // A file of the same bytes is no UTF-8 text.
    EXPECT_EQ(fromAFile(text).output, test::inTextMode("\xC3\xA4\n" + filler) + "ae");
}

// Past the hold, with nothing but ASCII held, the first character beyond ASCII decides by
// itself: well-formed UTF-8 makes a UTF-8 text, anything else a Windows-1252 text.
TEST_F(HeldInput, PastTheHoldTheFirstCharacterBeyondAsciiDecidesByItself) {
    EXPECT_EQ(fromAPipe(filler + "\xC3\xA4\xE4"),
              (Conversion{expectedHeadings() + utf8LineReport(1, 40, std::string(40, 'x')) +
                              test::nothingFound() + utf8LineReport(2, 2, "\xC3\xA4\xE4") +
                              aeAt(1, "\xC3\xA4"),
                          "", test::inTextMode(filler) + "ae\xE4", ConversionResult::completed}));
    EXPECT_EQ(fromAPipe(filler + "\xE4\xC3\xA4"),
              (Conversion{
                  expectedHeadings() + test::lineReport(1, std::string(40, 'x')) +
                      test::nothingFound() + test::lineReport(2, "\xE4\xC3\xA4") + aeAt(1, "\xE4"),
                  "", test::inTextMode(filler) + "ae\xC3\xA4", ConversionResult::completed}));
    // A character cut off by the end of its line is not well-formed.
    EXPECT_EQ(fromAPipe(filler + "\xC3\n\xC3\xA4").output,
              test::inTextMode(filler + "\xC3\n") + "\xC3\xA4");
}

// In a UTF-8 text told past the hold, each byte outside well-formed characters (a lone
// continuation byte, a Windows-1252 umlaut, the bytes of a surrogate) stays as it is and is
// one character: in the line's length and in the positions of the hits behind it.
TEST_F(HeldInput, ABytePastTheHoldThatIsNoUtf8IsKeptAndCountedAsOneCharacter) {
    const std::string line = "\xC3\xA4\x80x\xE4\xC3\xBC\xED\xA0\x80\xC3\x9F";
    const Conversion converted = fromAPipe(filler + line);
    EXPECT_EQ(converted.report, expectedHeadings() + utf8LineReport(1, 40, std::string(40, 'x')) +
                                    test::nothingFound() + utf8LineReport(2, 9, line) +
                                    repeat(miss, 2) + hit(1, "\xC3\xA4", "ae") +
                                    std::string(after) + std::string(after) + repeat(miss, 3) +
                                    hit(6, "\xC3\xBC", "ue") + std::string(after) +
                                    hit(11, "\xC3\x9F", "sz") + std::string(after));
    EXPECT_EQ(converted.output, test::inTextMode(filler) + "ae\x80x\xE4ue\xED\xA0\x80sz");
    EXPECT_EQ(converted.result, ConversionResult::completed);
    // With entities, and a mark of a decomposed letter right behind a byte that is no UTF-8.
    const Conversion entities = fromAPipe(filler +
                                              "\xC3\xB6\xFF"
                                              "a\xCC\x88",
                                          {.useEntities = true});
    EXPECT_NE(entities.report.find(utf8LineReport(2, 4,
                                                  "\xC3\xB6\xFF"
                                                  "a\xCC\x88")),
              std::string::npos);
    EXPECT_NE(entities.report.find(hit(3, "a\xCC\x88", "&auml;")), std::string::npos);
    EXPECT_NE(entities.report.find(hit(1, "\xC3\xB6", "&ouml;")), std::string::npos);
    EXPECT_EQ(entities.output, test::inTextMode(filler) + "&ouml;\xFF&auml;");
}

// The hold ends at its limit: a byte that cannot be UTF-8 (here ü in Windows-1252) as its
// last byte decides as in a file, the same byte one place further is past the hold.
TEST_F(HeldInput, TheDecisionEndsAtTheExactLimitOfTheHold) {
    const auto withByteAt = [](std::size_t place) {
        return "\xC3\xA4" + std::string(place - 2, 'x') + "\xFC" + "\n";
    };
    EXPECT_EQ(fromAPipe(withByteAt(smallHold - 1)), fromAFile(withByteAt(smallHold - 1)));
    EXPECT_EQ(fromAPipe(withByteAt(smallHold - 1)).output,
              test::inTextMode("\xC3\xA4" + std::string(smallHold - 3, 'x') + "ue\n"));
    EXPECT_EQ(fromAPipe(withByteAt(smallHold)).output,
              test::inTextMode("ae" + std::string(smallHold - 2, 'x') + "\xFC\n"));
}

// A read error while the input is held fails the decision, as it does in a file: nothing is
// converted and no output is made. Past the hold the lines meet it where it comes. Either
// way the conversion is reported as not read to its end.
TEST_F(HeldInput, AReadErrorEndsTheConversionBehindWhatWasRead) {
    const std::string text = std::string(smallHold + 10, 'x') + "\n\xC3\xA4" + filler;
    test::FailingFiles inTheHold{.readable = 20};
    test::FailingFiles inTheFile{.readable = 20};
    const Conversion fromThePipe =
        convertWith(text, test::readLikeAPipe(inTheHold.operations(), smallHold));
    EXPECT_EQ(fromThePipe, convertWith(text, inTheFile.operations()));
    EXPECT_FALSE(fromThePipe.outputMade);
    EXPECT_EQ(fromThePipe.errors, "Die Datei " + input() + " wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(fromThePipe.result, ConversionResult::notOpened);

    test::FailingFiles pastTheHold{.readable = smallHold + 20};
    const Conversion converted =
        convertWith(text, test::readLikeAPipe(pastTheHold.operations(), smallHold));
    EXPECT_EQ(converted.output, test::inTextMode(std::string(smallHold + 10, 'x') + "\n") + "ae" +
                                    std::string(7, 'x'));
    EXPECT_EQ(converted.errors, "Die Datei " + input() + " wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(converted.result, ConversionResult::incomplete);
}

// ---- A read that fails while the encoding is decided -----------------------------------

// Whichever read of the decision fails, from a file or a pipe, the input is reported as not
// read to its end and no output is made: the output there before keeps its bytes. A read
// that fails after the decision fails the conversion as before.
TEST_F(ConvertFile, AReadErrorWhileTheEncodingIsDecidedMakesNoOutput) {
    const std::string text = std::string(70000, 'x') +
                             "\nGr\xC3\xBC\xC3\x9F"
                             "e\n";
    test::writeFile(input(), text);
    struct Reading {
        platform::TextFileOperations operations;
        int decisionReads;  // the two blocks and the end; every read of the pipe
        int allReads;       // the file is read again from its start
    };
    for (const Reading& reading :
         {Reading{{}, 3, 6}, Reading{test::readLikeAPipe({}, 1U << 20U, 7000), 12, 12}}) {
        int reads = 0;
        int failing = 0;
        platform::TextFileOperations operations = reading.operations;
        operations.read = [&reads, &failing, read = reading.operations.read](
                              platform::TextFile& file, char* buffer, std::size_t size) {
            return ++reads == failing ? std::ptrdiff_t{-1} : read(file, buffer, size);
        };
        for (failing = 0; failing <= reading.allReads; ++failing) {
            reads = 0;
            test::writeFile(output(), "vorher");
            test::CapturedConsole console;
            const ConversionResult result =
                convertFile(console.console, ConversionOptions{}, input(), output(), operations);
            const std::string read = "read " + std::to_string(failing) + " of " +
                                     std::to_string(reading.allReads) + " failing";
            if (failing == 0) {
                EXPECT_EQ(reads, reading.allReads);
                EXPECT_EQ(result, ConversionResult::completed) << read;
            } else if (failing <= reading.decisionReads) {
                EXPECT_EQ(result, ConversionResult::notOpened) << read;
                EXPECT_EQ(console.output(), test::converterHeading) << read;
                EXPECT_EQ(console.errors(),
                          "Die Datei " + input() + " wurde NICHT vollstaendig gelesen!")
                    << read;
                EXPECT_EQ(test::readFile(output()), "vorher") << read;
            } else {
                EXPECT_EQ(result, ConversionResult::incomplete) << read;
            }
        }
    }
}

// ---- UTF-16 and UTF-32 without a byte-order mark -----------------------------------------

// A UTF-16 text without a byte-order mark is converted as the same text with a mark is, and
// its output has no mark, as it had none; from a file or a pipe alike.
TEST_F(HeldInput, AUtf16TextWithoutMarkIsConvertedAsOneWithAMark) {
    const std::u16string text = u"Gr\u00FC\u00DFe aus K\u00F6ln\n\u00C4rger\n";
    for (const bool bigEndian : {false, true}) {
        const std::string mark = test::utf16Bytes(u"\uFEFF", bigEndian);
        const std::string unmarked = test::utf16Bytes(text, bigEndian);
        const Conversion fromTheFile = fromAFile(unmarked);
        EXPECT_EQ(fromTheFile.result, ConversionResult::completed);
        EXPECT_EQ(fromTheFile.errors, "");
        EXPECT_EQ(mark + fromTheFile.output, fromAFile(mark + unmarked).output);
        EXPECT_EQ(fromAPipe(unmarked), fromTheFile);
        const std::string oneLine = test::utf16Bytes(u"Gr\u00FC\u00DFe", bigEndian);
        const Conversion line = fromAPipe(oneLine);
        EXPECT_EQ(line.output, test::utf16Bytes(u"Gruesze", bigEndian));
        EXPECT_NE(line.report.find(utf8LineReport(1, 5,
                                                  "Gr\xC3\xBC\xC3\x9F"
                                                  "e")),
                  std::string::npos);
        EXPECT_EQ(fromAFile(oneLine), line);
    }
}

// A UTF-32 text without a mark is refused as one with a mark is; a text of an odd length
// and a Windows-1252 text with a NUL byte keep the decision they had.
TEST_F(HeldInput, OtherTextsWithoutMarkKeepTheirDecision) {
    const std::string utf32 = std::string("G\0\0\0r\0\0\0\xFC\0\0\0\n\0\0\0", 16);
    for (const Conversion& refused : {fromAFile(utf32), fromAPipe(utf32)}) {
        EXPECT_EQ(refused.result, ConversionResult::notOpened);
        EXPECT_EQ(refused.errors,
                  "Die Datei " + input() + " ist ein UTF-32-Text und wurde NICHT umgewandelt!");
        EXPECT_FALSE(refused.outputMade);
    }
    const std::string odd = test::utf16Bytes(u"Gr\u00FC\u00DFe", false) + "x";
    const std::string nul = std::string(
                                "Gr\xFC\0\xDF"
                                "e\n",
                                7) +
                            "mehr\n";
    for (const std::string& text : {odd, nul}) {
        const Conversion converted = fromAFile(text);
        EXPECT_EQ(converted, fromAPipe(text));
        EXPECT_EQ(converted.output, text.size() == odd.size()
                                        ? std::string("G\0r\0ue\0sz\0e\0x", 13)
                                        : test::inTextMode(std::string("Grue\0sze\nmehr\n", 14)));
    }
}

}  // namespace
}  // namespace ryk
