// The default folder of directory mode on POSIX: Tmp in the home directory, and nothing at
// all without a home directory. Every run here has HOME set to a scratch folder or unset.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// The opening of every output here; for the runs without a home no folder name follows it.
const std::string directoryMessage = "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. ";

// One run: the argument given, whether HOME is set, and whether it is set to an empty value.
struct DefaultFolderCase {
    std::string name;
    std::string argument;
    bool homeIsSet;
    bool homeIsEmpty;
};

void PrintTo(const DefaultFolderCase& folderCase, std::ostream* stream) {
    *stream << folderCase.name;
}

class DefaultFolder : public testing::TestWithParam<DefaultFolderCase> {
protected:
    test::TemporaryDirectory home;
    test::TemporaryDirectory working;

    // Starts the program with just the case's argument in the working folder. HOME is passed as
    // the scratch home, as an empty value, or not at all.
    test::ProcessResult run() const {
        const DefaultFolderCase& folderCase = GetParam();
        std::vector<std::string> environment;
        if (folderCase.homeIsSet) {
            // "HOME=" with nothing after it sets the variable but leaves it empty, which the
            // "empty home" case relies on.
            environment.push_back("HOME=" + (folderCase.homeIsEmpty ? "" : home.path().string()));
        }
        return test::runProcess({test::programUnderTest(),
                                 {folderCase.argument},
                                 working.path(),
                                 false,
                                 "",
                                 environment});
    }
};

TEST_P(DefaultFolder, IsTmpInTheHomeDirectoryAndNothingWithoutOne) {
    const DefaultFolderCase& folderCase = GetParam();
    // Probe files in Tmp, in the working folder and in home itself show which folder the run
    // converted, if any.
    const fs::path folder = home / "Tmp";
    fs::create_directory(folder);
    test::writeFile(folder / "probe.TXT", "\xDF");
    test::writeFile(working / "hier.TXT", "\xDF");
    test::writeFile(home / "dort.TXT", "\xDF");
    const test::ProcessResult result = run();
    // Every case must print the same directory message, so each argument here is taken as the
    // switch with no folder named.
    const std::string opening = test::bannerFor(test::programFileName()) + directoryMessage + "\n";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFile(working / "hier.TXT"), "\xDF");
    EXPECT_EQ(test::readFile(home / "dort.TXT"), "\xDF");
    // Only a non-empty HOME leads to Tmp: its probe is converted to sz and its original kept as
    // probe.BAK.
    if (folderCase.homeIsSet && !folderCase.homeIsEmpty) {
        EXPECT_EQ(result.out.substr(0, opening.size()), opening);
        EXPECT_NE(result.out.find(test::directoryOpened(test::searchPatternOf(folder.string()))),
                  std::string::npos);
        EXPECT_EQ(test::readFile(folder / "probe.TXT"), "sz");
        EXPECT_EQ(test::readFile(folder / "probe.BAK"), "\xDF");
    } else {
        // Without a usable home the output is only the opening and the closing, and no folder is
        // opened.
        EXPECT_EQ(result.out, opening + test::cascadeClosing(0));
        EXPECT_EQ(test::readFile(folder / "probe.TXT"), "\xDF");
        EXPECT_FALSE(fs::exists(folder / "probe.BAK"));
    }
}

// Each argument yields the same directory message with no folder named, as the shared opening
// above requires.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultFolder,
                         testing::Values(DefaultFolderCase{"home", "/d", true, false},
                                         DefaultFolderCase{"any second d", "-debug", true, false},
                                         DefaultFolderCase{"empty home", "/d", true, true},
                                         DefaultFolderCase{"no home", "/dings", false, false}));

// ryk --leise -d texte: beside a long option the folder after -d is no folder of the switch
// but an argument of its own, a usage error; the default folder and texte stay as they were.
TEST(DefaultFolderBesideALongOption, IsNotConvertedForAWordAfterTheSwitch) {
    const test::TemporaryDirectory home;
    const test::TemporaryDirectory working;
    const fs::path folder = home / "Tmp";
    fs::create_directory(folder);
    test::writeFile(folder / "probe.TXT", "\xDF");
    test::writeFile(folder / "alt.TMP", "alt");
    fs::create_directory(working / "texte");
    test::writeFile(working / "texte" / "brief.TXT", "\xDF");
    const test::ProcessResult result =
        test::runProcess({test::programUnderTest(),
                          {"--leise", "-d", "texte"},
                          working.path(),
                          false,
                          "",
                          std::vector<std::string>{"HOME=" + home.path().string()}});
    // Status 2 with nothing on standard output shows the run stops at the usage error before
    // printing the banner.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "Das Argument texte ist keine Option; eine Datei wird mit --eingabe=DATEI "
              "angegeben!\n");
    EXPECT_EQ(result.status, 2);
    // Tmp, including alt.TMP, and texte stay exactly as written, so no part of a directory run
    // took place.
    EXPECT_EQ(test::readFile(folder / "probe.TXT"), "\xDF");
    EXPECT_EQ(test::readFile(folder / "alt.TMP"), "alt");
    EXPECT_FALSE(fs::exists(folder / "probe.BAK"));
    EXPECT_EQ(test::readFile(working / "texte" / "brief.TXT"), "\xDF");
}

}  // namespace
}  // namespace ryk
