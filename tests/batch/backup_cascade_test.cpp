/*
 * Tests the backup cascade on real files in a temporary directory. Each case writes files, runs
 * cascadeBackups with the console captured, and checks both the printed messages and what is left
 * on disk. A FileOperations value can replace entering the folder or renaming an entry with a
 * lambda to force failures; otherwise the file system really changes. A parameterised suite covers
 * what a stopped run leaves behind: ".ryk-neu" temporary files and ".ryk-alt" markers that name a
 * text whose backup must get its name back.
 */
#include "batch/backup_cascade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/console_capture.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class Cascade : public testing::Test {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;

    std::string pattern() const { return test::searchPatternOf(directory.path().string()); }
    void file(const std::string& name, const std::string& text) {
        test::writeFile(directory / name, text);
    }
    // Opens the folder anew for each call and returns only the count of shifted backups. The
    // default FileOperations makes the real changes on disk, as the checks on file contents show.
    int cascade(const platform::FileOperations& operations = {}) {
        const platform::FolderHandle folder = platform::openFolder(directory.path().string());
        EXPECT_TRUE(folder);
        return cascadeBackups(captured.console, folder.get(), operations).shifted;
    }
    // Every name is listed once per stage; a deleted .TMP only in the first.
    std::vector<std::string> expectedLines(const std::vector<std::string>& bothStages,
                                           const std::vector<std::string>& firstStageOnly,
                                           const std::vector<std::string>& announcements) {
        // The header and the closing each appear once. renamedCount must be set before the call,
        // so that the closing matches the count the cascade reports.
        std::vector<std::string> lines{"Verzeichnis " + pattern() +
                                           " existiert, wird aufgesucht und Inhalt kann gelesen "
                                           "werden!",
                                       test::cascadeClosing(static_cast<int>(renamedCount))};
        // The listing shows "." and ".." in both stages, so each of them is expected twice.
        for (const std::string& name : {std::string("."), std::string("..")}) {
            lines.push_back(name);
            lines.push_back(name);
        }
        for (const std::string& name : bothStages) {
            lines.push_back(name);
            lines.push_back(name);
        }
        lines.insert(lines.end(), firstStageOnly.begin(), firstStageOnly.end());
        lines.insert(lines.end(), announcements.begin(), announcements.end());
        // Both sides are sorted, so this compares only which lines appear and how often; the order
        // of lines is checked separately with find.
        return test::sortedLines(lines);
    }
    std::size_t renamedCount = 0;
};

TEST_F(Cascade, DeletesOldBackupsAndShiftsTheNewerOnes) {
    file("a.TMP", "alt");
    file("a.BAK", "neuer");
    file("b.bak", "b");
    file("a.TXT", "text");
    // Two files end in .BAK (case ignored), so the closing should report 2.
    renamedCount = 2;
    EXPECT_EQ(cascade(), 2);
    const std::string output = captured.output();
    EXPECT_EQ(test::sortedLines(output),
              expectedLines({"a.BAK", "b.bak", "a.TXT"}, {"a.TMP"},
                            {"- Datei a.TMP vom Typ .TMP loeschen.",
                             "- Datei a.BAK vom Typ *.BAK in *.TMP umbenennen.",
                             "- Datei b.bak vom Typ *.BAK in *.TMP umbenennen."}));
    // Each deletion or rename message follows directly after the entry's name in the listing.
    EXPECT_NE(output.find("\na.TMP\n- Datei a.TMP vom Typ .TMP loeschen.\n"), std::string::npos);
    EXPECT_NE(output.find("\nb.bak\n- Datei b.bak vom Typ *.BAK in *.TMP umbenennen.\n"),
              std::string::npos);
    // The closing message is the last thing written.
    EXPECT_EQ(output.substr(output.size() - test::cascadeClosing(2).size() - 1),
              "\n" + test::cascadeClosing(2));
    EXPECT_EQ(test::readFile(directory / "a.TMP"), "neuer");
    EXPECT_EQ(test::readFile(directory / "b.TMP"), "b");
    EXPECT_EQ(test::readFile(directory / "a.TXT"), "text");
    EXPECT_FALSE(fs::exists(directory / "a.BAK"));
    EXPECT_FALSE(fs::exists(directory / "b.bak"));
    // The cascade leaves the current directory inside the folder; the guard restores it after the
    // test.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory.path()));
}

