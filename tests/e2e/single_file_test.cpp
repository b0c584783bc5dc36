// Runs the built program in a temporary directory and compares the exact bytes it prints
// and writes in single-file mode.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// Each test gets its own empty temporary directory, so the default names UmlMit.TXT and
// UmlOhne.TXT never meet files left by another test. The tests that pass merge as true expect the
// error texts inside out, in their place between the printed lines.
class SingleFile : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());

    test::ProcessResult run(const std::vector<std::string>& arguments, bool merge = false) {
        return test::runProgram(arguments, directory.path(), merge);
    }
    // Reads UmlOhne.TXT, the output that the program writes when it is given no output name.
    std::string converted() const { return test::readFile(directory / "UmlOhne.TXT"); }
};

// The first line holds one byte the program replaces. The second line has no line end, which shows
// whether a missing final end stays missing.
const std::string twoLines = "\xC4rger\nok";

// Builds the expected report for twoLines. Target is the text that replaces the byte, so the plain
// and the entity tests share one report and differ only in that text.
std::string twoLinesReport(std::string_view target) {
    return std::string(test::converterHeading) + std::string(test::columnHeader) +
           test::lineReport(1, "\xC4rger") + hit(1, "\xC4", target) + std::string(after) +
           std::string(after) + std::string(7, '\b') + test::lineReport(2, "ok") +
           test::nothingFound();
}

TEST_F(SingleFile, WithoutArgumentsConvertsWithPlainTexts) {
    test::writeFile(directory / "UmlMit.TXT", twoLines);
    // With no arguments the program reads UmlMit.TXT and writes UmlOhne.TXT in the directory it
    // runs in.
    const test::ProcessResult result = run({});
    EXPECT_EQ(result.out, test::inTextMode(banner + twoLinesReport("AE")));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Only the line feed passes through text mode; "ok" still ends without a line end, and the
    // input is left untouched.
    EXPECT_EQ(converted(), test::inTextMode("AErger\nok"));
    EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), twoLines);
}

