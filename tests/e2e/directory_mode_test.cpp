// Directory mode end to end: the built program on real folders, checked by the exact
// console bytes of every entry and by every file's name and bytes afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Ends in a space because the program continues this line: with "/d:" it writes "Es lautet: " and
// the folder as typed, and with a bare "/d" only a line end, as the opening that
// WithoutADirectoryWorksOnTheDefaultOne expects.
const std::string directoryMessage = "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. ";

// Joins a folder and an entry name the way the program prints them, so expected console paths
// match on every system.
std::string separator() { return std::string(1, platform::pathSeparator()); }

// What the converter makes of a text under the group limit 7 with plain texts: every
// umlaut and sharp s transliterated, each line end as the platform's text mode would store
// it (on Windows a line feed with or without its CR becomes CR LF).
std::string converted(std::string_view stored) {
    std::string text(stored);
    // Only where the system line end is not a lone line feed: the CR of each CR LF pair is
    // dropped, so that a pair and a lone line feed both reach test::inTextMode as one line feed. A
    // CR on its own is kept.
    if (platform::systemLineEnd() != "\n") {
        for (std::size_t at = text.find("\r\n"); at != std::string::npos;
             at = text.find("\r\n", at)) {
            // Erases only the CR at `at`, so the next search starts at the line feed that is left.
            // For "a\r\nb" the text becomes "a\nb".
            text.erase(at, 1);
        }
    }
    std::string result;
    for (const char character : text) {
        // The switch reads the byte as unsigned so that values above 0x7F match their cases. Each
        // of the seven listed bytes becomes two ASCII letters, and every other byte is copied
        // unchanged.
        switch (static_cast<unsigned char>(character)) {
            case 0xC4:
                result += "AE";
                break;
            case 0xE4:
                result += "ae";
                break;
            case 0xD6:
                result += "OE";
                break;
            case 0xF6:
                result += "oe";
                break;
            case 0xDC:
                result += "UE";
                break;
            case 0xFC:
                result += "ue";
                break;
            case 0xDF:
                result += "sz";
                break;
            default:
                result += character;
                break;
        }
    }
    return test::inTextMode(result);
}

// Lists one level only, keyed by bare file name. A subfolder is recorded as "<dir>" instead of
// being read, so a folder entry counts toward size() and compares equal without its contents.
std::map<std::string, std::string> filesIn(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] =
            entry.is_directory() ? "<dir>" : test::readFile(entry.path());
    }
    return files;
}

class DirectoryMode : public testing::Test {
protected:
    // Declared before target, because target's initializer uses root and members are built in
    // declaration order.
    test::TemporaryDirectory root;
    fs::path target = root / "Texte";
    std::string banner = test::bannerFor(test::programFileName());

    // The target folder must exist before any helper writes into it. TemporaryDirectory only
    // provides root.
    void SetUp() override { fs::create_directory(target); }

