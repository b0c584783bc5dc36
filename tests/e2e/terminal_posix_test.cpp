// The report on an interactive terminal: where the locale shows UTF-8, a Windows-1252 text's
// report shows its characters in UTF-8; the control characters of a text's lines and of
// names are shown in caret notation; everything else reaches the terminal as it reaches a
// pipe, but for the line end after the last line, and the rewritten file is the same either
// way.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/process.h"
#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

struct TerminalCase {
    const char* name;
    const char* locale;  // of LC_ALL
    std::string text;    // what UmlMit.TXT holds
    // What the terminal shows in place of bytes of the report as a pipe receives them.
    std::vector<std::pair<std::string, std::string>> shownAs;
};

void PrintTo(const TerminalCase& terminalCase, std::ostream* stream) {
    *stream << terminalCase.name;
}

std::string replacedEverywhere(std::string text,
                               const std::vector<std::pair<std::string, std::string>>& shownAs) {
    for (const auto& [bytes, shown] : shownAs) {
        for (std::size_t at = text.find(bytes); at != std::string::npos;
             at = text.find(bytes, at + shown.size())) {
            text.replace(at, bytes.size(), shown);
        }
    }
    return text;
}

class TerminalReport : public testing::TestWithParam<TerminalCase> {
protected:
    test::TemporaryDirectory directory;

    test::ProcessResult run(bool toTerminal) {
        test::ProcessRequest request{test::programUnderTest(), {}, directory.path()};
        request.environment = std::vector<std::string>{std::string("LC_ALL=") + GetParam().locale};
        request.outputToTerminal = toTerminal;
        return test::runProcess(request);
    }
};