// The last four characters are replaced by ".TMP" in capitals, whatever their case: "C.Bak"
// becomes "C.TMP" and "a.b.BAK" keeps "a.b".
TEST_F(Cascade, IgnoresLetterCaseAndKeepsAllButTheLastFourCharacters) {
    file("x.tmp", "1");
    file("Y.Tmp", "2");
    file("C.Bak", "3");
    file("a.b.BAK", "4");
    EXPECT_EQ(cascade(), 2);
    EXPECT_FALSE(fs::exists(directory / "x.tmp"));
    EXPECT_FALSE(fs::exists(directory / "Y.Tmp"));
    EXPECT_EQ(test::readFile(directory / "C.TMP"), "3");
    EXPECT_EQ(test::readFile(directory / "a.b.TMP"), "4");
}

// A name of four characters or fewer has nothing in front of its ending, so it is only listed,
// neither deleted nor renamed.
TEST_F(Cascade, OnlyNamesShortNames) {
    file(".TMP", "1");
    file(".BAK", "2");
    file("TMP", "3");
    EXPECT_EQ(cascade(), 0);
    EXPECT_EQ(test::sortedLines(captured.output()), expectedLines({".TMP", ".BAK", "TMP"}, {}, {}));
    EXPECT_EQ(test::readFile(directory / ".TMP"), "1");
    EXPECT_EQ(test::readFile(directory / ".BAK"), "2");
}

// Three .TMP files are deleted, yet the shifted count stays 0.
TEST_F(Cascade, DeletionsAreNotCounted) {
    file("a.TMP", "1");
    file("b.TMP", "2");
    file("c.TMP", "3");
    EXPECT_EQ(cascade(), 0);
    EXPECT_TRUE(fs::is_empty(directory.path()));
}

// x.TMP cannot go, so x.BAK keeps its name.
void expectRotationOfXBlocked(const std::string& output) {
    // The rename of x.BAK is still announced, then reported as failed, because its target name is
    // taken.
    EXPECT_NE(
        output.find("\nx.TMP\n- Datei x.TMP vom Typ .TMP loeschen.\n  Datei nicht loeschbar!\n"),
        std::string::npos);
    EXPECT_NE(output.find("\nx.BAK\n- Datei x.BAK vom Typ *.BAK in *.TMP umbenennen.\n"
                          "  Datei konnte nicht umbenannt werden!!\n"),
              std::string::npos);
}

TEST_F(Cascade, ABackupThatCannotBeDeletedBlocksTheNewerOne) {
    // A non-empty directory named x.TMP cannot be deleted.
    fs::create_directory(directory / "x.TMP");
    file("x.TMP/inhalt", "bleibt");
    file("x.BAK", "auch");
    EXPECT_EQ(cascade(), 0);
    expectRotationOfXBlocked(captured.output());
    EXPECT_EQ(test::readFile(directory / "x.TMP/inhalt"), "bleibt");
    EXPECT_EQ(test::readFile(directory / "x.BAK"), "auch");
}

