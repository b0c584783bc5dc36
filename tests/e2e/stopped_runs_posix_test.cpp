// Directory runs stopped (SIGKILL) or failing at every file-system call they make, each
// followed by three complete runs. After every run each text that the two generations of
// backups must keep is found byte for byte in its .TXT, .BAK or .TMP file, a stopped or
// failed run counting as one run of the rotation; no .TXT file ever holds a part of a text;
// and after the complete runs the folder holds exactly the texts and their backups again.
// strace stops and fails the calls (its fault injection); .ci/run installs it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "support/fat_volume.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"
#include "support/traced_run.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Every call of the program that names a file, a directory or a descriptor of one.
const std::string fileSystemCalls =
    "openat,read,write,close,getdents64,newfstatat,fstat,lseek,fcntl,renameat2,renameat,linkat,"
    "unlinkat,fchdir,fdatasync,fsync";

struct Generations {
    std::string text;
    std::string rewritten;  // what the program makes of text
    std::string backup;
    std::string olderBackup;
};

const std::map<std::string, Generations> startingTexts = {
    {"a", {"Jetzt a: \xE4\xF6\xDF\n", "Jetzt a: aeoesz\n", "Vorher a\n", "Uralt a\n"}},
    {"b", {"Jetzt b:\n\xDC\x62\x65r \xC4pfel", "Jetzt b:\nUEber AEpfel", "Vorher b", "Uralt b"}},
    {"c", {"Jetzt c: ohne Umlaut\n", "Jetzt c: ohne Umlaut\n", "", "Uralt c\n"}},
};

// The two texts of one base name that the rotation keeps after a run: the text that stood
// under .TXT when the run started, and the one that stood there when the run before started.
struct Kept {
    std::string current;
    std::string previous;
};

class StoppedRuns : public testing::Test {
protected:
    test::TemporaryDirectory root;
    fs::path folder = root / "texte";
    fs::path strace = test::findStrace();
    std::map<std::string, Kept> kept;
    std::vector<std::string> options;  // given before the folder
    bool inDirectoryMode = true;       // else the options name the files

    void SetUp() override {
        if (strace.empty()) {
            GTEST_SKIP() << "strace is not installed";
        }
    }

    // The three texts with an older backup and a still older one each.
    void fillFolder() {
        fs::remove_all(folder);
        fs::create_directory(folder);
        kept.clear();
        for (const auto& [base, texts] : startingTexts) {
            test::writeFile(folder / (base + ".TXT"), texts.text);
            test::writeFile(folder / (base + ".BAK"), texts.backup);
            test::writeFile(folder / (base + ".TMP"), texts.olderBackup);
            kept[base] = {texts.text, texts.backup};
        }
    }

    test::ProcessResult traced(const std::vector<std::string>& injections,
                               const fs::path& log = "/dev/null", bool merge = false) const {
        std::vector<std::string> arguments = options;
        if (inDirectoryMode) {
            arguments.push_back("/d:" + folder.string());
        }
        return test::runTraced({fileSystemCalls, arguments, root.path(), injections, log, merge});
    }

    // The calls a run of the program makes on the folder as it is, one line each.
    std::vector<std::string> recordCalls(const std::vector<std::string>& injections) const {
        const fs::path log = root / "calls.log";
        traced(injections, log);
        std::vector<std::string> calls = test::loggedCalls(log);
        fs::remove(log);
        return calls;
    }

    static std::string rewrittenFrom(const std::string& text) {
        for (const auto& [base, texts] : startingTexts) {
            if (text == texts.text) {
                return texts.rewritten;
            }
        }
        return text;  // rewritten before: nothing is left to replace
    }

    bool holds(const std::string& base, const std::string& text) const {
        for (const char* suffix : {".TXT", ".BAK", ".TMP"}) {
            const fs::path file = folder / (base + suffix);
            if (fs::is_regular_file(file) && test::readFile(file) == text) {
                return true;
            }
        }
        return false;
    }