TEST_P(TerminalReport, ShowsWhatThePipeReceivesInTheTerminalsCharacters) {
    const TerminalCase& terminalCase = GetParam();
    test::writeFile(directory / "UmlMit.TXT", terminalCase.text);
    const test::ProcessResult piped = run(false);
    const std::string writtenForThePipe = test::readFile(directory / "UmlOhne.TXT");
    const test::ProcessResult shown = run(true);
    for (const auto& [bytes, inTerminal] : terminalCase.shownAs) {
        EXPECT_NE(piped.out.find(bytes), std::string::npos) << "the pipe gets the bytes";
    }
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err, piped.err);
    // On the terminal the last line is ended, so that the shell's prompt gets a line of its own.
    EXPECT_EQ(shown.out, replacedEverywhere(piped.out, terminalCase.shownAs) + "\n");
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), writtenForThePipe);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalReport,
    testing::Values(
        // The umlauts, the euro sign and 81, which Windows-1252 leaves undefined.
        TerminalCase{"Windows1252OnAUtf8Terminal",
                     "C.UTF-8",
                     "Gr\xFC\xDF"
                     "e f\xFCr 5 \x80 \x81\n",
                     {{"\xFC", "\xC3\xBC"},
                      {"\xDF", "\xC3\x9F"},
                      {"\x80", "\xE2\x82\xAC"},
                      {"\x81", "\xEF\xBF\xBD"}}},
        TerminalCase{"Windows1252OnAnotherTerminal",
                     "C",
                     "Gr\xFC\xDF"
                     "e\n",
                     {}},
        TerminalCase{"Utf8OnAUtf8Terminal",
                     "C.UTF-8",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e\n",
                     {}},
        // A title, a bell, a backspace, a carriage return and DEL; 9B is a character of
        // Windows-1252, no control.
        TerminalCase{"ControlsOfAWindows1252Line",
                     "C.UTF-8",
                     "Gr\xFC\xDF"
                     "e\x1B]0;T\x07\b\rx\x7F\x9B\n",
                     {{"e\x1B]0;T\x07\b\rx\x7F", "e^[]0;T^G^H^Mx^?"},
                      {"\xFC", "\xC3\xBC"},
                      {"\xDF", "\xC3\x9F"},
                      {"\x9B", "\xE2\x80\xBA"}}},
        TerminalCase{"ControlsOfAWindows1252LineOnAnotherTerminal",
                     "C",
                     "\x1B[2J\tGr\xFC\xDF"
                     "e\n",
                     {{"\x1B[2J", "^[[2J"}}},
        // C1 controls too: U+009B (CSI) and U+0085 (next line).
        TerminalCase{"ControlsOfAUtf8Line",
                     "C.UTF-8",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e\x1B[31m\xC2\x9B"
                     "31m\xC2\x85\b\rx\n",
                     {{"e\x1B[31m\xC2\x9B"
                       "31m\xC2\x85\b\rx",
                       "e^[[31mM-^[31mM-^E^H^Mx"}}},
        TerminalCase{"ControlsOfAUtf16Line",
                     "C.UTF-8",
                     std::string("\xFF\xFEG\0r\0\xFC\0\x1B\0[\0\x9B\0\x07\0\n\0", 18),
                     {{"\xC3\xBC\x1B[\xC2\x9B\x07", "\xC3\xBC^[[M-^[^G"}}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

// A name holding terminal commands: the clipboard (OSC 52), the window title (OSC 0),
// backspaces that would overwrite what stands before it and a line feed that would split the
// report's line.
const std::string commandingName =
    "a\x1B]52;c;aGk=\x07\x1B]0;T\x07\b\b\n"
    "b";
const std::string commandingNameShown = "a^[]52;c;aGk=^G^[]0;T^G^H^H^Jb";

class TerminalNames : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    test::ProcessResult run(const std::vector<std::string>& arguments, bool toTerminal) {
        test::ProcessRequest request{test::programUnderTest(), arguments, directory.path(), true};
        request.environment = std::vector<std::string>{"LC_ALL=C.UTF-8"};
        request.outputToTerminal = toTerminal;
        return test::runProcess(request);
    }
};

// Every name, the folder's in the switch's message and the listing's pattern, the entries' in
// the listing, the steps and the converter's report alike.
TEST_F(TerminalNames, ShowTheirControlCharactersInCaretNotationInDirectoryMode) {
    const std::string folderName = "texte\x1B]0;T\x07";
    const std::filesystem::path folder = directory / folderName;
    const auto runOnFreshFolder = [&](bool toTerminal) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        test::writeFile(folder / (commandingName + ".TXT"),
                        "Gr\xFC\xDF"
                        "e\n");
        return run({"/d:" + folder.string()}, toTerminal);
    };
    const test::ProcessResult piped = runOnFreshFolder(false);
    const test::ProcessResult shown = runOnFreshFolder(true);
    ASSERT_NE(piped.out.find(commandingName + ".TXT"), std::string::npos);
    EXPECT_EQ(shown.status, 0);
    ASSERT_NE(piped.out.find("Es lautet: " + folder.string()), std::string::npos);
    EXPECT_EQ(shown.out, replacedEverywhere(piped.out, {{commandingName, commandingNameShown},
                                                        {folderName, "texte^[]0;T^G"},
                                                        {"\xFC", "\xC3\xBC"},
                                                        {"\xDF", "\xC3\x9F"}}) +
                             "\n");
    EXPECT_EQ(test::readFile(folder / (commandingName + ".TXT")), "Gruesze\n");
}

// On standard error too, in a message naming a file that cannot be opened and its cause, and
// in a usage error; and an unknown switch's letter. Only a conversion's report gets the line
// end of a terminal after it.
TEST_F(TerminalNames, ShowTheirControlCharactersInCaretNotationInMessagesAndSwitches) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
        std::string endOnTerminal;
    };
    const std::vector<Case> cases{
        {{"--eingabe=" + commandingName},
         "Die Datei " + commandingName +
             " wurde NICHT erfolgreich geoeffnet!\n  Grund (Eingabe): Datei oder Verzeichnis "
             "nicht gefunden\n",
         "\n"},
        {{"/\x07x"}, "5. /\x07 = Unbekannter Parameter im Aufruf!", "\n"},
        {{"--leise", "/\x07x"}, "Unbekannte Option /\x07x!\n", ""}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.message);
        const test::ProcessResult piped = run(each.arguments, false);
        const test::ProcessResult shown = run(each.arguments, true);
        ASSERT_NE(piped.out.find(each.message), std::string::npos);
        EXPECT_EQ(shown.status, piped.status);
        EXPECT_EQ(shown.out, replacedEverywhere(piped.out, {{commandingName, commandingNameShown},
                                                            {"/\x07", "/^G"}}) +
                                 each.endOnTerminal);
    }
}

}  // namespace
}  // namespace ryk