TEST_F(SingleFile, EntitiesSwitchConvertsWithEntities) {
    test::writeFile(directory / "UmlMit.TXT", twoLines);
    const test::ProcessResult result = run({"/e"});
    // The switch is announced before the converter heading, with its number 2.
    EXPECT_EQ(result.out,
              test::inTextMode(banner + "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                               twoLinesReport("&Auml;")));
    EXPECT_EQ(converted(), test::inTextMode("&Auml;rger\nok"));
}

TEST_F(SingleFile, SwitchMessagesPrecedeTheConversion) {
    test::writeFile(directory / "UmlMit.TXT", "");
    // The switches mix both prefixes. The expected lines show "-?" reported as "/?" and "/xyz" as
    // "/x", so only one letter after the prefix counts. "wort" has no prefix and gets no line.
    const test::ProcessResult result = run({"-?", "/a", "wort", "/xyz", "-e"});
    EXPECT_EQ(
        result.out,
        test::inTextMode(banner + "5. /? = Unbekannter Parameter im Aufruf!\n" +
                         "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf 7!\n" +
                         "5. /x = Unbekannter Parameter im Aufruf!\n" +
                         "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                         std::string(test::converterHeading) + std::string(test::columnHeader) +
                         test::lineReport(1, "") + test::nothingFound()));
    EXPECT_EQ(result.status, 0);
}

TEST_F(SingleFile, AMissingInputIsReportedOnStandardErrorAfterTheHeading) {
    // Merged, because the message must appear right after the heading; the run still ends with
    // status 0 and creates no output.
    const test::ProcessResult result = run({}, true);
    EXPECT_EQ(result.out, test::inTextMode(banner + std::string(test::converterHeading) +
                                           test::notOpened("UmlMit.TXT")));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(std::filesystem::exists(directory / "UmlOhne.TXT"));
}

TEST_F(SingleFile, AnOutputThatIsAFolderIsReported) {
    test::writeFile(directory / "UmlMit.TXT", twoLines);
    std::filesystem::create_directory(directory / "UmlOhne.TXT");
    // The folder cannot be opened as the output, so nothing follows the heading, the message goes
    // to standard error alone, and the status stays 0.
    const test::ProcessResult result = run({});
    EXPECT_EQ(result.out, test::inTextMode(banner + std::string(test::converterHeading)));
    EXPECT_EQ(result.err, test::notOpened("UmlOhne.TXT"));
    EXPECT_EQ(result.status, 0);
}

TEST_F(SingleFile, AnOutputOnAFullDiskIsReportedAfterTheReport) {
    std::error_code error;
    // /dev/full takes no bytes, so the report is printed in full before the write fails; the test
    // is skipped where the link cannot be made or the device is missing.
    std::filesystem::create_symlink("/dev/full", directory / "UmlOhne.TXT", error);
    if (error || !std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no device that is always full";
    }
    test::writeFile(directory / "UmlMit.TXT", twoLines);
    const test::ProcessResult result = run({}, true);
    EXPECT_EQ(result.out,
              test::inTextMode(banner + twoLinesReport("AE") +
                               "Die Datei UmlOhne.TXT wurde NICHT vollstaendig geschrieben!"));
    EXPECT_EQ(result.status, 0);
}

TEST_F(SingleFile, AnEmptyInputGivesAnEmptyOutput) {
    test::writeFile(directory / "UmlMit.TXT", "");
    const test::ProcessResult result = run({});
    EXPECT_EQ(result.out, test::inTextMode(banner + std::string(test::converterHeading) +
                                           std::string(test::columnHeader) +
                                           test::lineReport(1, "") + test::nothingFound()));
    EXPECT_EQ(converted(), "");
}

TEST_F(SingleFile, WindowsLineEndsAreKept) {
    test::writeFile(directory / "UmlMit.TXT", "\xDF\r\nx\r\n");
    const test::ProcessResult result = run({});
    EXPECT_EQ(result.out,
              test::inTextMode(banner + std::string(test::converterHeading) +
                               std::string(test::columnHeader) + test::lineReport(1, "\xDF") +
                               std::string(8, '\b') + hit(1, "\xDF", "sz") + std::string(after) +
                               test::lineReport(2, "x") + test::nothingFound() +
                               test::lineReport(3, "") + test::nothingFound()));
    EXPECT_EQ(converted(), "sz\r\nx\r\n");
}

// Writing the output would empty the input it names: it is refused, and both names keep
// what they held.
TEST_F(SingleFile, AnOutputThatIsALinkToTheInputIsRefused) {
    const std::string text =
        "Gr\xFC\xDF"
        "e\n";
    for (const bool symbolic : {false, true}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        // A fresh directory for each kind of link, so the second case never meets the first one's
        // link.
        test::TemporaryDirectory files;
        test::writeFile(files / "UmlMit.TXT", text);
        std::error_code error;
        if (symbolic) {
            std::filesystem::create_symlink("UmlMit.TXT", files / "UmlOhne.TXT", error);
        } else {
            std::filesystem::create_hard_link(files / "UmlMit.TXT", files / "UmlOhne.TXT", error);
        }
        if (error) {
            continue;  // no such link on this system
        }
        // Runs directly in the case's own directory rather than in the fixture's.
        const test::ProcessResult result = test::runProgram({}, files.path());
        EXPECT_EQ(result.out, test::inTextMode(banner + std::string(test::converterHeading)));
        EXPECT_EQ(result.err,
                  "Die Datei UmlOhne.TXT ist dieselbe Datei wie UmlMit.TXT und wurde NICHT "
                  "geoeffnet!");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(test::readFile(files / "UmlMit.TXT"), text);
        EXPECT_EQ(test::readFile(files / "UmlOhne.TXT"), text);
        EXPECT_EQ(std::filesystem::is_symlink(files / "UmlOhne.TXT"), symbolic);
        // Exactly the two names remain, so the refused run leaves no file of its own behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

// A Ctrl-Z is a byte like any other, and every line keeps its end as the platform's text
// mode stores it: a bare line feed as the system ends a line (CR LF on Windows), a CR LF as
// it came, a CR that ends no line as a byte of its line.
TEST_F(SingleFile, EveryByteIsConvertedAndEachLineKeepsItsEnd) {
    // Line ends here are a bare line feed, a CR LF, a lone CR inside a line, and a CR before CR
    // LF. Ctrl-Z bytes sit mid-line and at the end, and the last line has no end.
    test::writeFile(directory / "UmlMit.TXT", "a\xE4\nb\r\nc\rd\r\r\ne\x1A\xF6\ng\x1A");
    const test::ProcessResult result = run({});
    EXPECT_EQ(result.out,
              test::inTextMode(banner + std::string(test::converterHeading) +
                               std::string(test::columnHeader) + test::lineReport(1, "a\xE4") +
                               repeat(miss, 2) + hit(2, "\xE4", "ae") + repeat(after, 2) +
                               repeat(miss, 5) + test::lineReport(2, "b") + test::nothingFound() +
                               test::lineReport(3, "c\rd\r") + test::nothingFound() +
                               test::lineReport(4, "e\x1A\xF6") + repeat(miss, 5) +
                               hit(3, "\xF6", "oe") + std::string(after) + repeat(miss, 3) +
                               test::lineReport(5, "g\x1A") + test::nothingFound()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // Only the lines that end in a bare line feed pass through text mode. The CR LF lines are kept
    // byte for byte, and the final "g\x1A" keeps having no line end.
    EXPECT_EQ(converted(), test::inTextMode("aae\n") + "b\r\nc\rd\r\r\n" +
                               test::inTextMode("e\x1Aoe\n") + "g\x1A");
    EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), "a\xE4\nb\r\nc\rd\r\r\ne\x1A\xF6\ng\x1A");
}

TEST_F(SingleFile, DirectoryModeDoesNotConvertTheSingleFile) {
    test::writeFile(directory / "UmlMit.TXT", twoLines);
    // The /d: switch picks directory mode even for a folder that does not exist.
    const test::ProcessResult result = run({"/d:" + (directory / "nicht-da").string()});
    // The single-file heading is absent and no output is written, while the run still ends with
    // status 0.
    EXPECT_EQ(result.out.find("Datei mit Umlaute"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(directory / "UmlOhne.TXT"));
    EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace ryk