    void expectEveryTextKept(const std::string& when, bool completed) const {
        for (const auto& [base, texts] : kept) {
            EXPECT_TRUE(holds(base, texts.current)) << base << " lost " << when;
            EXPECT_TRUE(holds(base, texts.previous)) << base << "'s backup lost " << when;
            const fs::path text = folder / (base + ".TXT");
            if (completed) {
                ASSERT_TRUE(fs::is_regular_file(text)) << base << " " << when;
                EXPECT_EQ(test::readFile(text), rewrittenFrom(texts.current)) << base << when;
                EXPECT_EQ(test::readFile(folder / (base + ".BAK")), texts.current) << base << when;
            } else if (fs::exists(text)) {
                const std::string content = test::readFile(text);
                EXPECT_TRUE(content == texts.current || content == rewrittenFrom(texts.current))
                    << base << ".TXT holds a part of a text " << when;
            }
        }
    }

    // The next run starts from the text under .TXT, or from the backup that it gives back
    // its name to.
    void startNextRun() {
        for (auto& [base, texts] : kept) {
            const fs::path text = folder / (base + ".TXT");
            texts.previous = texts.current;
            if (fs::is_regular_file(text)) {
                texts.current = test::readFile(text);
            }
        }
    }

    // The run that was stopped or failed, then three complete ones.
    void expectNothingLost(const std::string& when) {
        expectEveryTextKept("after the run " + when, false);
        for (int run = 1; run <= 3; ++run) {
            startNextRun();
            const test::ProcessResult result =
                test::runProgram({"/d:" + folder.string()}, root.path());
            EXPECT_EQ(result.status, 0);
            EXPECT_EQ(result.err, "") << when;
            expectEveryTextKept("after run " + std::to_string(run) + " after the run " + when,
                                true);
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 9)
            << "files of the program's own left " << when;
    }

    // The calls that the directory run makes from the opening of its folder on.
    std::vector<test::Call> callsOfTheRun(const std::vector<std::string>& alsoInjected) {
        fillFolder();
        return test::callsFrom(recordCalls(alsoInjected), '"' + folder.string() + '"');
    }

    // Stops the run at every call it makes, one run per call.
    void stopAtEveryCall(const std::vector<std::string>& alsoInjected) {
        const std::vector<test::Call> calls = callsOfTheRun(alsoInjected);
        // Without these calls recorded, the run would be stopped nowhere.
        for (const char* call : {"openat", "write", "close", "linkat"}) {
            ASSERT_TRUE(test::makes(calls, call)) << call;
        }
        for (const test::Call& call : calls) {
            fillFolder();
            std::vector<std::string> injections = alsoInjected;
            const std::string at = call.name + ":signal=KILL:when=" + std::to_string(call.number);
            injections.push_back(at);
            EXPECT_EQ(traced(injections).status, test::killedStatus);
            expectNothingLost("stopped at " + at);
        }
    }

    // Makes each call that could fail for the disk fail in turn, one run per call: creating a
    // file or writing as on a full disk, the other calls as on a bad disk.
    void failEveryCall(const std::map<std::string, std::string>& failures) {
        const std::vector<test::Call> calls = callsOfTheRun({});
        for (const auto& [call, error] : failures) {
            ASSERT_TRUE(test::makes(calls, call)) << call;
        }
        for (const test::Call& call : calls) {
            const auto failure = failures.find(call.name);
            if (failure == failures.end()) {
                continue;
            }
            fillFolder();
            const std::string injection =
                call.name + ":error=" + failure->second + ":when=" + std::to_string(call.number);
            EXPECT_EQ(traced({injection}).status, 0) << injection;
            expectNothingLost("with " + injection);
        }
    }
};

const std::map<std::string, std::string> diskFailures = {
    {"openat", "ENOSPC"}, {"write", "ENOSPC"}, {"close", "EIO"},    {"read", "EIO"},
    {"renameat2", "EIO"}, {"linkat", "EIO"},   {"unlinkat", "EIO"}, {"newfstatat", "EIO"}};

TEST_F(StoppedRuns, NoTextIsLostWhereverARunIsStopped) { stopAtEveryCall({}); }

// Without hard links the backup is a copy of the text.
TEST_F(StoppedRuns, NoTextIsLostWhereverARunWithoutHardLinksIsStopped) {
    stopAtEveryCall({"linkat:error=EPERM"});
}

