#include "batch/directory_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/console_capture.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class DirectoryRun : public testing::Test {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;

    std::string pattern() const { return test::searchPatternOf(directory.path().string()); }
    void run(const platform::FileOperations& operations = {}) {
        convertDirectory(captured.console, directory.path().string(), 7, false, operations);
    }
};

TEST_F(DirectoryRun, WithoutTextFilesOnlyNamesTheEntries) {
    test::writeFile(directory / "a.dat", "\xC4");
    run();
    const std::string output = captured.output();
    const std::string opening = test::directoryOpened(pattern());
    // The cascade's count line, then the run's opening message on it, then the names.
    EXPECT_NE(output.find(test::cascadeClosing(0) + opening), std::string::npos);
    const std::string runPart = output.substr(output.rfind(opening) + opening.size());
    EXPECT_EQ(test::sortedLines(runPart),
              test::sortedLines(std::vector<std::string>{".", "..", "a.dat", ""}));
    EXPECT_EQ(test::readFile(directory / "a.dat"), "\xC4");
}

TEST_F(DirectoryRun, ADirectoryThatCannotBeEnteredIsNotConverted) {
    test::writeFile(directory / "a.TXT", "\xC4");
    platform::FileOperations operations;
    operations.changeDirectory = [](const std::string&) { return false; };
    run(operations);
    EXPECT_EQ(captured.output(), test::directoryOpened(pattern()) + test::cascadeClosing(0) +
                                     test::directoryOpened(pattern()));
    EXPECT_EQ(test::readFile(directory / "a.TXT"), "\xC4");
    EXPECT_FALSE(fs::exists(directory / "a.BAK"));
}

TEST_F(DirectoryRun, AFailedBackupLeavesTheTextAndTheRunGoesOn) {
    test::writeFile(directory / "a.TXT", "\xC4");
    test::writeFile(directory / "b.TXT", "\xC4");
    platform::FileOperations operations;
    int renames = 0;
    operations.rename = [&renames](const std::string& from, const std::string& to) {
        return ++renames != 1 && platform::renameWithoutReplacing(from, to);
    };
    run(operations);
    EXPECT_NE(
        captured.output().find(" vom Typ .TXT in *.BAK umbenennen.\n"
                               "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n"),
        std::string::npos);
    const bool aFirst = fs::exists(directory / "b.BAK");
    const std::string kept = aFirst ? "a" : "b";
    const std::string done = aFirst ? "b" : "a";
    EXPECT_EQ(test::readFile(directory / (kept + ".TXT")), "\xC4");
    EXPECT_FALSE(fs::exists(directory / (kept + ".BAK")));
    EXPECT_EQ(test::readFile(directory / (done + ".BAK")), "\xC4");
    EXPECT_EQ(test::readFile(directory / (done + ".TXT")), test::inTextMode("AE"));
}

TEST_F(DirectoryRun, ARelativeTargetIsResolvedOnceAgainstTheStartingDirectory) {
    fs::create_directory(directory / "Texte");
    test::writeFile(directory / "Texte" / "t.TXT", "\xFC");
    fs::current_path(directory.path());
    convertDirectory(captured.console, "Texte", 7, true);
    EXPECT_EQ(test::readFile(directory / "Texte" / "t.TXT"), "&uuml;");
    EXPECT_EQ(test::readFile(directory / "Texte" / "t.BAK"), "\xFC");
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory / "Texte"));
}

}  // namespace
}  // namespace ryk
