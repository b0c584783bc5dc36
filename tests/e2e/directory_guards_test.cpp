// Directory mode against what others leave in or hold on a folder: another run's lock,
// markers that name files elsewhere, files of the user's that look like the program's own,
// and texts that only some may read or write.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Maps each entry name to its contents, or to "<dir>" for a folder, so whole folder states can be
// compared with ==.
std::map<std::string, std::string> filesIn(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] =
            entry.is_directory() ? "<dir>" : test::readFile(entry.path());
    }
    return files;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets a fresh root holding an empty Texte folder; runOnTarget converts it with /d:,
// started from the root.
class DirectoryGuards : public testing::Test {
protected:
    test::TemporaryDirectory root;
    fs::path target = root / "Texte";

    void SetUp() override { fs::create_directory(target); }
    void file(const std::string& name, const std::string& text) const {
        test::writeFile(target / name, text);
    }
    test::ProcessResult runOnTarget() const {
        return test::runProgram({"/d:" + target.string()}, root.path());
    }
};

TEST_F(DirectoryGuards, AFolderLockedByAnotherRunStaysUnchanged) {
    file("X.TXT", "\xC4");
    file("X.BAK", "vorher");
    // .1.ryk-neu stands for the temporary of the run holding the lock; the blocked run must
    // neither remove it nor touch X.TXT.
    file(".1.ryk-neu", "halb");
    const auto before = filesIn(target);
    {
        // Holding the lock from this process stands in for another run. It lasts until the handle
        // goes out of scope at the end of the block.
        const platform::FolderHandle held = platform::openFolder(target.string());
        ASSERT_TRUE(held);
        ASSERT_TRUE(platform::lockFolder(*held));
        const test::ProcessResult result = runOnTarget();
        EXPECT_EQ(result.out, test::inTextMode(test::bannerFor(test::programFileName()) +
                                               "2. /d = Ein Verzeichnis zum Durchsuchen wurde "
                                               "angegeben. Es lautet: " +
                                               target.string() + "\n") +
                                  test::cascadeClosing(0));
        EXPECT_EQ(result.err, "Das Verzeichnis " + target.string() +
                                  " wird gerade von einem anderen Lauf bearbeitet und bleibt "
                                  "unveraendert!");
        EXPECT_EQ(result.status, 0);
        // The whole folder, contents included, must match the state before the blocked run.
        EXPECT_EQ(filesIn(target), before);
    }
    // Once the other run has ended, the folder is the next run's.
    const test::ProcessResult result = runOnTarget();
    EXPECT_EQ(result.err, "");
    // With the lock released, the next run converts X.TXT, keeps its original as X.BAK, renames
    // the older X.BAK to X.TMP and removes .1.ryk-neu.
    EXPECT_EQ(filesIn(target), (std::map<std::string, std::string>{
                                   {"X.TXT", "AE"}, {"X.BAK", "\xC4"}, {"X.TMP", "vorher"}}));
}

// A marker whose name is no bare text name of the folder is a leftover: it goes, and nothing
// outside the folder (or in a folder below it) is renamed.
TEST_F(DirectoryGuards, AMarkerNamingAFileElsewhereRenamesNothing) {
    const fs::path outside = root / "draussen";
    fs::create_directory(outside);
    fs::create_directory(target / "unten");
    const std::string separator(1, platform::pathSeparator());
    // Relative paths with either separator, an absolute path, and paths into the subfolder: none
    // is a bare name in the folder.
    const std::vector<std::string> named = {"../draussen/opfer.TXT", "..\\draussen\\opfer.TXT",
                                            (outside / "opfer.TXT").string(),
                                            "unten" + separator + "opfer.TXT", "unten/opfer.TXT"};
    for (const std::string& name : named) {
        // Each named text's .BAK is rewritten every round and must be the only file left beside
        // it, so no round's run moved it.
        test::writeFile(outside / "opfer.BAK", "Opfer");
        test::writeFile(target / "unten" / "opfer.BAK", "Unten");
        // The marker holds a single name followed by a line feed.
        file(".7.ryk-alt", name + "\n");
        const test::ProcessResult result = runOnTarget();
        EXPECT_EQ(filesIn(outside), (std::map<std::string, std::string>{{"opfer.BAK", "Opfer"}}))
            << name;
        EXPECT_EQ(filesIn(target / "unten"),
                  (std::map<std::string, std::string>{{"opfer.BAK", "Unten"}}))
            << name;
        EXPECT_FALSE(contains(result.out, "wieder in")) << name;
        EXPECT_TRUE(contains(result.out, test::inTextMode("- Datei .7.ryk-alt aus einem "
                                                          "abgebrochenen Lauf loeschen.\n")))
            << name;
        // The marker itself is deleted whatever name it held.
        EXPECT_FALSE(fs::exists(target / ".7.ryk-alt")) << name;
    }
}