// Each rewritten text is on the disk before it takes its name, and the folder's names are on
// the disk before the run ends: a text reported converted survives a power loss.
TEST_F(StoppedRuns, EveryTextReachesTheDiskBeforeItTakesItsName) {
    fillFolder();
    const std::vector<std::string> calls = recordCalls({});
    std::map<std::string, std::size_t> flushedAt;  // a scratch file's name: its fdatasync
    std::map<std::string, std::string> nameOf;     // a descriptor: the scratch file's name
    std::size_t lastChange = 0;
    std::size_t placed = 0;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const std::string& line = calls[at];
        const std::size_t quote = line.find("\".");
        if (line.starts_with("openat(") && line.find("O_CREAT|O_EXCL") != std::string::npos &&
            quote != std::string::npos) {
            nameOf[line.substr(line.rfind("= ") + 2)] =
                line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
        } else if (line.starts_with("fdatasync(") && line.ends_with("= 0")) {
            const std::string descriptor = line.substr(10, line.find(')') - 10);
            flushedAt[nameOf[descriptor]] = at;
        } else if (line.starts_with("renameat")) {
            lastChange = at;
            for (const auto& [descriptor, name] : nameOf) {
                if (line.find('"' + name + '"') != std::string::npos &&
                    name.ends_with(".ryk-neu")) {
                    ASSERT_TRUE(flushedAt.contains(name)) << line;
                    EXPECT_LT(flushedAt[name], at) << line;
                    ++placed;
                }
            }
        } else if (line.starts_with("unlinkat(")) {
            lastChange = at;
        }
    }
    EXPECT_EQ(placed, startingTexts.size());
    const auto stored = std::find_if(calls.begin() + static_cast<std::ptrdiff_t>(lastChange),
                                     calls.end(), [](const std::string& line) {
                                         return line.starts_with("fsync(") && line.ends_with("= 0");
                                     });
    EXPECT_NE(stored, calls.end()) << "no fsync after the last change of the folder";
}

TEST_F(StoppedRuns, NoTextIsLostWhereverACallFails) { failEveryCall(diskFailures); }

// The folder on a FAT volume of fusefat: no hard links, and RENAME_NOREPLACE and
// RENAME_EXCHANGE refused with EINVAL, so that every rename follows a check that its new name
// is free and every backup is a copy.
class StoppedRunsOnFat : public StoppedRuns {
protected:
    test::FatVolume volume{root.path()};

    void SetUp() override {
        StoppedRuns::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_FALSE(volume.missingTool()) << volume.problem();
        if (!volume.mounted()) {
            GTEST_SKIP() << volume.problem();
        }
        folder = volume / "texte";
    }
};

TEST_F(StoppedRunsOnFat, NoTextIsLostWhereverARunIsStopped) { stopAtEveryCall({}); }

// The renames that fall back on a check also fail where the disk would fail them.
TEST_F(StoppedRunsOnFat, NoTextIsLostWhereverACallFails) {
    std::map<std::string, std::string> failures = diskFailures;
    failures["renameat"] = "EIO";
    failEveryCall(failures);
}

// One text and a fault of the disk while it is converted: the report says what failed, the
// text stays whole under its name, and nothing else is left.
class DiskFault : public StoppedRuns {
protected:
    std::string text;

    void useText(std::string content) {
        text = std::move(content);
        restoreFolder();
    }
    void restoreFolder() const {
        fs::remove_all(folder);
        fs::create_directory(folder);
        test::writeFile(folder / "x.TXT", text);
    }
    // The run with the fault at the after-th call of its kind from the line that holds from
    // on; both streams in one.
    test::ProcessResult runWithFault(const std::string& call, const std::string& error,
                                     const std::string& from, int after) const {
        int number = 0;
        for (const test::Call& each : test::callsFrom(recordCalls({}), from)) {
            if (each.name == call && --after == 0) {
                number = each.number;
                break;
            }
        }
        EXPECT_GT(number, 0) << call << " after " << from;
        restoreFolder();
        return traced({call + ":error=" + error + ":when=" + std::to_string(number)}, "/dev/null",
                      true);
    }
    void expectTheTextAlone() const {
        EXPECT_EQ(test::readFile(folder / "x.TXT"), text);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
    static std::string announced() {
        return "x.TXT\n- Datei x.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
               std::string(test::converterHeading);
    }
};

const std::string keptUnchanged = "\n  DAT-Datei bleibt unveraendert!\n";

TEST_F(DiskFault, AFullDiskLeavesTheText) {
    useText(
        "Gr\xFC\xDF"
        "e");
    const test::ProcessResult result = runWithFault("write", "ENOSPC", "\".1.ryk-neu\"", 1);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(
        result.out.find(announced() + std::string(test::columnHeader) +
                        test::lineReport(1,
                                         "Gr\xFC\xDF"
                                         "e") +
                        std::string(7, '\b') + test::hit(3, "\xFC", "ue") + "\b\b" +
                        test::hit(5, "\xDF", "sz") + "\b\b" +
                        "Die Datei x.TXT wurde NICHT vollstaendig geschrieben!" + keptUnchanged),
        std::string::npos)
        << result.out;
    expectTheTextAlone();
}

TEST_F(DiskFault, NoFreeInodeLeavesTheText) {
    useText("\xC4");
    const test::ProcessResult result = runWithFault("openat", "ENOSPC", "\".1.ryk-neu\"", 1);
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find(announced() + test::notOpened("x.TXT") + keptUnchanged),
              std::string::npos)
        << result.out;
    expectTheTextAlone();
}