TEST_F(Cascade, AnEmptySubdirectoryIsNeverDeleted) {
    fs::create_directory(directory / "leer.TMP");
    cascade();
    EXPECT_NE(captured.output().find("  Datei nicht loeschbar!\n"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(directory / "leer.TMP"));
}

// Without a folder there is no header line and no listing, only the closing with 0, and the
// current directory is not changed.
TEST_F(Cascade, WithoutAFolderOnlyTheClosingMessageIsWritten) {
    const fs::path before = fs::current_path();
    EXPECT_EQ(cascadeBackups(captured.console, nullptr).shifted, 0);
    EXPECT_EQ(captured.output(), test::cascadeClosing(0));
    EXPECT_EQ(fs::current_path(), before);
}

// Write protection means the same on every system: the read-only attribute on Windows, a
// mode that lets nobody write on POSIX.
TEST_F(Cascade, AWriteProtectedBackupIsNotDeletedAndBlocksTheNewerOne) {
    file("x.TMP", "alt");
    file("x.BAK", "neuer");
    // Takes write permission away from everyone, so that owner rights alone do not make the file
    // deletable.
    fs::permissions(directory / "x.TMP",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(cascade(), 0);
    expectRotationOfXBlocked(captured.output());
    EXPECT_EQ(test::readFile(directory / "x.TMP"), "alt");
    EXPECT_EQ(test::readFile(directory / "x.BAK"), "neuer");
    // Gives the owner write access back, so the file can be removed together with the temporary
    // directory.
    fs::permissions(directory / "x.TMP", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Cascade, ADirectoryThatCannotBeEnteredIsLeftAlone) {
    file("a.TMP", "1");
    file("a.BAK", "2");
    platform::FileOperations operations;
    // Entering fails after the header is printed, so nothing is listed and the closing reports 0.
    operations.enter = [](const platform::Folder&) { return false; };
    EXPECT_EQ(cascade(operations), 0);
    EXPECT_EQ(captured.output(), test::directoryOpened(pattern()) + test::cascadeClosing(0));
    EXPECT_EQ(test::readFile(directory / "a.TMP"), "1");
    EXPECT_EQ(test::readFile(directory / "a.BAK"), "2");
}

TEST_F(Cascade, AFailedRenameIsReportedAndTheCascadeGoesOn) {
    file("a.BAK", "1");
    file("b.BAK", "2");
    platform::FileOperations operations;
    int renames = 0;
    // Refuses only the first rename. Which .BAK file that is depends on the listing order, so the
    // checks below count files instead of naming them.
    operations.rename = [&renames](const platform::Folder& folder, const std::string& from,
                                   const std::string& to) {
        return ++renames != 1 && platform::renameEntry(folder, from, to);
    };
    EXPECT_EQ(cascade(operations), 1);
    const std::string output = captured.output();
    EXPECT_NE(output.find("umbenennen.\n  Datei konnte nicht umbenannt werden!!\n"),
              std::string::npos);
    EXPECT_EQ(fs::exists(directory / "a.BAK") + fs::exists(directory / "b.BAK"), 1);
    EXPECT_EQ(fs::exists(directory / "a.TMP") + fs::exists(directory / "b.TMP"), 1);
}

// The cascade is complete when every step it took succeeded, and only then.
TEST_F(Cascade, TellsWhetherEveryStepSucceeded) {
    file("a.TMP", "1");
    file("a.BAK", "2");
    // One open folder serves four runs, each seeing what the previous one left. The first deletes
    // a.TMP and shifts a.BAK. The second deletes that new a.TMP but cannot rename b.BAK. The third
    // shifts b.BAK but cannot delete the c.TMP directory.
    const platform::FolderHandle folder = platform::openFolder(directory.path().string());
    ASSERT_TRUE(folder);
    EXPECT_TRUE(cascadeBackups(captured.console, folder.get()).complete);
    file("b.BAK", "3");
    platform::FileOperations operations;
    operations.rename = [](const platform::Folder&, const std::string&, const std::string&) {
        return false;
    };
    EXPECT_FALSE(cascadeBackups(captured.console, folder.get(), operations).complete);
    fs::create_directory(directory / "c.TMP");
    EXPECT_FALSE(cascadeBackups(captured.console, folder.get()).complete);
    EXPECT_FALSE(cascadeBackups(captured.console, nullptr).complete);
}

// What a stopped run left, and what the next cascade makes of it.
struct LeftoverCase {
    std::string name;
    // before holds the files to create with their contents; after holds the exact set of files
    // that must remain, with their contents.
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    std::vector<std::string> announcements;  // each after the entry's name in the first stage
};

// Lets GoogleTest name a failing case by its label instead of dumping its bytes.
void PrintTo(const LeftoverCase& leftover, std::ostream* stream) { *stream << leftover.name; }

class Leftovers : public Cascade, public testing::WithParamInterface<LeftoverCase> {};

TEST_P(Leftovers, ArePutRightWithAMessageForEachStep) {
    for (const auto& [name, text] : GetParam().before) {
        file(name, text);
    }
    cascade();
    const std::string output = captured.output();
    for (const std::string& announcement : GetParam().announcements) {
        EXPECT_NE(output.find(announcement), std::string::npos) << announcement;
    }
    // Collects every entry, so any file missing from the expected map must have been removed.
    std::map<std::string, std::string> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
        after[entry.path().filename().string()] = test::readFile(entry.path());
    }
    EXPECT_EQ(after, GetParam().after);
}

// Shared tail of the message for each leftover that is deleted.
const std::string leftoverDeleted = " aus einem abgebrochenen Lauf loeschen.\n";

// ".3.ryk-neu" is deleted, while ".x.ryk-neu" (a letter in place of the digit), "notiz.ryk-neu"
// and ".ryk-alt" are left alone. A marker whose text "brief.TXT\n" is missing from disk makes
// brief.BAK take that name back before it can be shifted. If brief.TXT exists, or the marker lacks
// its final newline, only the marker goes and brief.BAK is shifted to brief.TMP. A name of the
// form path + "." + number + ".ryk-neu" that openForWritingWhole builds also brings brief.BAK back
// to brief.TXT.
INSTANTIATE_TEST_SUITE_P(
    Cases, Leftovers,
    testing::Values(
        LeftoverCase{"temporary file",
                     {{".3.ryk-neu", "halb"}, {"a.TXT", "Text"}},
                     {{"a.TXT", "Text"}},
                     {"\n.3.ryk-neu\n- Datei .3.ryk-neu" + leftoverDeleted}},
        LeftoverCase{"names that only look alike",
                     {{"notiz.ryk-neu", "1"}, {".x.ryk-neu", "2"}, {".ryk-alt", "3"}},
                     {{"notiz.ryk-neu", "1"}, {".x.ryk-neu", "2"}, {".ryk-alt", "3"}},
                     {}},
        LeftoverCase{"marker of a text that is under its backup's name only",
                     {{".4.ryk-alt", "brief.TXT\n"}, {".5.ryk-neu", "halb"}, {"brief.BAK", "B"}},
                     {{"brief.TXT", "B"}},
                     {"\n.4.ryk-alt\n- Datei brief.BAK wieder in brief.TXT umbenennen.\n"
                      "- Datei .4.ryk-alt" +
                          leftoverDeleted,
                      "- Datei .5.ryk-neu" + leftoverDeleted}},
        LeftoverCase{"marker of a text that has its name",
                     {{".4.ryk-alt", "brief.TXT\n"}, {"brief.TXT", "T"}, {"brief.BAK", "B"}},
                     {{"brief.TXT", "T"}, {"brief.TMP", "B"}},
                     {"\n.4.ryk-alt\n- Datei .4.ryk-alt" + leftoverDeleted}},
        LeftoverCase{"marker cut short",
                     {{".4.ryk-alt", "brief.TX"}, {"brief.BAK", "B"}},
                     {{"brief.TMP", "B"}},
                     {"\n.4.ryk-alt\n- Datei .4.ryk-alt" + leftoverDeleted}},
        LeftoverCase{"temporary file of an earlier version",
                     {{"brief.TXT.4711.ryk-neu", "halb"}, {"brief.BAK", "B"}},
                     {{"brief.TXT", "B"}},
                     {"\nbrief.TXT.4711.ryk-neu\n- Datei brief.BAK wieder in brief.TXT "
                      "umbenennen.\n- Datei brief.TXT.4711.ryk-neu" +
                      leftoverDeleted}}));

// Every rename is refused, so brief.BAK neither gets its name back nor is shifted, and the marker
// is kept so that a later run can try again.
TEST_F(Cascade, AMarkerWhoseTextCannotGetItsNameBackStaysForTheNextRun) {
    file(".4.ryk-alt", "brief.TXT\n");
    file("brief.BAK", "B");
    platform::FileOperations operations;
    operations.rename = [](const platform::Folder&, const std::string&, const std::string&) {
        return false;
    };
    cascade(operations);
    EXPECT_NE(captured.output().find("- Datei brief.BAK wieder in brief.TXT umbenennen.\n"
                                     "  Datei konnte nicht umbenannt werden!!\n"),
              std::string::npos);
    EXPECT_EQ(test::readFile(directory / "brief.BAK"), "B");
    EXPECT_EQ(test::readFile(directory / ".4.ryk-alt"), "brief.TXT\n");
}

}  // namespace
}  // namespace ryk
