// What other processes do while a directory run works on a folder: a second run, an editor
// that saves the text, a process that puts a file of its own under the run's temporary
// name. The run is held at one of its file-system calls (strace's delay injection) while the
// other process acts; each call of the run is taken in turn. .ci/run installs strace.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"
#include "support/traced_run.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Every call of the program that names a file, a directory or a descriptor of one.
const std::string fileSystemCalls =
    "openat,read,write,close,getdents64,newfstatat,fstat,lseek,fcntl,flock,renameat2,renameat,"
    "linkat,unlinkat,fchdir,fchmod,fchown,flistxattr";

// Long enough for the test to see the call held and act, on a busy machine too.
constexpr auto heldFor = std::chrono::milliseconds(400);

const std::string original =
    "Vorher: \xC4pfel und N\xFC\xDF"
    "e\n";
const std::string converted = "Vorher: AEpfel und Nuesze\n";
const std::string edited = "Nachher: \xD6l, viel l\xE4nger als vorher\n";
const std::string editedConverted = "Nachher: OEl, viel laenger als vorher\n";

std::map<std::string, std::string> filesIn(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        files[entry.path().filename().string()] = test::readFile(entry.path());
    }
    return files;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class HeldRun : public testing::Test {
protected:
    test::TemporaryDirectory root;
    fs::path folder = root / "texte";
    fs::path strace = test::findStrace();
    fs::path log = root / "calls.log";

    void SetUp() override {
        if (strace.empty()) {
            GTEST_SKIP() << "strace is not installed";
        }
    }

    void fillFolder() const {
        fs::remove_all(folder);
        fs::create_directory(folder);
        test::writeFile(folder / "X.TXT", original);
    }

    std::vector<std::string> alsoInjected;  // for every run

    test::ProcessResult traced(const std::string& injection) const {
        std::vector<std::string> injections = alsoInjected;
        if (!injection.empty()) {
            injections.push_back(injection);
        }
        return test::runTraced(
            {fileSystemCalls, {"/d:" + folder.string()}, root.path(), injections, log});
    }

    // Each call the run makes from the opening of its folder on: the program's start before
    // it touches no text.
    std::vector<test::Call> callsOfTheRun() {
        fillFolder();
        traced({});
        return test::callsFrom(test::loggedCalls(log), '"' + folder.string() + '"');
    }

    // True once the run is held at the call: its entry is the log's last, unfinished line.
    bool heldAt(const std::string& call, int number) const {
        const std::string text = test::readFile(log);
        if (text.empty() || text.back() == '\n') {
            return false;
        }
        const std::vector<std::string> calls = test::loggedCalls(log);
        int seen = 0;
        for (const std::string& line : calls) {
            seen += line.starts_with(call + "(") ? 1 : 0;
        }
        return seen == number && calls.back().starts_with(call + "(");
    }

    // Runs the program held at the call, does what while it is held, and returns the run's
    // result; false in acted when the run never got to be held there.
    test::ProcessResult runHeld(const std::string& call, int number,
                                const std::function<void()>& what, bool& acted) const {
        fs::remove(log);
        const std::string injection =
            call + ":delay_enter=" + std::to_string(std::chrono::microseconds(heldFor).count()) +
            ":when=" + std::to_string(number);
        test::ProcessResult result;
        std::thread run([&] { result = traced(injection); });
        acted = false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!acted && std::chrono::steady_clock::now() < giveUp) {
            if (fs::exists(log) && heldAt(call, number)) {
                what();
                acted = true;
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        run.join();
        return result;
    }

    void saveByRename() const {
        test::writeFile(folder / "X.TXT.gespeichert", edited);
        fs::rename(folder / "X.TXT.gespeichert", folder / "X.TXT");
    }
    void saveInPlace() const { test::writeFile(folder / "X.TXT", edited); }

    // The edit is in X.TXT, as saved or converted by a run that read it; only a run that
    // read the text before the edit and had put it in place leaves it a backup.
    void expectTheEditKept(const test::ProcessResult& result, const std::string& when) const {
        const std::map<std::string, std::string> files = filesIn(folder);
        const bool changedSaid =
            contains(result.err, "Die Datei X.TXT wurde waehrend der Umwandlung geaendert!");
        using Files = std::map<std::string, std::string>;
        if (files == Files{{"X.TXT", edited}}) {
            EXPECT_TRUE(changedSaid) << when;
            EXPECT_TRUE(
                contains(result.out, test::inTextMode("\n  DAT-Datei bleibt unveraendert!\n")))
                << when;
            return;
        }
        EXPECT_FALSE(changedSaid) << when;
        EXPECT_TRUE(files == (Files{{"X.TXT", editedConverted}, {"X.BAK", edited}}) ||
                    files == (Files{{"X.TXT", edited}, {"X.BAK", original}}))
            << when << ": X.TXT holds " << (files.count("X.TXT") != 0 ? files.at("X.TXT") : "-")
            << ", " << files.size() << " files";
    }

    void saveDuringEveryCall(const std::function<void()>& save) {
        int held = 0;
        for (const auto& [call, number, line] : callsOfTheRun()) {
            fillFolder();
            bool acted = false;
            const test::ProcessResult result = runHeld(call, number, save, acted);
            const std::string when = "saved during " + call + " " + std::to_string(number);
            EXPECT_EQ(result.status, 0) << when;
            if (acted) {
                ++held;
                expectTheEditKept(result, when);
            }
        }
        EXPECT_GT(held, 10);
    }
};

TEST_F(HeldRun, AnEditSavedByRenameAtAnyCallIsKept) {
    saveDuringEveryCall([this] { saveByRename(); });
}

// Without hard links the text is renamed to its backup, and the name is checked around it.
TEST_F(HeldRun, AnEditSavedByRenameAtAnyCallOfARunWithoutHardLinksIsKept) {
    alsoInjected = {"linkat:error=EPERM"};
    saveDuringEveryCall([this] { saveByRename(); });
}

TEST_F(HeldRun, AnEditWrittenInPlaceAtAnyCallIsKept) {
    saveDuringEveryCall([this] { saveInPlace(); });
}

// A process that puts its own file under the run's temporary name before the run puts it in
// place never gets it the text's name. (Once the names are exchanged, a file put under the
// text's name is a save like any other.)
TEST_F(HeldRun, AFileSlippedUnderTheTemporaryNameNeverTakesTheTextsName) {
    const std::string foreign = "fremd\n";
    int slipped = 0;
    for (const auto& [call, number, line] : callsOfTheRun()) {
        if (contains(line, "RENAME_EXCHANGE")) {
            break;
        }
        fillFolder();
        bool acted = false;
        bool slippedHere = false;
        const test::ProcessResult result = runHeld(
            call, number,
            [&] {
                if (fs::exists(folder / ".1.ryk-neu")) {
                    test::writeFile(root / "fremd", foreign);
                    fs::rename(root / "fremd", folder / ".1.ryk-neu");
                    slippedHere = true;
                }
            },
            acted);
        const std::string when = "slipped during " + call + " " + std::to_string(number);
        EXPECT_EQ(result.status, 0) << when;
        if (!slippedHere) {
            continue;
        }
        ++slipped;
        const std::map<std::string, std::string> files = filesIn(folder);
        ASSERT_EQ(files.count("X.TXT"), 1U) << when;
        EXPECT_NE(files.at("X.TXT"), foreign) << when;
        if (files.at("X.TXT") == converted) {
            EXPECT_EQ(files.count("X.BAK") != 0 ? files.at("X.BAK") : "", original) << when;
        } else {
            EXPECT_EQ(files.at("X.TXT"), original) << when;
        }
    }
    EXPECT_GT(slipped, 2);
}

// A second run while the first converts: it changes nothing and says so, and the first
// completes as if alone.
TEST_F(HeldRun, ASecondRunOnTheFolderChangesNothing) {
    // The first run is held right after it created its temporary file.
    test::Call afterCreating;
    const std::vector<test::Call> calls = callsOfTheRun();
    for (std::size_t at = 0; at + 1 < calls.size(); ++at) {
        if (contains(calls[at].line, "\".1.ryk-neu\"")) {
            afterCreating = calls[at + 1];
            break;
        }
    }
    ASSERT_FALSE(afterCreating.name.empty());
    fillFolder();
    test::writeFile(folder / "alt.BAK", "alt");
    test::ProcessResult second;
    std::map<std::string, std::string> duringTheFirst;
    bool acted = false;
    const test::ProcessResult first = runHeld(
        afterCreating.name, afterCreating.number,
        [&] {
            duringTheFirst = filesIn(folder);
            second = test::runProgram({"/d:" + folder.string()}, root.path());
        },
        acted);
    ASSERT_TRUE(acted);
    EXPECT_EQ(second.err, "Das Verzeichnis " + folder.string() +
                              " wird gerade von einem anderen Lauf bearbeitet und bleibt "
                              "unveraendert!");
    EXPECT_EQ(second.out, test::bannerFor(test::programFileName()) +
                              "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. "
                              "Es lautet: " +
                              folder.string() + "\n" + test::cascadeClosing(0));
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(filesIn(folder), (std::map<std::string, std::string>{
                                   {"X.TXT", converted}, {"X.BAK", original}, {"alt.TMP", "alt"}}));
    EXPECT_EQ(duringTheFirst.count(".1.ryk-neu"), 1U);
}

}  // namespace
}  // namespace ryk