TEST_F(DiskFault, AReadErrorInTheMiddleLeavesTheWholeText) {
    // Its first line decides the encoding at once: ß at an even and at an odd place.
    std::string lines =
        "Stra\xDF"
        "e, Gro\xDF"
        "e\n";
    for (int line = 0; line < 20000; ++line) {
        lines += "Zeile " + std::to_string(line) + " mit \xF6l\n";
    }
    useText(lines);
    const test::ProcessResult result = runWithFault("read", "EIO", "\"x.TXT\", O_RDONLY", 2);
    EXPECT_EQ(result.status, 0);
    // The first block of the file is reported, the rest never read.
    EXPECT_NE(result.out.find("\n1001(16): Zeile 999 mit \xF6l: "), std::string::npos);
    EXPECT_EQ(result.out.find("\n10001("), std::string::npos);
    EXPECT_NE(result.out.find("\b\bDie Datei " + (folder / "x.TXT").string() +
                              " wurde NICHT vollstaendig gelesen!" + keptUnchanged),
              std::string::npos);
    expectTheTextAlone();
}

// A read that fails while the encoding is decided, whichever of its reads it is: the text
// is not guessed at, it stays whole under its name, and a run with a long option ends with
// status 1.
TEST_F(DiskFault, AReadErrorWhileTheEncodingIsDecidedLeavesTheText) {
    // UTF-8 over two blocks: the decision reads them and the end.
    useText(std::string(70000, 'x') +
            "\nGr\xC3\xBC\xC3\x9F"
            "e\n");
    for (int read = 1; read <= 3; ++read) {
        const test::ProcessResult result = runWithFault("read", "EIO", "\"x.TXT\", O_RDONLY", read);
        EXPECT_EQ(result.status, 0) << "read " << read;
        EXPECT_NE(result.out.find(announced() + "Die Datei " + (folder / "x.TXT").string() +
                                  " wurde NICHT vollstaendig gelesen!" + keptUnchanged),
                  std::string::npos)
            << "read " << read << ": " << result.out;
        expectTheTextAlone();
    }
    options = {"--leise"};
    const test::ProcessResult quiet = runWithFault("read", "EIO", "\"x.TXT\", O_RDONLY", 2);
    EXPECT_EQ(quiet.status, 1);
    // The long option brings the cause of the failure, here the system's own words.
    EXPECT_EQ(quiet.out, "Die Datei " + (folder / "x.TXT").string() +
                             " wurde NICHT vollstaendig gelesen!\n  Grund: " + std::strerror(EIO) +
                             keptUnchanged);
    expectTheTextAlone();
}

// The same in single-file mode: no output is made.
TEST_F(DiskFault, InSingleFileModeAReadErrorWhileTheEncodingIsDecidedMakesNoOutput) {
    useText(std::string(70000, 'x') +
            "\nGr\xC3\xBC\xC3\x9F"
            "e\n");
    const std::string input = (folder / "x.TXT").string();
    options = {"--eingabe=" + input, "--ausgabe=" + (folder / "y.TXT").string()};
    inDirectoryMode = false;
    for (int read = 1; read <= 3; ++read) {
        const test::ProcessResult result =
            runWithFault("read", "EIO", input + "\", O_RDONLY", read);
        EXPECT_EQ(result.status, 1) << "read " << read;
        EXPECT_NE(result.out.find(std::string(test::converterHeading) + "Die Datei " + input +
                                  " wurde NICHT vollstaendig gelesen!"),
                  std::string::npos)
            << "read " << read << ": " << result.out;
        expectTheTextAlone();
    }
}

}  // namespace
}  // namespace ryk
