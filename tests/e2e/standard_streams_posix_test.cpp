// The built program where a POSIX system can stop or mislead it: a reader of its report that
// goes away, a file size limit, a folder reached through a symbolic link and "..", and a
// named pipe in the place of the help document.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "console/failure_report.h"
#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Far more report than a pipe holds, so that the program still writes when the reader of
// its report is gone.
std::string manyLines(std::string_view line, int count) {
    std::string text;
    for (int number = 0; number < count; ++number) {
        text += line;
    }
    return text;
}

const std::string text = manyLines(
    "Gr\xF6\xDF"
    "e\n",
    20000);
const std::string convertedText = manyLines("Groesze\n", 20000);

class StandardStreamsPosix : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    // Runs the program as the last command of a shell line, "$0" standing for it.
    test::ProcessResult runInShell(const std::string& line,
                                   const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> words{"-c", line, test::programUnderTest().string()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return test::runProcess({"/bin/sh", words, directory.path()});
    }

    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ryk | head -c 10: the report ends with the reader, the conversion goes on to its end.
TEST_F(StandardStreamsPosix, AReaderThatGoesAwayEndsOnlyTheReport) {
    test::writeFile(directory / "UmlMit.TXT", text);
    const test::ProcessResult result =
        runInShell(R"({ "$0"; echo $? > status; } | head -c 10 > head)");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");
    EXPECT_EQ(test::readFile(directory / "head").size(), 10U);
    EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == convertedText);
}

// After the first write that fails the report ends: the program's system calls, traced,
// show no write to standard output after it.
TEST_F(StandardStreamsPosix, AfterAFailedWriteNothingMoreGoesToStandardOutput) {
    if (!fs::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed";
    }
    test::writeFile(directory / "UmlMit.TXT", text);
    // LeakSanitizer cannot work under ptrace: a sanitizer build runs traced without it
    // (as test::tracedEnvironment sets it for the traced runs of the other tests).
    const test::ProcessResult result = runInShell(
        R"(ASAN_OPTIONS=detect_leaks=0 /usr/bin/strace -qq -e trace=write -o trace "$0" |)"
        R"( head -c 10 > head)");
    EXPECT_EQ(result.err, "");
    std::vector<std::string> writes;
    for (const std::string& line : test::splitAt(test::readFile(directory / "trace"), '\n')) {
        if (line.starts_with("write(1,")) {
            writes.push_back(line);
        }
    }
    const auto failed = std::find_if(writes.begin(), writes.end(), [](const std::string& line) {
        return line.find("= -1 EPIPE") != std::string::npos;
    });
    ASSERT_NE(failed, writes.end());
    EXPECT_EQ(failed + 1, writes.end()) << writes.end() - failed - 1 << " writes after it";
    EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == convertedText);
}

TEST_F(StandardStreamsPosix, AReaderThatGoesAwayInDirectoryModeLeavesEveryTextConverted) {
    const fs::path folder = directory / "F";
    fs::create_directory(folder);
    for (const std::string name : {"a.TXT", "b.TXT", "c.TXT"}) {
        test::writeFile(folder / name, text);
    }
    const test::ProcessResult result = runInShell(
        R"({ "$0" "$1"; echo $? > status; } | head -c 10 > head)", {"/d:" + folder.string()});
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{"a.BAK", "a.TXT", "b.BAK", "b.TXT", "c.BAK", "c.TXT"}));
    for (const std::string base : {"a", "b", "c"}) {
        EXPECT_TRUE(test::readFile(folder / (base + ".TXT")) == convertedText) << base;
        EXPECT_TRUE(test::readFile(folder / (base + ".BAK")) == text) << base;
    }
}

