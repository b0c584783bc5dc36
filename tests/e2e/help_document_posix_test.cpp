// The help document launcher with a stand-in opener first in PATH that records what it was
// given: the document's name, never a command line for a shell; and where it cannot show the
// document, stand-in pagers on a terminal, or the line that names it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class HelpDocumentLauncher : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::TemporaryDirectory tools;

    static void writeScript(const fs::path& path, const std::string& body) {
        test::writeFile(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
    }

    void SetUp() override {
        writeScript(tools / "xdg-open",
                    "for word in \"$@\"; do printf '[%s]' \"$word\"; done >> \"" +
                        (tools / "opened").string() + "\"");
        test::writeFile(directory / "UmlMit.TXT", "");  // the conversion follows the help
    }

    std::string runAs(const std::string& argumentZero) {
        test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
        request.argumentZero = argumentZero;
        request.environment =
            std::vector<std::string>{"PATH=" + tools.path().string() + ":/usr/bin:/bin"};
        const test::ProcessResult result = test::runProcess(request);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        return fs::exists(tools / "opened") ? test::readFile(tools / "opened") : "<nothing>";
    }
};

TEST_F(HelpDocumentLauncher, OpensTheTextDocumentWhenThereIsNoPdf) {
    EXPECT_EQ(runAs("/usr/local/bin/ryk"), "[./ryk.TXT]");
}

TEST_F(HelpDocumentLauncher, OpensThePdfWhenItCanBeRead) {
    test::writeFile(directory / "ryk.PDF", "%PDF");
    EXPECT_EQ(runAs("ryk"), "[./ryk.PDF]");
}

TEST_F(HelpDocumentLauncher, ShellCharactersInTheProgramNameRunNothing) {
    EXPECT_EQ(runAs("a;touch HACKED.x"), "[./a;touch HACKED.TXT]");
    fs::remove(tools / "opened");
    EXPECT_EQ(runAs("$(id).x"), "[./$(id).TXT]");
    fs::remove(tools / "opened");
    EXPECT_EQ(runAs("`id`|x&.y"), "[./`id`|x&.TXT]");
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
        EXPECT_EQ(entry.path().filename().string().find("HACKED"), std::string::npos);
    }
}

// Without a desktop there is no opener, or one that fails: a pipe or a file on standard
// output gets the line that names the document, and the run goes on.
TEST_F(HelpDocumentLauncher, AMissingOrFailingOpenerNamesTheDocumentOnStandardError) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing opener" : "no opener");
        test::TemporaryDirectory empty;
        if (failing) {
            writeScript(empty / "xdg-open", "exit 3");
        }
        test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
        request.argumentZero = "ryk";
        request.environment = std::vector<std::string>{"PATH=" + empty.path().string()};
        const test::ProcessResult result = test::runProcess(request);
        EXPECT_EQ(result.err, "Hilfe: " + (directory / "ryk.TXT").string() + "\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.out.find("0. Parameter: "), std::string::npos);
        EXPECT_TRUE(fs::exists(directory / "UmlOhne.TXT"));
    }
}

// The stand-ins found through PATH in a terminal run whose opener fails, and $PAGER.
struct PagerCase {
    std::optional<std::string> pager;  // $PAGER; unset when none
    std::vector<std::string> standIns;
    std::string shown;  // what the pager that showed the document was given
};

void PrintTo(const PagerCase& paged, std::ostream* stream) {
    *stream << "PAGER=" << paged.pager.value_or("(unset)");
    for (const std::string& name : paged.standIns) {
        *stream << ' ' << name;
    }
}

class HelpDocumentPager : public HelpDocumentLauncher,
                          public testing::WithParamInterface<PagerCase> {};

TEST_P(HelpDocumentPager, ShowsTheDocumentInTheTerminalWhenTheOpenerFails) {
    const PagerCase& paged = GetParam();
    test::TemporaryDirectory pagers;
    writeScript(pagers / "xdg-open", "exit 3");
    for (const std::string& name : paged.standIns) {
        writeScript(pagers / name,
                    "printf '[" + name + "]' >> \"" + (pagers / "shown").string() +
                        "\"\nfor word in \"$@\"; do printf '[%s]' \"$word\"; done >> \"" +
                        (pagers / "shown").string() + "\"");
    }
    test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
    request.argumentZero = "ryk";
    request.outputToTerminal = true;
    std::vector<std::string> environment{"PATH=" + pagers.path().string()};
    if (paged.pager) {
        environment.push_back("PAGER=" + *paged.pager);
    }
    request.environment = environment;
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(fs::exists(pagers / "shown") ? test::readFile(pagers / "shown") : "<nothing>",
              paged.shown);
    EXPECT_TRUE(fs::exists(directory / "UmlOhne.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpDocumentPager,
    testing::Values(PagerCase{"seite -R  --x", {"seite", "less"}, "[seite][-R][--x][./ryk.TXT]"},
                    PagerCase{std::nullopt, {"less", "more"}, "[less][./ryk.TXT]"},
                    PagerCase{"", {"less"}, "[less][./ryk.TXT]"},
                    PagerCase{"fehlt", {"less"}, "[less][./ryk.TXT]"},
                    PagerCase{std::nullopt, {"more"}, "[more][./ryk.TXT]"},
                    // Whatever $PAGER holds, no shell reads it.
                    PagerCase{"seite;touch HACKED",
                              {"seite;touch", "less"},
                              "[seite;touch][HACKED][./ryk.TXT]"}));

// A terminal without any pager: the line that names the document.
TEST_F(HelpDocumentLauncher, ATerminalWithoutAPagerGetsTheLineThatNamesTheDocument) {
    test::TemporaryDirectory empty;
    test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
    request.argumentZero = "ryk";
    request.outputToTerminal = true;
    request.environment = std::vector<std::string>{"PATH=" + empty.path().string()};
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_EQ(result.err, "Hilfe: " + (directory / "ryk.TXT").string() + "\n");
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace ryk
