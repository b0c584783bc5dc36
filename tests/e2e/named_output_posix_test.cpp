// A named output of single-file mode as only POSIX systems can test it: the run stopped or
// failing at every system call it makes, a full disk, the access the output gets, links,
// folders that others may write to, and the order in which texts reach the disk.
// strace stops and fails the calls (its fault injection); .ci/run installs it.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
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
    "unlinkat,fchdir,readlinkat,faccessat2,fchmod,fchown,flock,fdatasync,fsync";

std::string manyLines(std::string_view line, int count) {
    std::string lines;
    for (int number = 0; number < count; ++number) {
        lines += line;
    }
    return lines;
}

// Large enough to be read and written in more than one call.
const std::string text = manyLines(
    "Gr\xF6\xDF"
    "e \xC4pfel\n",
    12000);
const std::string convertedText = manyLines("Groesze AEpfel\n", 12000);
const std::string previousOutput = "das alte Ergebnis\n";

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

class NamedOutput : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    fs::path strace = test::findStrace();
    std::vector<std::string> arguments{"--eingabe=UmlMit.TXT", "--ausgabe=out.txt"};

    void fill() const {
        for (const std::string& name : namesIn(directory.path())) {
            fs::remove_all(directory / name);
        }
        test::writeFile(directory / "UmlMit.TXT", text);
        test::writeFile(directory / "out.txt", previousOutput);
    }

    test::ProcessResult traced(const std::vector<std::string>& injections,
                               const fs::path& log = "/dev/null") const {
        return test::runTraced(
            {fileSystemCalls, arguments, directory.path(), injections, log.string()});
    }

    // The calls that a run makes from the opening of the input on.
    std::vector<test::Call> callsOfTheRun() const {
        fill();
        const fs::path log = directory.path().string() + ".calls";
        traced({}, log);
        const std::vector<std::string> lines = test::loggedCalls(log);
        fs::remove(log);
        return test::callsFrom(lines, "\"UmlMit.TXT\"");
    }

    // The output holds its text or the whole new one; a run to its end then leaves the input
    // and the output alone, with the new text.
    void expectNothingLost(const std::string& when) const {
        const std::string held = test::readFile(directory / "out.txt");
        EXPECT_TRUE(held == previousOutput || held == convertedText)
            << "out.txt holds " << held.size() << " bytes " << when;
        const test::ProcessResult next = test::runProgram(arguments, directory.path());
        EXPECT_EQ(next.status, 0) << when;
        EXPECT_TRUE(test::readFile(directory / "out.txt") == convertedText) << when;
        EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"UmlMit.TXT", "out.txt"}))
            << when;
    }
};

TEST_F(NamedOutput, WhereverARunIsStoppedTheOutputHoldsTheOldOrTheWholeNewText) {
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    const std::vector<test::Call> calls = callsOfTheRun();
    for (const char* call : {"openat", "read", "write", "fdatasync", "renameat", "fsync"}) {
        ASSERT_TRUE(test::makes(calls, call)) << call;
    }
    for (const test::Call& call : calls) {
        fill();
        const std::string at = call.name + ":signal=KILL:when=" + std::to_string(call.number);
        EXPECT_EQ(traced({at}).status, test::killedStatus) << at;
        expectNothingLost("stopped at " + at);
    }
}

TEST_F(NamedOutput, WhereverACallFailsTheOutputHoldsTheOldOrTheWholeNewText) {
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    const std::map<std::string, std::string> failures = {
        {"openat", "ENOSPC"},  {"write", "ENOSPC"},  {"close", "EIO"},      {"read", "EIO"},
        {"renameat", "EIO"},   {"fdatasync", "EIO"}, {"newfstatat", "EIO"}, {"fchmod", "EPERM"},
        {"getdents64", "EIO"}, {"flock", "ENOLCK"},  {"fsync", "EIO"}};
    const std::vector<test::Call> calls = callsOfTheRun();
    for (const auto& [call, error] : failures) {
        ASSERT_TRUE(test::makes(calls, call)) << call;
    }
    for (const test::Call& call : calls) {
        const auto failure = failures.find(call.name);
        if (failure == failures.end()) {
            continue;
        }
        fill();
        const std::string injection =
            call.name + ":error=" + failure->second + ":when=" + std::to_string(call.number);
        const test::ProcessResult result = traced({injection});
        const bool converted = test::readFile(directory / "out.txt") == convertedText;
        EXPECT_EQ(result.status, converted ? 0 : 1) << injection << result.err;
        expectNothingLost("with " + injection);
    }
}

