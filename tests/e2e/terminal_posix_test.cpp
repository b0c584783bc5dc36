// The report on an interactive terminal: where the locale shows UTF-8, a Windows-1252 text's
// report shows its characters in UTF-8; everything else reaches the terminal as it reaches
// a pipe, but for the line end after the last line, and the rewritten file is the same
// either way.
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
                     {}}),
    [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ryk