// The long options in a shell's pipeline, where a reader that goes away or a full disk makes
// standard output a text that could not be written whole: exit status 1 and the message,
// on a line of its own, naming standard output, and its cause.
TEST_F(StandardStreamsPosix, StandardOutputAsTheOutputInAShellPipeline) {
    const std::string notWritten =
        "Die Datei (Standardausgabe) wurde NICHT vollstaendig geschrieben!\n";
    const test::ProcessResult piped =
        runInShell(R"(printf 'Gr\374\337e\n\304rger' | "$0" --eingabe=- --ausgabe=- | cat > out;)"
                   R"( echo $? > status)");
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(test::readFile(directory / "out"), "Gruesze\nAErger");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");

    test::writeFile(directory / "UmlMit.TXT", text);
    const test::ProcessResult full =
        runInShell(R"("$0" --ausgabe=- > /dev/full; echo $? > status)");
    EXPECT_EQ(full.err, notWritten + "  Grund (Ausgabe): kein Platz auf dem Datentraeger\n");
    EXPECT_EQ(test::readFile(directory / "status"), "1\n");
    const test::ProcessResult gone =
        runInShell(R"({ "$0" --output=-; echo $? > status; } | head -c 10 > head)");
    EXPECT_EQ(
        gone.err,
        notWritten + causeLine(platform::failureOfSystemCode(EPIPE), FileRole::output) + "\n");
    EXPECT_EQ(test::readFile(directory / "status"), "1\n");
    EXPECT_EQ(test::readFile(directory / "head"), convertedText.substr(0, 10));
}

// A named file that is one of the standard streams is refused as before, whichever of them
// it is, and keeps what it held.
TEST_F(StandardStreamsPosix, ANamedFileThatIsAStandardStreamIsRefused) {
    test::writeFile(directory / "a.txt", text);
    const test::ProcessResult output =
        runInShell(R"("$0" --eingabe=a.txt --ausgabe=- >> a.txt; echo $? > status)");
    EXPECT_EQ(output.err, "Die Datei a.txt ist die Standardausgabe und wurde NICHT geoeffnet!\n");
    EXPECT_EQ(test::readFile(directory / "status"), "1\n");
    const test::ProcessResult input =
        runInShell(R"("$0" --eingabe=- --ausgabe=a.txt < a.txt; echo $? > status)");
    EXPECT_EQ(input.err,
              "Die Datei a.txt ist dieselbe Datei wie (Standardeingabe) und wurde NICHT "
              "geoeffnet!");
    EXPECT_EQ(test::readFile(directory / "status"), "1\n");
    EXPECT_TRUE(test::readFile(directory / "a.txt") == text);
    EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"a.txt", "status"}));
}

// A character device is never the file it is written to: the null device as the output and
// as standard output, and a terminal as standard input and output, are no same file.
TEST_F(StandardStreamsPosix, ADeviceIsNeverTheSameFile) {
    test::writeFile(directory / "UmlMit.TXT", text);
    const test::ProcessResult toNull =
        runInShell(R"("$0" --ausgabe=/dev/null > /dev/null; echo $? > status)");
    EXPECT_EQ(toNull.err, "");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");

    test::ProcessRequest typed{
        test::programUnderTest(), {"--eingabe=-", "--ausgabe=out.txt"}, directory.path()};
    typed.outputToTerminal = true;
    typed.typed =
        "Gr\xFC\xDF"
        "e\n\x04";
    const test::ProcessResult atTerminal = test::runProcess(typed);
    EXPECT_EQ(atTerminal.status, 0);
    EXPECT_EQ(atTerminal.out.find("NICHT"), std::string::npos) << atTerminal.out;
    EXPECT_EQ(test::readFile(directory / "out.txt"), "Gruesze\n");
}

// Under a file size limit a text too large to write is a write failure, reported, and the
// run ends as always; the report, itself beyond the limit, ends where it could go no further.
// The output keeps what it held, and nothing is left beside it.
TEST_F(StandardStreamsPosix, AFileSizeLimitIsAWriteFailure) {
    test::writeFile(directory / "UmlMit.TXT", text);
    test::writeFile(directory / "UmlOhne.TXT", "alt\n");
    const test::ProcessResult result = runInShell(R"(ulimit -f 16; "$0"; echo $? > status)");
    EXPECT_EQ(result.err, "Die Datei UmlOhne.TXT wurde NICHT vollstaendig geschrieben!");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "alt\n");
    EXPECT_EQ(namesIn(directory.path()),
              (std::vector<std::string>{"UmlMit.TXT", "UmlOhne.TXT", "status"}));
}