// A read error in the middle of the input: the message, and the output as it was.
TEST_F(NamedOutput, AReadErrorLeavesTheOutputAsItWas) {
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    std::vector<int> reads;
    for (const test::Call& call : callsOfTheRun()) {
        if (call.name == "read") {
            reads.push_back(call.number);
        }
    }
    ASSERT_GE(reads.size(), 3U);
    fill();
    const test::ProcessResult result = traced({"read:error=EIO:when=" + std::to_string(reads[1])});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "Die Datei UmlMit.TXT wurde NICHT vollstaendig gelesen!\n  Grund (Eingabe): " +
                  platform::failureOfSystemCode(EIO).systemText + "\n");
    EXPECT_EQ(test::readFile(directory / "out.txt"), previousOutput);
    EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"UmlMit.TXT", "out.txt"}));
}

// A disk that is full while the text is written: the output keeps its text.
TEST_F(NamedOutput, AFullDiskLeavesTheOutputAsItWas) {
    const fs::path disk = directory / "disk";
    fs::create_directory(disk);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    test::writeFile(disk / "UmlMit.TXT", text.substr(0, 100 * 1024));
    test::writeFile(disk / "out.txt", previousOutput);
    test::writeFile(disk / "filler", std::string(std::size_t{100} * 1024, 'x'));
    const test::ProcessResult result = test::runProgram(arguments, disk);
    const std::string held = test::readFile(disk / "out.txt");
    const std::vector<std::string> names = namesIn(disk);
    ::umount(disk.c_str());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "Die Datei out.txt wurde NICHT vollstaendig geschrieben!\n"
              "  Grund (Ausgabe): kein Platz auf dem Datentraeger\n");
    EXPECT_EQ(held, previousOutput);
    EXPECT_EQ(names, (std::vector<std::string>{"UmlMit.TXT", "filler", "out.txt"}));
}