// Only the program's exact names are its own; a user's files of a like form stay.
TEST_F(DirectoryGuards, FilesThatOnlyLookLikeTheProgramsOwnStay) {
    // Each name has text before the number, a number with a letter, or no number at all. They
    // differ from the bare .N.ryk-neu and .N.ryk-alt names the program uses, such as .1.ryk-neu
    // and .7.ryk-alt above.
    const std::map<std::string, std::string> users = {{"notes.2024.ryk-neu", "Notizen"},
                                                      {"plan.2.ryk-alt", "Plan"},
                                                      {"brief.TXT.3.ryk-alt", "brief.TXT\n"},
                                                      {"x.1a.ryk-neu", "x"},
                                                      {"ryk-neu", "kurz"}};
    for (const auto& [name, text] : users) {
        file(name, text);
    }
    // brief.BAK shows the run still does its usual work here: it becomes brief.TMP.
    file("brief.BAK", "Brief");
    const test::ProcessResult result = runOnTarget();
    EXPECT_FALSE(contains(result.out, "abgebrochenen Lauf"));
    std::map<std::string, std::string> expected = users;
    expected["brief.TMP"] = "Brief";
    // Every user file stays unchanged beside the renamed backup.
    EXPECT_EQ(filesIn(target), expected);
}

// The rewritten text keeps who may read and write it, the backup too.
TEST_F(DirectoryGuards, TheRewrittenTextKeepsItsPermissions) {
    using fs::perms;
    // Four modes, including read-only files and one with execute bits.
    const std::vector<perms> modes = {perms::owner_read | perms::owner_write,
                                      perms::owner_read | perms::group_read | perms::others_read,
                                      perms::owner_all | perms::group_read | perms::group_exec |
                                          perms::others_read | perms::others_exec,
                                      perms::owner_read | perms::owner_write | perms::group_read};
    for (std::size_t at = 0; at < modes.size(); ++at) {
        const std::string base = "t" + std::to_string(at);
        file(base + ".TXT", "\xFC");
        // The mode is set after writing, so a read-only mode cannot block writeFile.
        fs::permissions(target / (base + ".TXT"), modes[at]);
    }
    std::map<std::string, perms> before;
    // The modes are read back as the file system stored them, so a mode it cannot hold exactly
    // still compares equal after the run.
    for (std::size_t at = 0; at < modes.size(); ++at) {
        const std::string name = "t" + std::to_string(at) + ".TXT";
        before[name] = fs::status(target / name).permissions();
    }
    const test::ProcessResult result = runOnTarget();
    EXPECT_EQ(result.err, "");
    for (const auto& [name, permissions] : before) {
        const std::string backup = name.substr(0, name.size() - 4) + ".BAK";
        EXPECT_EQ(test::readFile(target / name), "ue") << name;
        EXPECT_EQ(fs::status(target / name).permissions(), permissions) << name;
        EXPECT_EQ(fs::status(target / backup).permissions(), permissions) << backup;
        // Owner write is added back so no read-only file is left for the temporary directory's
        // cleanup.
        fs::permissions(target / name, perms::owner_write, fs::perm_options::add);
        fs::permissions(target / backup, perms::owner_write, fs::perm_options::add);
    }
    // 2 × 4 = 8 files: each text and its backup, with no temporary left.
    EXPECT_EQ(filesIn(target).size(), 2 * modes.size());
}

}  // namespace
}  // namespace ryk
