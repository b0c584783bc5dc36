/*
 * Exercises convertDirectory on a fresh temporary folder and checks three results of each run: the
 * console output, the boolean it returns and the files it leaves behind. The DirectoryRun fixture
 * holds the folder, a captured console and a current-directory guard, and run() calls
 * convertDirectory with default ConversionOptions and a platform::FileOperations value. Tests make
 * single steps fail by assigning lambdas to members of that value (enter, link, replaceable,
 * rename, replace, textFiles.read); each lambda either refuses or hands the call on to the real
 * platform function. filesIn turns the folder into a name-to-content map, so a whole result is
 * compared at once whatever the listing order.
 */
#include "batch/directory_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/console_capture.h"
#include "support/conversion_options.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class DirectoryRun : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the guard goes after the temporary directory; the
    // last test makes a subfolder of that directory the current one.
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;

    // Tests drop its last character to get the folder prefix that error messages put before an
    // entry name.
    std::string pattern() const { return test::searchPatternOf(directory.path().string()); }
    // Each test replaces only the steps it needs to fail; the boolean tells whether the run
    // converted every text, as the quiet-run test checks.
    bool run(const platform::FileOperations& operations = {}) {
        return convertDirectory(captured.console, directory.path().string(), ConversionOptions{},
                                operations);
    }
};

// a.dat is no .TXT file, so the run only lists the folder's entries and leaves the file's byte as
// it was.
TEST_F(DirectoryRun, WithoutTextFilesOnlyNamesTheEntries) {
    test::writeFile(directory / "a.dat", "\xC4");
    run();
    const std::string output = captured.output();
    const std::string opening = test::directoryOpened(pattern());
    // The cascade's count line, then the run's opening message on it, then the names.
    EXPECT_NE(output.find(test::cascadeClosing(0) + opening), std::string::npos);
    // rfind takes the last opening message, since the same message can also come earlier in the
    // output, as the next test shows.
    const std::string runPart = output.substr(output.rfind(opening) + opening.size());
    // Sorted, because the order in which a folder yields its entries is not fixed.
    EXPECT_EQ(test::sortedLines(runPart),
              test::sortedLines(std::vector<std::string>{".", "..", "a.dat", ""}));
    EXPECT_EQ(test::readFile(directory / "a.dat"), "\xC4");
}

TEST_F(DirectoryRun, ADirectoryThatCannotBeEnteredIsNotConverted) {
    test::writeFile(directory / "a.TXT", "\xC4");
    platform::FileOperations operations;
    // Refusing to enter the folder ends the run after the opening, count and opening lines, with
    // nothing converted and no .BAK created.
    operations.enter = [](const platform::Folder&) { return false; };
    run(operations);
    EXPECT_EQ(captured.output(), test::directoryOpened(pattern()) + test::cascadeClosing(0) +
                                     test::directoryOpened(pattern()));
    EXPECT_EQ(test::readFile(directory / "a.TXT"), "\xC4");
    EXPECT_FALSE(fs::exists(directory / "a.BAK"));
}