// A new output gets the input's permission bits less the umask; one that is replaced keeps
// its own, but never more than the input has.
TEST_F(NamedOutput, TheOutputNeverGivesMoreAccessThanTheInput) {
    struct Case {
        mode_t input;
        mode_t output;  // 0: no output yet
        mode_t expected;
    };
    const std::vector<Case> cases{{0600, 0, 0600},    {0640, 0, 0640},    {0666, 0, 0644},
                                  {0600, 0644, 0600}, {0640, 0644, 0640}, {0644, 0640, 0640},
                                  {0755, 0600, 0600}};
    const mode_t mask = ::umask(022);
    for (const Case& access : cases) {
        SCOPED_TRACE(std::to_string(access.input) + " " + std::to_string(access.output));
        fill();
        ::chmod((directory / "UmlMit.TXT").c_str(), access.input);
        if (access.output == 0) {
            fs::remove(directory / "out.txt");
        } else {
            ::chmod((directory / "out.txt").c_str(), access.output);
        }
        const test::ProcessResult result = test::runProgram(arguments, directory.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(test::readFile(directory / "out.txt") == convertedText);
        EXPECT_EQ(modeOf(directory / "out.txt"), access.expected);
    }
    ::umask(mask);
}

TEST_F(NamedOutput, AReplacedOutputKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    fill();
    ASSERT_EQ(::chown((directory / "out.txt").c_str(), 4242, 4343), 0);
    EXPECT_EQ(test::runProgram(arguments, directory.path()).status, 0);
    struct stat status {};
    ASSERT_EQ(::stat((directory / "out.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4242U);
    EXPECT_EQ(status.st_gid, 4343U);
}

// A link at the output's name stays; its target takes the text, also when it is missing, and
// is left as it was when the run fails.
TEST_F(NamedOutput, ALinkIsFollowedAndStays) {
    fill();
    fs::create_directory(directory / "ziel");
    fs::remove(directory / "out.txt");
    fs::create_symlink("ziel/echt.txt", directory / "out.txt");
    EXPECT_EQ(test::runProgram(arguments, directory.path()).status, 0);
    EXPECT_TRUE(fs::is_symlink(directory / "out.txt"));
    EXPECT_TRUE(test::readFile(directory / "ziel" / "echt.txt") == convertedText);

    test::writeFile(directory / "ziel" / "echt.txt", previousOutput);
    fs::create_symlink("/dev/zero", directory / "endlos");
    const test::ProcessResult failed =
        test::runProgram({"--eingabe=endlos", "--ausgabe=out.txt"}, directory.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(fs::is_symlink(directory / "out.txt"));
    EXPECT_EQ(test::readFile(directory / "ziel" / "echt.txt"), previousOutput);
    EXPECT_EQ(namesIn(directory / "ziel"), std::vector<std::string>{"echt.txt"});
}

// In a folder that anyone may write to, with the sticky bit (as /tmp), a link or a file
// that another user put at the output's name is refused, as the kernel's protected_symlinks
// and protected_regular rules have it: the user's text would go where that user chose.
TEST_F(NamedOutput, InASharedFolderAnotherUsersLinkOrFileIsRefused) {
    const fs::path setpriv = "/usr/bin/setpriv";
    if (::geteuid() != 0 || !fs::exists(setpriv)) {
        GTEST_SKIP() << "needs root and setpriv to act as two other users";
    }
    const fs::path shared = directory / "shared";
    fs::create_directory(shared);
    ::chmod(directory.path().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    const fs::path program = directory / "ryk";
    fs::copy_file(test::programUnderTest(), program);
    ::chmod(program.c_str(), 0755);
    test::writeFile(shared / "UmlMit.TXT", text);
    ::chmod((shared / "UmlMit.TXT").c_str(), 0644);
    const fs::path target = directory / "opfer.txt";
    test::writeFile(target, previousOutput);
    ::chmod(target.c_str(), 0666);
    constexpr uid_t intruder = 4242;
    constexpr uid_t user = 4343;
    const auto asUser = [&](uid_t id, const std::string& output) {
        const std::string identity = std::to_string(id);
        return test::runProcess({setpriv,
                                 {"--reuid=" + identity, "--regid=" + identity, "--clear-groups",
                                  program.string(), "--eingabe=UmlMit.TXT", "--ausgabe=" + output},
                                 shared});
    };
    fs::create_symlink(target, shared / "link.txt");
    ASSERT_EQ(::lchown((shared / "link.txt").c_str(), intruder, intruder), 0);
    test::writeFile(shared / "fremd.txt", previousOutput);
    ::chmod((shared / "fremd.txt").c_str(), 0666);
    ASSERT_EQ(::chown((shared / "fremd.txt").c_str(), intruder, intruder), 0);
    for (const std::string output : {"link.txt", "fremd.txt"}) {
        SCOPED_TRACE(output);
        const test::ProcessResult result = asUser(user, output);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  test::notOpened(output) + "\n  Grund (Ausgabe): Zugriff verweigert\n");
    }
    EXPECT_EQ(test::readFile(target), previousOutput);
    EXPECT_EQ(test::readFile(shared / "fremd.txt"), previousOutput);
    EXPECT_TRUE(fs::is_symlink(shared / "link.txt"));
    // The user's own link is followed.
    ASSERT_EQ(::lchown((shared / "link.txt").c_str(), user, user), 0);
    ::chmod(directory.path().c_str(), 0777);
    EXPECT_EQ(asUser(user, "link.txt").status, 0);
    EXPECT_TRUE(test::readFile(target) == convertedText);
    EXPECT_TRUE(fs::is_symlink(shared / "link.txt"));
}

// The rewritten text is on the disk before it takes the output's name, and the name is on
// the disk before the run ends: fdatasync of the scratch file, the rename, fsync of the
// folder, in this order.
TEST_F(NamedOutput, TheTextReachesTheDiskBeforeItTakesItsName) {
    if (strace.empty()) {
        GTEST_SKIP() << "strace is not installed";
    }
    std::vector<std::string> calls;
    for (const test::Call& call : callsOfTheRun()) {
        calls.push_back(call.line);
    }
    const auto find = [&calls](const std::string& start, const std::string& holding) {
        return std::find_if(calls.begin(), calls.end(),
                            [&](const std::string& line) {
                                return line.starts_with(start) &&
                                       line.find(holding) != std::string::npos;
                            }) -
               calls.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(calls.size());
    const std::ptrdiff_t created = find("openat(", ".1.ryk-neu\", O_WRONLY|O_CREAT|O_EXCL");
    ASSERT_LT(created, end);
    const std::string& creation = calls[static_cast<std::size_t>(created)];
    const std::string scratch = creation.substr(creation.rfind("= ") + 2);
    const std::ptrdiff_t flushed = find("fdatasync(" + scratch + ")", "= 0");
    const std::ptrdiff_t renamed = find("renameat(", "\".1.ryk-neu\", ");
    const std::ptrdiff_t folderStored = find("fsync(", "= 0");
    EXPECT_LT(created, flushed);
    EXPECT_LT(flushed, renamed);
    EXPECT_LT(renamed, folderStored);
    EXPECT_LT(folderStored, end);
    EXPECT_TRUE(test::readFile(directory / "out.txt") == convertedText);
}

}  // namespace
}  // namespace ryk
