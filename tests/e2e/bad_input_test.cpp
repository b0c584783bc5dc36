// Bad input and faults during a run: the program reports what it could not do, exits with
// status 0, and loses or changes no text beyond what a conversion does.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/directory_run.h"
#include "platform/platform.h"
#include "support/console_capture.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// The banner for the name the program under test runs as; every expected output starts with it.
std::string bannerText() { return test::bannerFor(test::programFileName()); }

TEST(BadInput, AnInputThatIsAFolderIsReportedAndNothingIsWritten) {
    test::TemporaryDirectory directory;
    fs::create_directory(directory / "UmlMit.TXT");
    const test::ProcessResult result = test::runProgram({}, directory.path(), true);
    // The output ends after the converter heading, with no column header, because nothing could be
    // read from the folder.
    EXPECT_EQ(result.out, test::inTextMode(bannerText() + std::string(test::converterHeading)) +
                              test::notOpened("UmlMit.TXT"));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(directory / "UmlOhne.TXT"));
}

TEST(BadInput, AFileOfLineFeedsOnlyKeepsThemAll) {
    test::TemporaryDirectory directory;
    test::writeFile(directory / "UmlMit.TXT", "\n\n\n");
    const test::ProcessResult result = test::runProgram({}, directory.path());
    std::string reports;
    // Three line feeds make four lines, the last one empty after the final feed, and each gets a
    // report with nothing found.
    for (int line = 1; line <= 4; ++line) {
        reports += test::lineReport(line, "") + test::nothingFound();
    }
    EXPECT_EQ(result.out, test::inTextMode(bannerText() + std::string(test::converterHeading) +
                                           std::string(test::columnHeader) + reports));
    // The written text is the three feeds as inTextMode renders them, so no line is added or lost.
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), test::inTextMode("\n\n\n"));
}

TEST(BadInput, AHundredMegabytesInOneLineAreConvertedWhole) {
    test::TemporaryDirectory directory;
    // 100 << 20 is 104,857,600 bytes. One \xF6 starts each block of 1 << 20 bytes, 100 in all.
    constexpr std::size_t size = 100U << 20U;
    std::string text(size, 'x');
    for (std::size_t at = 0; at < size; at += 1U << 20U) {
        text[at] = '\xF6';
    }
    test::writeFile(directory / "UmlMit.TXT", text);
    const test::ProcessResult result = test::runProgram({}, directory.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string expected;
    expected.reserve(size + 100);
    // Each replacement turns one byte into two, so the expected text is 100 bytes longer than the
    // input.
    for (std::size_t at = 0; at < size; at += 1U << 20U) {
        expected += "oe";
        expected.append((1U << 20U) - 1, 'x');
    }
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing two 100 MiB strings on a
    // mismatch.
    EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == expected);
    // Each of the 99 earlier replacements moved the last umlaut one byte further.
    const std::string lastHit = test::hit(99 * (1U << 20U) + 99 + 1, "\xF6", "oe");
    EXPECT_NE(result.out.find(lastHit + "\b\b"), std::string::npos);
}

TEST(BadInput, NamesWithBlanksAndALeadingHyphenAreConverted) {
    test::TemporaryDirectory directory;
    // The names have a blank, a leading hyphen, or only a blank before the extension; each must
    // still be converted with a .BAK beside it.
    for (const char* name : {"mit Blank.TXT", "-x.TXT", " .TXT"}) {
        test::writeFile(directory / name, "\xDF");
    }
    // The folder is given as a single /d: argument, so none of these names passes through the
    // command line.
    const test::ProcessResult result =
        test::runProgram({"/d:" + directory.path().string()}, directory.path());
    EXPECT_EQ(result.err, "");
    for (const char* base : {"mit Blank", "-x", " "}) {
        EXPECT_EQ(test::readFile(directory / (std::string(base) + ".TXT")), "sz") << base;
        EXPECT_EQ(test::readFile(directory / (std::string(base) + ".BAK")), "\xDF") << base;
    }
}

// Runs convertDirectory inside the test process with a captured console. Members are destroyed in
// reverse order, so the directory guard goes last, after the temporary directory is removed.
class FaultsDuringTheRun : public testing::Test {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
    test::CapturedConsole captured;
};

TEST_F(FaultsDuringTheRun, AnInputThatVanishesBeforeItsBackupIsReported) {
    test::writeFile(directory / "weg.TXT", "\xE4");
    platform::FileOperations operations;
    // The link hook deletes the input just before it is linked to its backup name, as if another
    // process had removed it.
    operations.link = [&](const platform::Folder& folder, const std::string& existing,
                          const std::string& newName) {
        fs::remove(directory / existing);
        return platform::linkEntry(folder, existing, newName);
    };
    convertDirectory(captured.console, directory.path().string(), ConversionOptions{}, operations);
    EXPECT_NE(captured.output().find("\b\n  DAT-Datei konnnte nicht in Backup-Datei umbenannt "
                                     "werden!\n  DAT-Datei bleibt unveraendert!\n"),
              std::string::npos);
    // The folder is empty afterwards, so the run left no output or temporary file for the vanished
    // input.
    EXPECT_TRUE(fs::is_empty(directory.path()));
}

TEST_F(FaultsDuringTheRun, FilesThatAppearDuringTheRunAreNeverHalfConverted) {
    for (int file = 0; file < 20; ++file) {
        test::writeFile(directory / ("alt" + std::to_string(file) + ".TXT"), "\xFC");
    }
    platform::FileOperations operations;
    int renames = 0;
    // Each link writes one more neu file, so new files appear while the run is still working
    // through the folder.
    operations.link = [&](const platform::Folder& folder, const std::string& existing,
                          const std::string& newName) {
        test::writeFile(directory / ("neu" + std::to_string(renames++) + ".TXT"), "\xC4");
        return platform::linkEntry(folder, existing, newName);
    };
    convertDirectory(captured.console, directory.path().string(), ConversionOptions{}, operations);
    // Each .BAK must hold an original while its .TXT holds the converted text, and each .TXT
    // without a .BAK must still hold its original, so no file is found half converted.
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
        const std::string name = entry.path().filename().string();
        const std::string base = name.substr(0, name.size() - 4);
        // The neu files hold \xC4, expected as AE; the alt files hold \xFC, expected as ue.
        const bool isNew = name.rfind("neu", 0) == 0;
        const std::string original = isNew ? "\xC4" : "\xFC";
        if (name.substr(name.size() - 4) == ".BAK") {
            EXPECT_EQ(test::readFile(entry.path()), original) << name;
            EXPECT_EQ(test::readFile(directory / (base + ".TXT")),
                      test::inTextMode(isNew ? "AE" : "ue"))
                << name;
        } else if (!fs::exists(directory / (base + ".BAK"))) {
            EXPECT_EQ(test::readFile(entry.path()), original) << name;
        }
    }
    // At least one link happens for each of the 20 initial files; files that appear later may add
    // more.
    EXPECT_GE(renames, 20);
}

}  // namespace
}  // namespace ryk