TEST_F(StandardStreamsPosix, AFileSizeLimitInDirectoryModeLeavesTheTextUnchanged) {
    const fs::path folder = directory / "F";
    fs::create_directory(folder);
    test::writeFile(folder / "a.TXT", text);
    test::writeFile(folder / "klein.TXT", "\xC4");
    const test::ProcessResult result =
        runInShell(R"(ulimit -f 16; "$0" "$1"; echo $? > status)", {"/d:" + folder.string()});
    EXPECT_EQ(result.err, "Die Datei a.TXT wurde NICHT vollstaendig geschrieben!");
    EXPECT_EQ(test::readFile(directory / "status"), "0\n");
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"a.TXT", "klein.BAK", "klein.TXT"}));
    EXPECT_TRUE(test::readFile(folder / "a.TXT") == text);
    EXPECT_EQ(test::readFile(folder / "klein.TXT"), "AE");
}

// /d:a/link/.. is the folder that ls of that path shows: the parent of the link's target,
// named by its own absolute path, whether the path is given absolute or relative.
TEST_F(StandardStreamsPosix, AFolderBehindALinkAndTwoDotsIsTheOneTheSystemFinds) {
    fs::create_directories(directory / "a");
    fs::create_directories(directory / "b" / "ziel");
    fs::create_directory_symlink(directory / "b" / "ziel", directory / "a" / "link");
    for (const std::string& given :
         {(directory / "a" / "link" / "..").string(), std::string("a/link/..")}) {
        SCOPED_TRACE(given);
        test::writeFile(directory / "a" / "nah.TXT", "\xC4");
        test::writeFile(directory / "b" / "fern.TXT", "\xC4");
        fs::remove(directory / "b" / "fern.BAK");
        const test::ProcessResult result = test::runProgram({"/d:" + given}, directory.path());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out.find(
                      test::directoryOpened(test::searchPatternOf((directory / "b").string()))),
                  std::string::npos);
        EXPECT_EQ(test::readFile(directory / "b" / "fern.TXT"), "AE");
        EXPECT_EQ(test::readFile(directory / "a" / "nah.TXT"), "\xC4");
        EXPECT_FALSE(fs::exists(directory / "a" / "nah.BAK"));
    }
}

class HelpProbe : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::TemporaryDirectory tools;

    void SetUp() override {
        const fs::path opener = tools / "xdg-open";
        test::writeFile(
            opener, "#!/bin/sh\nprintf '[%s]' \"$1\" >> \"" + (tools / "opened").string() + "\"\n");
        ::chmod(opener.c_str(), 0755);
        test::writeFile(directory / "UmlMit.TXT", "");
    }

    // What /h opened, when the program, started as ryk, was done within a few seconds.
    std::string openedByHelp() {
        test::ProcessRequest request{test::programUnderTest(), {"/h"}, directory.path()};
        request.argumentZero = "ryk";
        request.environment =
            std::vector<std::string>{"PATH=" + tools.path().string() + ":/usr/bin:/bin"};
        request.stopAfter = std::chrono::seconds(3);
        const test::ProcessResult result = test::runProcess(request);
        EXPECT_EQ(result.status, 0);
        return fs::exists(tools / "opened") ? test::readFile(tools / "opened") : "<nothing>";
    }
};

// A named pipe is no document: the probe neither waits for a writer nor takes it.
TEST_F(HelpProbe, ANamedPipeInThePlaceOfThePdfIsPassedOverAtOnce) {
    ASSERT_EQ(::mkfifo((directory / "ryk.PDF").c_str(), 0644), 0);
    EXPECT_EQ(openedByHelp(), "[./ryk.TXT]");
}

TEST_F(HelpProbe, ALinkToAPdfIsTheDocument) {
    test::writeFile(directory / "handbuch.pdf", "%PDF");
    fs::create_symlink("handbuch.pdf", directory / "ryk.PDF");
    EXPECT_EQ(openedByHelp(), "[./ryk.PDF]");
}

TEST_F(HelpProbe, AFolderInThePlaceOfThePdfIsNoDocument) {
    fs::create_directory(directory / "ryk.PDF");
    EXPECT_EQ(openedByHelp(), "[./ryk.TXT]");
}

}  // namespace
}  // namespace ryk
