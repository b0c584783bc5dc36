// The help document launcher with a stand-in opener first in PATH that records what it was
// given: the document's name, never a command line for a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class HelpDocumentLauncher : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::TemporaryDirectory tools;

    void SetUp() override {
        const fs::path opener = tools / "xdg-open";
        test::writeFile(opener,
                        "#!/bin/sh\nfor word in \"$@\"; do printf '[%s]' \"$word\"; done >> \"" +
                            (tools / "opened").string() + "\"\n");
        ::chmod(opener.c_str(), 0755);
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

TEST_F(HelpDocumentLauncher, AMissingOpenerIsNotReported) {
    test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
    request.environment = std::vector<std::string>{"PATH=" + directory.path().string()};
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("0. Parameter: "), std::string::npos);
}

}  // namespace
}  // namespace ryk