    std::string pattern() const { return test::searchPatternOf(target.string()); }
    void file(const std::string& name, const std::string& text) const {
        test::writeFile(target / name, text);
    }
    std::string content(const std::string& name) const { return test::readFile(target / name); }
    // Every run starts in root, so "/d:Texte" names target and files written to root lie outside
    // the folder being converted.
    test::ProcessResult run(const std::string& directorySwitch, bool merge = false) const {
        return test::runProgram({directorySwitch}, root.path(), merge);
    }
    test::ProcessResult runOnTarget(bool merge = false) const {
        return run("/d:" + target.string(), merge);
    }
    // The console opening expected from a run given `typed` as its folder: the banner, the
    // directory message with the folder echoed as typed, then the opened-directory line for
    // target's search pattern.
    std::string beginning(const std::string& typed) const {
        return banner + directoryMessage + "Es lautet: " + typed + "\n" +
               test::directoryOpened(pattern());
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(DirectoryMode, ThreeRunsKeepTwoGenerationsOfBackups) {
    // The last version has no final line end, so a text without one is covered as well.
    const std::vector<std::string> versions = {
        "Erste \xC4"
        "nderung\n",
        "Zweite \xD6"
        "ffnung\n",
        "Dritte \xDC"
        "bung"};
    file("X.TXT", versions[0]);
    for (std::size_t generation = 0; generation < versions.size(); ++generation) {
        if (generation > 0) {
            file("X.TXT", versions[generation]);
        }
        // Each generation shifts the files one step. Run 0 leaves X.TXT converted and X.BAK
        // holding versions[0]. Run 1 moves that backup to X.TMP, so X.TMP holds versions[0], X.BAK
        // versions[1], and there are three files. Run 2 discards the old X.TMP and replaces it the
        // same way.
        const test::ProcessResult result = runOnTarget();
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(content("X.TXT"), converted(versions[generation]));
        EXPECT_EQ(content("X.BAK"), versions[generation]);
        if (generation > 0) {
            EXPECT_EQ(content("X.TMP"), versions[generation - 1]);
        }
        EXPECT_EQ(filesIn(target).size(), generation == 0 ? 2U : 3U);
    }
}

TEST_F(DirectoryMode, ReportsEveryEntryAndTheConverterAfterEachFile) {
    file("Brief.TXT",
         "Gr\xFC\xDF"
         "e");
    file("alt.BAK", "vorher");
    const test::ProcessResult result = runOnTarget();
    const std::string out = result.out;
    const std::string backup = target.string() + separator() + "Brief.BAK";
    const std::string opening = test::inTextMode(banner);
    // ASSERT stops here if the banner differs, since every later substring check would then fail
    // as well.
    ASSERT_EQ(out.substr(0, opening.size()), opening);
    EXPECT_TRUE(contains(out, test::inTextMode(directoryMessage + "Es lautet: " + target.string() +
                                               "\n" + test::directoryOpened(pattern()))));
    // The run's opening message continues the line of the cascade's count.
    EXPECT_TRUE(contains(
        out, test::cascadeClosing(1) + test::inTextMode(test::directoryOpened(pattern()))));
    EXPECT_TRUE(contains(
        out, test::inTextMode("alt.BAK\n- Datei alt.BAK vom Typ *.BAK in *.TMP umbenennen.\n")));
    EXPECT_TRUE(contains(
        out,
        test::inTextMode("Brief.TXT\n- Datei Brief.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
                         std::string(test::converterHeading) + std::string(test::columnHeader) +
                         test::lineReport(1,
                                          "Gr\xFC\xDF"
                                          "e") +
                         std::string(7, '\b') + test::hit(3, "\xFC", "ue") + "\b\b" +
                         test::hit(5, "\xDF", "sz") + "\b\b")));
    EXPECT_EQ(content("Brief.TXT"), "Gruesze");
    EXPECT_EQ(content("Brief.BAK"),
              "Gr\xFC\xDF"
              "e");
    EXPECT_EQ(content("alt.TMP"), "vorher");
    // No message naming the backup by its full path followed by " wurde" may appear when the
    // backup was made without trouble.
    EXPECT_FALSE(contains(out, backup + " wurde"));
    EXPECT_EQ(result.err, "");
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Restarts one byte after each match, so overlapping matches are each counted.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The cascade lists the folder twice, the run once. The text the run writes is a new entry,
// which a listing may or may not deliver: the text listed as read is converted once.
TEST_F(DirectoryMode, EveryEntryNameAppearsOncePerListing) {
    file("a.TXT", "");
    const test::ProcessResult result = runOnTarget();
    // Everything before the cascade's closing count belongs to the cascade, and everything from it
    // on belongs to the run.
    const std::size_t cascadeEnd = result.out.find(test::cascadeClosing(0));
    ASSERT_NE(cascadeEnd, std::string::npos);
    const std::string cascade = result.out.substr(0, cascadeEnd);
    const std::string run = result.out.substr(cascadeEnd);
    EXPECT_EQ(occurrences(cascade, test::inTextMode("\na.TXT\n")), 2U);
    EXPECT_EQ(occurrences(run, test::inTextMode("\na.TXT\n- Datei a.TXT vom Typ .TXT in *.BAK "
                                                "umbenennen.\n")),
              1U);
    EXPECT_EQ(occurrences(run, test::inTextMode("- Datei a.TXT")), 1U);
    // An empty text still gets a backup, and the backup is empty too.
    EXPECT_EQ(content("a.BAK"), "");
}

TEST_F(DirectoryMode, LetterCaseOfTheExtensionDoesNotMatter) {
    file("notiz.txt", "s\xFC\xDF");
    file("b.bak", "b");
    file("X.Tmp", "weg");
    file("a.b.TXT", "\xE4");
    runOnTarget();
    // Only the last four characters decide the kind, in any letter case. notiz.txt keeps its own
    // spelling while its backup gets ".BAK", b.bak becomes b.TMP, X.Tmp is deleted, and a.b.TXT
    // counts as a text with base "a.b".
    EXPECT_EQ(filesIn(target), (std::map<std::string, std::string>{{"notiz.txt", "suesz"},
                                                                   {"notiz.BAK", "s\xFC\xDF"},
                                                                   {"b.TMP", "b"},
                                                                   {"a.b.TXT", "ae"},
                                                                   {"a.b.BAK", "\xE4"}}));
}

TEST_F(DirectoryMode, ShortNamesAreOnlyNamed) {
    // Each name has four characters or fewer, so none has a base in front of an extension. ".TXT"
    // alone is such a name too.
    for (const char* name : {".TXT", ".BAK", ".TMP", "TXT", "a.T"}) {
        file(name, name);
    }
    const auto before = filesIn(target);
    const test::ProcessResult result = runOnTarget();
    // The folder is compared byte for byte before and after the run, and no "- Datei" action line
    // may appear. The name is still listed on a line of its own.
    EXPECT_EQ(filesIn(target), before);
    EXPECT_FALSE(contains(result.out, "- Datei"));
    EXPECT_TRUE(contains(result.out, test::inTextMode("\n.TXT\n")));
}

// x.TMP cannot go, so x.BAK keeps its name, and x.TXT cannot take it.
void expectRotationOfXBlocked(const std::string& out) {
    // The three messages are checked one by one, not in order. They must appear exactly as
    // written, including their spelling.
    EXPECT_TRUE(contains(out, test::inTextMode("- Datei x.TMP vom Typ .TMP loeschen.\n"
                                               "  Datei nicht loeschbar!\n")));
    EXPECT_TRUE(contains(out, test::inTextMode("- Datei x.BAK vom Typ *.BAK in *.TMP umbenennen.\n"
                                               "  Datei konnte nicht umbenannt werden!!\n")));
    EXPECT_TRUE(contains(
        out, test::inTextMode("x.TXT\n- Datei x.TXT vom Typ .TXT in *.BAK umbenennen.\n"
                              "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n")));
}

TEST_F(DirectoryMode, ABackupThatSurvivesTheCascadeKeepsTheTextUntouched) {
    // A folder with a file inside cannot be deleted as a file, so the first step of the rotation
    // fails.
    fs::create_directory(target / "x.TMP");
    file("x.TMP/inhalt", "ganz alt");
    file("x.BAK", "alt");
    file("x.TXT", "neu \xE4");
    const test::ProcessResult result = runOnTarget();
    expectRotationOfXBlocked(result.out);
    EXPECT_EQ(content("x.TXT"), "neu \xE4");
    EXPECT_EQ(content("x.BAK"), "alt");
    EXPECT_EQ(content("x.TMP/inhalt"), "ganz alt");
}

TEST_F(DirectoryMode, ASubdirectoryNamedLikeATextIsNotReadAndKeepsItsName) {
    fs::create_directory(target / "y.TXT");
    file("y.TXT/inhalt", "bleibt");
    // The not-opened message is expected within result.out, between the converter heading and the
    // unchanged-text line, so the run is made with merge set.
    const test::ProcessResult result = runOnTarget(true);
    // Refused before a backup is made, the entry is named by its own name.
    const std::string entry = target.string() + separator() + "y.TXT";
    EXPECT_TRUE(contains(
        result.out, test::inTextMode("y.TXT\n- Datei y.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
                                     std::string(test::converterHeading)) +
                        test::notOpened(entry) +
                        test::inTextMode("\n  DAT-Datei bleibt unveraendert!\n")));
    EXPECT_EQ(content("y.TXT/inhalt"), "bleibt");
    EXPECT_FALSE(fs::exists(target / "y.BAK"));
    // The single entry left is the folder y.TXT itself, which filesIn records as "<dir>".
    EXPECT_EQ(filesIn(target).size(), 1U);
}

// A backup that nobody may write to is kept and reported, on every system, and blocks the
// rotation of its base name.
TEST_F(DirectoryMode, AWriteProtectedOldBackupIsKeptAndBlocksTheRotation) {
    file("x.TMP", "ganz alt");
    file("x.BAK", "alt");
    file("x.TXT", "neu \xE4");
    // Removes write permission for owner, group and others from x.TMP only. Reading it stays
    // allowed.
    fs::permissions(target / "x.TMP",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const test::ProcessResult result = runOnTarget();
    expectRotationOfXBlocked(result.out);
    EXPECT_EQ(result.err, "");
    // Write permission goes back to the owner once the run is over. The comparison that follows
    // only reads.
    fs::permissions(target / "x.TMP", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(filesIn(target),
              (std::map<std::string, std::string>{
                  {"x.TMP", "ganz alt"}, {"x.BAK", "alt"}, {"x.TXT", "neu \xE4"}}));
}

// What an earlier version left when it was stopped after the text had become the backup:
// the backup and a temporary file named after the text. The text gets its name back first.
TEST_F(DirectoryMode, ATextLeftAsTheBackupByAStoppedEarlierRunGetsItsNameBack) {
    file("brief.BAK",
         "Gr\xFC\xDF"
         "e");
    // Only the name of this file matters to the program. Its short content must not survive
    // anywhere.
    file("brief.TXT.4711.ryk-neu", "Gru");
    file("brief.TMP", "vorher");
    const test::ProcessResult result = runOnTarget();
    EXPECT_TRUE(
        contains(result.out, test::inTextMode("brief.TXT.4711.ryk-neu\n"
                                              "- Datei brief.BAK wieder in brief.TXT umbenennen.\n"
                                              "- Datei brief.TXT.4711.ryk-neu aus einem "
                                              "abgebrochenen Lauf loeschen.\n")));
    EXPECT_EQ(result.err, "");
    // Traced: brief.BAK is renamed back to brief.TXT and the leftover is deleted. The cascade then
    // discards brief.TMP, the text becomes brief.BAK again, and its conversion is written to
    // brief.TXT.
    EXPECT_EQ(filesIn(target), (std::map<std::string, std::string>{{"brief.TXT", "Gruesze"},
                                                                   {"brief.BAK",
                                                                    "Gr\xFC\xDF"
                                                                    "e"}}));
}

// A file of the program's own name that cannot be deleted stays, and the run takes the
// next free name for its own file.
TEST_F(DirectoryMode, ALeftoverThatCannotGoKeepsItsPlace) {
    // A folder carrying the leftover's name cannot be deleted as a file, so it keeps its place.
    fs::create_directory(target / ".1.ryk-neu");
    file(".1.ryk-neu/inhalt", "fremd");
    file("x.TXT", "\xDC");
    const test::ProcessResult result = runOnTarget();
    EXPECT_TRUE(
        contains(result.out, test::inTextMode("- Datei .1.ryk-neu aus einem abgebrochenen "
                                              "Lauf loeschen.\n  Datei nicht loeschbar!\n")));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(content(".1.ryk-neu/inhalt"), "fremd");
    EXPECT_EQ(content("x.TXT"), converted("\xDC"));
    EXPECT_EQ(content("x.BAK"), "\xDC");
    // The three entries are the blocking folder, x.TXT and x.BAK. The program's own new file
    // therefore did not remain under any other name.
    EXPECT_EQ(filesIn(target).size(), 3U);
}

TEST_F(DirectoryMode, AMissingTargetOnlyGetsTheCascadeCount) {
    const std::string missing = (root / "fehlt").string();
    const test::ProcessResult result = run("/d:" + missing);
    // The whole output is compared: banner, message and echoed path, then a cascade count of 0,
    // and nothing after it. The status is still 0.
    EXPECT_EQ(result.out,
              test::inTextMode(banner + directoryMessage + "Es lautet: " + missing + "\n") +
                  test::cascadeClosing(0));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(DirectoryMode, AnEmptyTargetTouchesNothing) {
    test::writeFile(root / "a.TXT", "\xC4");
    test::writeFile(root / "a.BAK", "b");
    // An empty name after "/d:" does not fall back to the starting directory. The two files placed
    // there keep their bytes.
    const test::ProcessResult result = run("/d:");
    EXPECT_EQ(result.out, test::inTextMode(banner + directoryMessage + "Es lautet: \n") +
                              test::cascadeClosing(0));
    EXPECT_EQ(test::readFile(root / "a.TXT"), "\xC4");
    EXPECT_EQ(test::readFile(root / "a.BAK"), "b");
}

TEST_F(DirectoryMode, ARelativeTargetIsTheFolderBelowTheStartingDirectory) {
    file("r.TXT", "\xF6");
    file("r.BAK", "vorher");
    // Relative to the starting directory root, "Texte" resolves to target.
    const test::ProcessResult result = run("/d:Texte");
    const std::string opening = test::inTextMode(beginning("Texte"));
    EXPECT_EQ(result.out.substr(0, opening.size()), opening);
    EXPECT_EQ(filesIn(target), (std::map<std::string, std::string>{
                                   {"r.TXT", "oe"}, {"r.BAK", "\xF6"}, {"r.TMP", "vorher"}}));
    // The relative name was not resolved a second time inside target.
    EXPECT_FALSE(fs::exists(target / "Texte"));
}

TEST_F(DirectoryMode, ATargetThatIsAFileOnlyGetsTheCascadeCount) {
    test::writeFile(root / "datei.TXT", "x");
    // The name resolves to an existing file, not a folder. The run then stops after the cascade
    // count and leaves the file's bytes alone.
    const test::ProcessResult result = run("/d:datei.TXT");
    EXPECT_EQ(result.out, test::inTextMode(banner + directoryMessage + "Es lautet: datei.TXT\n") +
                              test::cascadeClosing(0));
    EXPECT_EQ(test::readFile(root / "datei.TXT"), "x");
}

TEST_F(DirectoryMode, WithoutADirectoryWorksOnTheDefaultOne) {
    // Only where the default directory is a disposable one, as inside a scratch Wine prefix.
    if (std::getenv("RYK_TEST_DEFAULT_DIRECTORY") == nullptr) {
        GTEST_SKIP() << "the default directory is not disposable here";
    }
    const fs::path defaultDirectory = platform::defaultTargetDirectory();
    // Emptied and recreated, so the folder holds only the probe text at the start.
    fs::remove_all(defaultDirectory);
    fs::create_directories(defaultDirectory);
    test::writeFile(defaultDirectory / "probe.TXT", "\xDF");
    const test::ProcessResult result = run("/d");
    // With a bare "/d" the directory message is followed at once by a line end, without the "Es
    // lautet:" echo.
    const std::string opening = test::inTextMode(banner + directoryMessage + "\n");
    EXPECT_EQ(result.out.substr(0, opening.size()), opening);
    EXPECT_TRUE(contains(result.out,
                         "Verzeichnis " + platform::defaultTargetDirectory() + separator() + "*"));
    EXPECT_EQ(test::readFile(defaultDirectory / "probe.TXT"), "sz");
    EXPECT_EQ(test::readFile(defaultDirectory / "probe.BAK"), "\xDF");
    // Runs even when an expectation above has failed, since EXPECT does not end the test.
    fs::remove_all(defaultDirectory);
}

// Folders of many files with random names, extensions, letter cases and texts, converted
// one to three times: apart from the old .TMP files that the cascade deletes, every text
// is afterwards in exactly the file it belongs in, and nothing else changed.
TEST(DirectoryModeRandomised, NothingIsLost) {
    // A fixed seed makes every run of the test build the same folders.
    std::mt19937 random(20261215);
    // Mixes the three handled extensions in several letter cases with names the program must leave
    // alone: ".dat", no extension, and ".TX", which is one letter short.
    const std::vector<std::string> extensions = {".TXT", ".txt", ".Txt", ".BAK", ".bak",
                                                 ".TMP", ".tMp", ".dat", "",     ".TX"};
    // None of T, K, M or P is among these characters, so no random base can itself end in one of
    // the three handled suffixes.
    const std::string letters = "abcXYZ019_-.";
    const std::string textBytes = "ab \n\xC4\xE4\xD6\xF6\xDC\xFC\xDFz";
    for (int folder = 0; folder < 4; ++folder) {
        test::TemporaryDirectory directory;
        std::map<std::string, std::string> files;
        std::set<std::string> usedBases;  // case-blind, so that names never collide on Windows
        for (int count = 0; count < 25; ++count) {
            // Bases are one to six characters long, and texts are zero to 39 bytes.
            std::string base(1 + random() % 6, 'a');
            for (char& character : base) {
                character = letters[random() % letters.size()];
            }
            std::string blind = base;
            for (char& character : blind) {
                character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
            }
            // Skips a base already used in any letter case, and a base that ends in a dot. A
            // skipped round still uses up random numbers, so a folder holds at most 25 files.
            if (!usedBases.insert(blind).second || base.back() == '.') {
                continue;
            }
            std::string text(random() % 40, 'a');
            for (char& character : text) {
                character = textBytes[random() % textBytes.size()];
            }
            files[base + extensions[random() % extensions.size()]] = text;
        }
        for (const auto& [name, text] : files) {
            test::writeFile(directory / name, text);
        }
        // Each folder is converted one to three times. Every later run starts from what the run
        // before it left.
        const int runs = 1 + static_cast<int>(random() % 3);
        for (int run = 0; run < runs; ++run) {
            std::map<std::string, std::string> expected;
            for (const auto& [name, text] : files) {
                // As in the program, only names longer than four characters have a suffix. ".TXT"
                // on its own counts as another name and stays as it is.
                const std::string suffix = name.size() > 4 ? name.substr(name.size() - 4) : "";
                std::string upper = suffix;
                for (char& character : upper) {
                    character =
                        static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
                }
                const std::string base = name.substr(0, name.size() - suffix.size());
                if (upper == ".TMP") {
                    continue;
                }
                // A backup becomes the .TMP of its base, and a text becomes the .BAK of its base,
                // both with upper-case extensions, while the text's own name gets the converted
                // bytes. For "ab.bak" the expected entry is "ab.TMP" with the same bytes.
                if (upper == ".BAK") {
                    expected[base + ".TMP"] = text;
                } else if (upper == ".TXT") {
                    expected[base + ".BAK"] = text;
                    expected[name] = converted(text);
                } else {
                    expected[name] = text;
                }
            }
            const test::ProcessResult result =
                test::runProgram({"/d:" + directory.path().string()}, directory.path());
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "");
            // The expectation for the next run is computed from this actual result, so a loss is
            // reported at the run that caused it.
            files = filesIn(directory.path());
            EXPECT_EQ(files, expected) << "folder " << folder << ", run " << run;
        }
    }
}

}  // namespace
}  // namespace ryk