// What a run leaves in the folder, by name; every file of its own is gone.
std::map<std::string, std::string> filesIn(const fs::path& directory) {
    // A std::map keeps names sorted, so two results compare equal whatever order the iterator
    // returned them in.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

// The line that follows each failure for a text the run left unchanged; tests look for it right
// behind the step's own message.
const std::string keptUnchanged = "  DAT-Datei bleibt unveraendert!\n";

TEST_F(DirectoryRun, TheBackupIsNoSecondNameOfTheRewrittenText) {
    test::writeFile(directory / "a.TXT", "\xC4");
    run();
    EXPECT_EQ(
        filesIn(directory.path()),
        (std::map<std::string, std::string>{{"a.TXT", test::inTextMode("AE")}, {"a.BAK", "\xC4"}}));
    // Different contents alone would not exclude a link, so fs::equivalent checks that the backup
    // is a separate file.
    EXPECT_FALSE(fs::equivalent(directory / "a.TXT", directory / "a.BAK"));
}

// Without hard links the backup is a copy of the text, or, where the text's name cannot be
// replaced, the text itself, renamed.
TEST_F(DirectoryRun, WithoutHardLinksTheBackupIsACopyOrTheTextRenamed) {
    // Each pass uses its own subfolder, so the copy case's files cannot mix with the rename
    // case's.
    for (const bool replaceable : {true, false}) {
        const fs::path folder = directory / (replaceable ? "kopie" : "umbenannt");
        fs::create_directory(folder);
        test::writeFile(folder / "a.TXT", "\xC4");
        test::writeFile(folder / "b.TXT", "\xE4");
        // The text's stamp is taken before the run; at the end it is compared with the backup's,
        // which is the same file only when the text itself was renamed.
        const platform::FileStamp text =
            platform::stampOfEntry(*platform::openFolder(folder.string()), "a.TXT");
        platform::FileOperations operations;
        // Every link attempt fails, which forces both texts onto the copy-or-rename route.
        operations.link = [](const platform::Folder&, const std::string&, const std::string&) {
            return false;
        };
        operations.replaceable = [&](const platform::Folder&, const std::string&) {
            return replaceable;
        };
        EXPECT_TRUE(
            convertDirectory(captured.console, folder.string(), ConversionOptions{}, operations));
        // b.TXT shows that the second text takes the same route and is converted too.
        EXPECT_EQ(filesIn(folder),
                  (std::map<std::string, std::string>{{"a.TXT", test::inTextMode("AE")},
                                                      {"a.BAK", "\xC4"},
                                                      {"b.TXT", test::inTextMode("ae")},
                                                      {"b.BAK", "\xE4"}}));
        const platform::FileStamp backup =
            platform::stampOfEntry(*platform::openFolder(folder.string()), "a.BAK");
        EXPECT_EQ(platform::sameFile(backup, text), !replaceable) << replaceable;
    }
    EXPECT_EQ(captured.errors(), "");
}

// A step that fails after the conversion leaves the text under its own name, no backup made
// by this run and no file of the run's own.
struct FailedStep {
    std::string name;
    // Makes link fail for the first text; then nameReplaceable decides what the replaceable hook
    // answers.
    bool linkFails;
    bool nameReplaceable;  // when the link fails: the backup is a copy, else the text renamed
    // firstRenameFails and secondRenameFails refer to the first and second rename calls of the
    // whole run, not of one text.
    bool firstRenameFails;
    bool secondRenameFails;
    bool replaceFails;
    // Expected failure line, searched for just before keptUnchanged.
    std::string problem;
};

// googletest prints a parameter by its case name instead of its bytes.
void PrintTo(const FailedStep& step, std::ostream* stream) { *stream << step.name; }

class FailedStepOfTheRun : public DirectoryRun, public testing::WithParamInterface<FailedStep> {};

TEST_P(FailedStepOfTheRun, LeavesTheTextAndTheRunGoesOn) {
    const FailedStep& step = GetParam();
    test::writeFile(directory / "a.TXT", "\xC4");
    test::writeFile(directory / "b.TXT", "\xC4");
    platform::FileOperations operations;
    // first is cleared by the first replace call, whether that call fails or not; until then every
    // override below may fail.
    bool first = true;  // the step fails for the first entry only
    int renames = 0;
    operations.link = [&](const platform::Folder& folder, const std::string& existing,
                          const std::string& newName) {
        // A link that is not made to fail is a real hard link made by platform::linkEntry.
        return !(first && step.linkFails) && platform::linkEntry(folder, existing, newName);
    };
    operations.replaceable = [&](const platform::Folder&, const std::string&) {
        // While link is made to fail, nameReplaceable chooses between a copy (true) and renaming
        // the text (false); otherwise the name counts as replaceable.
        return !(first && step.linkFails) || step.nameReplaceable;
    };
    operations.rename = [&](const platform::Folder& folder, const std::string& from,
                            const std::string& to) {
        ++renames;
        // Example: with secondRenameFails set, the call that brings renames to 2 fails, as long as
        // first is still true.
        const bool fails = first && ((renames == 1 && step.firstRenameFails) ||
                                     (renames == 2 && step.secondRenameFails));
        return !fails && platform::renameEntry(folder, from, to);
    };
    operations.replace = [&](const platform::Folder& folder, const std::string& from,
                             const platform::FileStamp& written, const std::string& to,
                             const platform::FileStamp& read) {
        const bool fails = first && step.replaceFails;
        first = false;
        // Returning Placement::failed makes this replace fail without calling into the folder;
        // otherwise the real replaceIfUnchanged runs with both stamps.
        return fails ? platform::Placement::failed
                     : platform::replaceIfUnchanged(folder, from, written, to, read);
    };
    // One text fails, so the run as a whole returns false.
    EXPECT_FALSE(run(operations));
    const std::string output = captured.output();
    // The step's message follows a backspace and a line end, and keptUnchanged follows it.
    EXPECT_NE(output.find("\b\n" + step.problem + keptUnchanged), std::string::npos) << output;
    const std::map<std::string, std::string> files = filesIn(directory.path());
    // Which text met the failing step depends on the entry order, so the one without a .BAK counts
    // as kept; the other must be converted and have its backup.
    const std::string kept = files.count("a.BAK") == 0 ? "a" : "b";
    const std::string done = kept == "a" ? "b" : "a";
    EXPECT_EQ(files, (std::map<std::string, std::string>{{kept + ".TXT", "\xC4"},
                                                         {done + ".TXT", test::inTextMode("AE")},
                                                         {done + ".BAK", "\xC4"}}));
}

// Field order is name, linkFails, nameReplaceable, firstRenameFails, secondRenameFails,
// replaceFails, problem; e.g. "copy without links" fails the link, takes the copy route, fails the
// first rename and expects the backup message.
INSTANTIATE_TEST_SUITE_P(
    Steps, FailedStepOfTheRun,
    testing::Values(FailedStep{"replace", false, true, false, false, true,
                               "  DAT-Datei konnte nicht ersetzt werden!\n"},
                    FailedStep{"backup without links", true, false, true, false, false,
                               "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n"},
                    FailedStep{"rename into place without links", true, false, false, true, false,
                               "  DAT-Datei konnte nicht ersetzt werden!\n"},
                    FailedStep{"copy without links", true, true, true, false, false,
                               "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n"},
                    FailedStep{"replace after the copy", true, true, false, false, true,
                               "  DAT-Datei konnte nicht ersetzt werden!\n"}));

// The run tells whether it wholly succeeded; in a quiet run its report goes nowhere and every
// failure is a line of standard error.
TEST_F(DirectoryRun, TellsWhetherEveryTextWasConvertedAndQuietlyOnlyItsFailures) {
    test::writeFile(directory / "a.TXT", "\xC4");
    // A plain text converts, the run returns true and standard error stays empty.
    EXPECT_TRUE(run());
    EXPECT_EQ(captured.errors(), "");
    // Four bytes that the expected message below reports as a UTF-32 text left unconverted.
    test::writeFile(directory / "b.TXT", std::string("\xFF\xFE\0\0", 4));
    captured.console.quiet = true;
    EXPECT_FALSE(run());
    // In the quiet run nothing reaches standard output, not even the report on a.TXT.
    EXPECT_EQ(captured.output(), "");
    const std::string folder = pattern().substr(0, pattern().size() - 1);
    // The text has no backup yet: it is named by its own name.
    EXPECT_EQ(captured.errors(), "Die Datei " + folder +
                                     "b.TXT ist ein UTF-32-Text und wurde NICHT umgewandelt!\n"
                                     "  DAT-Datei bleibt unveraendert!\n");
    // A folder that does not exist also makes the run return false.
    EXPECT_FALSE(
        convertDirectory(captured.console, (directory / "fehlt").string(), ConversionOptions{}));
}

// Whichever read fails while the encoding of a text is decided, the text stays as it is
// under its name, without a backup, and the failure names the text.
TEST_F(DirectoryRun, AReadErrorWhileTheEncodingIsDecidedLeavesTheText) {
    // 70000 bytes before a final UTF-8 line make the text long enough that deciding its encoding
    // takes several reads.
    const std::string text = std::string(70000, 'x') +
                             "\nGr\xC3\xBC\xC3\x9F"
                             "e\n";
    const std::string folder = pattern().substr(0, pattern().size() - 1);
    int reads = 0;
    int failing = 0;
    platform::FileOperations operations;
    operations.textFiles.read = [&reads, &failing](platform::TextFile& file, char* buffer,
                                                   std::size_t size) {
        // Fails exactly the call whose number equals failing by returning -1; every other call
        // reads for real.
        return ++reads == failing ? std::ptrdiff_t{-1} : platform::readBytes(file, buffer, size);
    };
    // The decision reads the whole text, the two blocks and the end, and the lines read it
    // again.
    for (failing = 1; failing <= 3; ++failing) {
        // Each pass restores the text and the read counter and captures into a fresh console, so
        // one pass's output cannot satisfy the next pass's checks.
        test::writeFile(directory / "a.TXT", text);
        reads = 0;
        test::CapturedConsole console;
        EXPECT_FALSE(convertDirectory(console.console, directory.path().string(),
                                      ConversionOptions{}, operations))
            << "read " << failing;
        // Only the original text remains: no backup and no file of the run's own.
        EXPECT_EQ(filesIn(directory.path()), (std::map<std::string, std::string>{{"a.TXT", text}}))
            << "read " << failing;
        EXPECT_NE(console.output().find("- Datei a.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
                                        std::string(test::converterHeading) + "\n" + keptUnchanged),
                  std::string::npos)
            << "read " << failing;
        // No line end, because writeError outside a quiet run leaves its message open.
        EXPECT_EQ(console.errors(),
                  "Die Datei " + folder + "a.TXT wurde NICHT vollstaendig gelesen!")
            << "read " << failing;
    }
}

TEST_F(DirectoryRun, ATextWhoseBackupNameIsTakenIsNotConverted) {
    test::writeFile(directory / "a.TXT", "\xC4");
    platform::FileOperations operations;
    // The old backup cannot become the .TMP file, so it is still there for the text.
    operations.rename = [](const platform::Folder&, const std::string&, const std::string&) {
        return false;
    };
    // An older a.BAK already holds the backup name.
    test::writeFile(directory / "a.BAK", "alt");
    run(operations);
    EXPECT_NE(captured.output().find("a.TXT\n- Datei a.TXT vom Typ .TXT in *.BAK umbenennen.\n"
                                     "  DAT-Datei konnnte nicht in Backup-Datei umbenannt "
                                     "werden!\n"),
              std::string::npos);
    // Both files keep their contents, the old backup included.
    EXPECT_EQ(filesIn(directory.path()),
              (std::map<std::string, std::string>{{"a.TXT", "\xC4"}, {"a.BAK", "alt"}}));
}

TEST_F(DirectoryRun, ARelativeTargetIsResolvedOnceAgainstTheStartingDirectory) {
    fs::create_directory(directory / "Texte");
    test::writeFile(directory / "Texte" / "t.TXT", "\xFC");
    // The target below is given relative to this directory.
    fs::current_path(directory.path());
    convertDirectory(captured.console, "Texte", test::optionsWith(7, true));
    EXPECT_EQ(test::readFile(directory / "Texte" / "t.TXT"), "&uuml;");
    EXPECT_EQ(test::readFile(directory / "Texte" / "t.BAK"), "\xFC");
    // After the run the current directory is the target folder itself, so a second resolution of
    // "Texte" would point elsewhere.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory / "Texte"));
}

}  // namespace
}  // namespace ryk
