// The causes of failures end to end, natively and under Wine: with a long option every
// message that a file could not be opened, renamed or deleted is followed by the line of its
// cause, naming the input or the output of single-file mode; without one, the failures read
// as they always have.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/failure_report.h"
#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class FailureCauses : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    void SetUp() override {
        test::writeFile(directory / "UmlMit.TXT", "\xE4");
        test::writeFile(directory / "brief.txt", "\xE4");
        fs::create_directory(directory / "ordner");
    }
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
};

// The path as the arguments give it, with the system's separator.
std::string path(const char* folder, const char* name) {
    return std::string(folder) + platform::pathSeparator() + name;
}

struct CauseCase {
    std::vector<std::string> arguments;
    std::string message;  // the file's message
    std::string cause;    // the line that follows it
};

void PrintTo(const CauseCase& cause, std::ostream* stream) {
    for (const std::string& argument : cause.arguments) {
        *stream << '[' << argument << ']';
    }
}

class SingleFileCauses : public FailureCauses, public testing::WithParamInterface<CauseCase> {};

// A run that is not quiet leaves the message's line open on standard error, as it always has:
// the cause ends it; a quiet run's message is a line of its own already.
TEST_P(SingleFileCauses, FollowTheMessageOnALineOfTheirOwn) {
    const CauseCase& cause = GetParam();
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "quiet" : "with the report");
        std::vector<std::string> arguments = cause.arguments;
        if (quiet) {
            arguments.emplace_back("--leise");
        }
        const test::ProcessResult result = run(arguments);
        EXPECT_EQ(result.err, test::inTextMode(cause.message + "\n" + cause.cause + "\n"));
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), "\xE4");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingleFileCauses,
    testing::Values(CauseCase{{"--eingabe=fehlt.txt"},
                              test::notOpened("fehlt.txt"),
                              "  Grund (Eingabe): Datei oder Verzeichnis nicht gefunden"},
                    CauseCase{{"--eingabe=" + path("nichtda", "brief.txt")},
                              test::notOpened(path("nichtda", "brief.txt")),
                              "  Grund (Eingabe): Pfad nicht gefunden"},
                    CauseCase{{"--ausgabe=" + path("nichtda", "x.txt")},
                              test::notOpened(path("nichtda", "x.txt")),
                              "  Grund (Ausgabe): Pfad nicht gefunden"},
                    CauseCase{{"--input=brief.txt", "--output=ordner"},
                              test::notOpened("ordner"),
                              "  Grund (Ausgabe): ist ein Verzeichnis"},
                    CauseCase{{"--eingabe=ordner"},
                              test::notOpened("ordner"),
                              "  Grund (Eingabe): ist ein Verzeichnis"}));

// The name of every file of single-file mode, a missing input and an output that is a
// folder, a directory run that meets a folder and a backup in the way: the same bytes as
// ever, no cause on any of them.
TEST_F(FailureCauses, RunsWithoutALongOptionTellNoCause) {
    fs::remove(directory / "UmlMit.TXT");
    const test::ProcessResult missing = run({"/e"});
    EXPECT_EQ(missing.err, test::notOpened("UmlMit.TXT"));
    EXPECT_EQ(missing.status, 0);
    test::writeFile(directory / "UmlMit.TXT", "\xE4");
    fs::create_directory(directory / "UmlOhne.TXT");
    const test::ProcessResult folder = run({"/a"});
    EXPECT_EQ(folder.err, test::notOpened("UmlOhne.TXT"));
    EXPECT_EQ(folder.status, 0);
    fs::create_directory(directory / "ordner" / "x.TMP");
    test::writeFile(directory / "ordner" / "x.BAK", "alt");
    test::writeFile(directory / "ordner" / "x.TXT", "\xE4");
    const std::string target = platform::absolutePath((directory / "ordner").string());
    const test::ProcessResult cascade = run({"/d:" + target});
    EXPECT_EQ(cascade.err, "");
    EXPECT_EQ(cascade.status, 0);
    for (const char* failure :
         {"  Datei nicht loeschbar!\n", "  Datei konnte nicht umbenannt werden!!\n",
          "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n"}) {
        EXPECT_NE(cascade.out.find(test::inTextMode(failure)), std::string::npos) << failure;
    }
    EXPECT_EQ(cascade.out.find("Grund"), std::string::npos);
}

// A .TMP that is a folder cannot be deleted, so the .BAK cannot take its name and the text
// cannot take the .BAK's: each failure with its cause, in the system's words for a name that
// is taken.
TEST_F(FailureCauses, DirectoryModeTellsTheCauseOfEveryFailure) {
    fs::create_directory(directory / "ordner" / "x.TMP");
    test::writeFile(directory / "ordner" / "x.BAK", "alt");
    test::writeFile(directory / "ordner" / "x.TXT", "\xE4");
    const std::string target = platform::absolutePath((directory / "ordner").string());
    const test::ProcessResult result = run({"--leise", "/d:" + target});
    platform::recordFailure(platform::FailureCause::nameTaken);
    const std::string taken = causeLine(platform::lastFailure(), FileRole::none);
    EXPECT_NE(taken, "  Grund: ");
    EXPECT_EQ(
        result.err,
        test::inTextMode("  Datei nicht loeschbar!\n  Grund: ist ein Verzeichnis\n"
                         "  Datei konnte nicht umbenannt werden!!\n" +
                         taken + "\n  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n" +
                         taken + "\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::readFile(directory / "ordner" / "x.TXT"), "\xE4");
}

}  // namespace
}  // namespace ryk
