// Faults that need POSIX means to make: symbolic links, names that are not text in any
// code page, the longest names, named pipes, devices and sockets, memory limits, a folder
// removed or swapped under the run, and a run killed at random moments.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "batch/directory_run.h"
#include "convert/file_converter.h"
#include "platform/platform.h"
#include "support/console_capture.h"
#include "support/named_pipe.h"
#include "support/plain_utf16.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

test::ProcessResult runOn(const fs::path& directory) {
    return test::runProgram({"/d:" + directory.string()}, directory);
}

TEST(SymbolicLinks, ALinkedTextIsBackedUpAsALinkAndItsTargetNeverChanges) {
    test::TemporaryDirectory elsewhere;
    test::TemporaryDirectory directory;
    test::writeFile(elsewhere / "ziel.txt", "Ziel \xE4");
    test::writeFile(elsewhere / "alt.txt", "alt");
    fs::create_symlink(elsewhere / "ziel.txt", directory / "x.TXT");
    fs::create_symlink(elsewhere / "alt.txt", directory / "y.TMP");
    const test::ProcessResult result = runOn(directory.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(fs::is_symlink(directory / "x.BAK"));
    EXPECT_FALSE(fs::is_symlink(directory / "x.TXT"));
    EXPECT_EQ(test::readFile(directory / "x.TXT"), "Ziel ae");
    EXPECT_EQ(test::readFile(elsewhere / "ziel.txt"), "Ziel \xE4");
    EXPECT_FALSE(fs::exists(fs::symlink_status(directory / "y.TMP")));
    EXPECT_EQ(test::readFile(elsewhere / "alt.txt"), "alt");
}

TEST(Names, BytesThatAreNoTextInAnyCodePageAreKept) {
    test::TemporaryDirectory directory;
    const std::string name = "\xE4rger\xFF\x01.txt";
    test::writeFile(directory / name, "\xDC");
    const test::ProcessResult result = runOn(directory.path());
    EXPECT_NE(result.out.find("- Datei " + name + " vom Typ .TXT in *.BAK umbenennen.\n"),
              std::string::npos);
    EXPECT_EQ(test::readFile(directory / name), "UE");
    EXPECT_EQ(test::readFile(directory / "\xE4rger\xFF\x01.BAK"), "\xDC");
}

TEST(RemovedDirectory, ARunWhoseDirectoryVanishesEndsWithoutHarm) {
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory root;
    const fs::path directory = root / "weg";
    fs::create_directory(directory);
    for (int file = 0; file < 5; ++file) {
        test::writeFile(directory / ("t" + std::to_string(file) + ".TXT"), "\xC4");
    }
    platform::FileOperations operations;
    operations.link = [&](const platform::Folder& folder, const std::string& existing,
                          const std::string& newName) {
        fs::remove_all(directory);
        return platform::linkEntry(folder, existing, newName);
    };
    test::CapturedConsole captured;
    convertDirectory(captured.console, directory.string(), ConversionOptions{}, operations);
    EXPECT_NE(
        captured.output().find("  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!\n"),
        std::string::npos);
    EXPECT_EQ(captured.errors(), "");
    EXPECT_TRUE(fs::is_empty(root.path()));
}

TEST(NamedPipes, SingleFileModeReadsItsInputFromANamedPipe) {
    test::TemporaryDirectory directory;
    ASSERT_TRUE(test::makeNamedPipe(directory / "UmlMit.TXT"));
    std::thread writer([&] {
        EXPECT_TRUE(test::feedNamedPipe(directory / "UmlMit.TXT",
                                        "Gr\xFC\xDF"
                                        "e\n"));
    });
    const test::ProcessResult result = test::runProgram({}, directory.path());
    writer.join();
    EXPECT_EQ(result.out,
              test::bannerFor(test::programFileName()) + std::string(test::converterHeading) +
                  std::string(test::columnHeader) +
                  test::lineReport(1,
                                   "Gr\xFC\xDF"
                                   "e") +
                  std::string(7, '\b') + test::hit(3, "\xFC", "ue") + std::string(test::after) +
                  test::hit(5, "\xDF", "sz") + std::string(test::after) + test::lineReport(2, "") +
                  test::nothingFound());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "Gruesze\n");
}

// The first bytes of a pipe tell a UTF-16 text; nothing is read twice.
TEST(NamedPipes, AUtf16TextIsToldByTheFirstBytesOfThePipe) {
    test::TemporaryDirectory directory;
    ASSERT_TRUE(test::makeNamedPipe(directory / "UmlMit.TXT"));
    std::thread writer([&] {
        EXPECT_TRUE(test::feedNamedPipe(directory / "UmlMit.TXT",
                                        test::utf16Bytes(u"\uFEFFGr\u00FC\u00DFe\n", false)));
    });
    const test::ProcessResult result = test::runProgram({}, directory.path());
    writer.join();
    EXPECT_NE(result.out.find("\n1(6): \xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
                              "e: "),
              std::string::npos);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"),
              test::utf16Bytes(u"\uFEFFGruesze\n", false));
}

// What one run leaves: its streams, its status and the converted text.
struct RunOutcome {
    std::string out;
    std::string err;
    int status = 0;
    std::string converted;

    bool operator==(const RunOutcome&) const = default;
};

void PrintTo(const RunOutcome& outcome, std::ostream* stream) {
    *stream << "out " << testing::PrintToString(outcome.out.substr(0, 400)) << ", err "
            << testing::PrintToString(outcome.err) << ", status " << outcome.status
            << ", converted " << testing::PrintToString(outcome.converted.substr(0, 400));
}

// Single-file mode on text given as UmlMit.TXT, a file or a named pipe fed with it.
RunOutcome runOnInput(std::string_view text, bool asAPipe) {
    test::TemporaryDirectory directory;
    const fs::path input = directory / "UmlMit.TXT";
    std::thread writer;
    if (asAPipe) {
        EXPECT_TRUE(test::makeNamedPipe(input));
        writer = std::thread([&] { EXPECT_TRUE(test::feedNamedPipe(input, text)); });
    } else {
        test::writeFile(input, text);
    }
    const test::ProcessResult result = test::runProgram({}, directory.path());
    if (writer.joinable()) {
        writer.join();
    }
    return {result.out, result.err, result.status, test::readFile(directory / "UmlOhne.TXT")};
}

struct PipedText {
    const char* name;
    std::string text;
};

void PrintTo(const PipedText& text, std::ostream* stream) { *stream << text.name; }

class NamedPipeAsAFile : public testing::TestWithParam<PipedText> {};

// A pipe is held while its encoding is decided and converted from its start: the same bytes
// give the same report, messages and text through a pipe as through a file, whichever
// block of the pipe decides.
TEST_P(NamedPipeAsAFile, GivesWhatAFileOfTheSameBytesGives) {
    const RunOutcome fromAFile = runOnInput(GetParam().text, false);
    EXPECT_EQ(runOnInput(GetParam().text, true), fromAFile);
    EXPECT_EQ(fromAFile.status, 0);
    EXPECT_EQ(fromAFile.err, "");
}

std::string manyLines(std::string_view line, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += line;
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, NamedPipeAsAFile,
    testing::Values(
        PipedText{"Windows1252",
                  "Gr\xFC\xDF"
                  "e\nzwei \xC4pfel\n"},
        PipedText{"Utf8",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e\nzwei \xC3\x84pfel\n"},
        PipedText{"Utf16", test::utf16Bytes(u"\uFEFFGr\u00FC\u00DFe\r\nzwei \u00C4pfel", false)},
        // Decided in the third block of the pipe, and past the first block of a file.
        PipedText{"Utf8AfterTwoBlocks", manyLines("eine Zeile\n", std::size_t{140} << 10U) +
                                            "Gr\xC3\xBC\xC3\x9F"
                                            "e"},
        PipedText{"Windows1252AfterUtf8InTheThirdBlock",
                  "\xC3\xA4\n" + manyLines("eine Zeile\n", std::size_t{140} << 10U) + "\xFC"}),
    [](const testing::TestParamInfo<PipedText>& info) { return std::string(info.param.name); });

// Past the 64 MiB held the first character beyond ASCII decides: here UTF-8, so the
// Windows-1252 byte after it stays as it is, one character, where a file of the same bytes
// would be a Windows-1252 text.
TEST(NamedPipes, PastWhatIsHeldTheFirstCharacterBeyondAsciiDecides) {
    const std::string ascii = manyLines(std::string(1023, 'x') + "\n", platform::longestHeldInput);
    const RunOutcome outcome = runOnInput(ascii +
                                              "Gr\xC3\xBC\xC3\x9F"
                                              "e \xE4",
                                          true);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.converted == ascii + "Gruesze \xE4") << "the converted text differs";
    EXPECT_TRUE(outcome.out.ends_with(
        "(7): Gr\xC3\xBC\xC3\x9F"
        "e \xE4: " +
        std::string(7, '\b') + test::hit(3, "\xC3\xBC", "ue") + std::string(test::after) +
        test::hit(5, "\xC3\x9F", "sz") + std::string(test::after)))
        << outcome.out.substr(outcome.out.size() - std::min<std::size_t>(outcome.out.size(), 200));
}

// Directory mode reads regular files only. Anything else named like a text is never read,
// opening it never waits, and it keeps its name: the run goes on with the next entry.
struct NotAFileCase {
    std::string name;
    std::function<void(const fs::path& entry)> make;
    std::function<bool(const fs::path& entry)> isStillThere;
};

void PrintTo(const NotAFileCase& notAFile, std::ostream* stream) { *stream << notAFile.name; }

class NotAFile : public testing::TestWithParam<NotAFileCase> {};

TEST_P(NotAFile, IsReportedAsAnInputThatCannotBeOpenedAndKeepsItsName) {
    test::TemporaryDirectory directory;
    const fs::path entry = directory / "k.TXT";
    GetParam().make(entry);
    test::writeFile(directory / "text.TXT", "\xE4");
    std::optional<test::PipeWatch> watch;
    if (fs::is_fifo(entry)) {
        watch.emplace(entry);
    }
    const test::ProcessResult result = runOn(directory.path());
    EXPECT_FALSE(watch && watch->releasedAReader());
    EXPECT_NE(result.out.find("k.TXT\n- Datei k.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
                              std::string(test::converterHeading) + "\n" +
                              "  DAT-Datei bleibt unveraendert!\n"),
              std::string::npos);
    // The entry has no backup: it is named by its own name.
    EXPECT_EQ(result.err, test::notOpened(entry.string()));
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(GetParam().isStillThere(entry));
    EXPECT_FALSE(fs::exists(fs::symlink_status(directory / "k.BAK")));
    EXPECT_EQ(test::readFile(directory / "text.TXT"), "ae");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()), 3);
}

// A socket is made by binding one; it stays in the folder after it is closed.
void makeSocket(const fs::path& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

bool isLinkTo(const fs::path& entry, const fs::path& target) {
    return fs::is_symlink(entry) && fs::read_symlink(entry) == target;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NotAFile,
    testing::Values(
        NotAFileCase{"named pipe", [](const fs::path& entry) { test::makeNamedPipe(entry); },
                     [](const fs::path& entry) { return fs::is_fifo(entry); }},
        NotAFileCase{"link to /dev/zero",
                     [](const fs::path& entry) { fs::create_symlink("/dev/zero", entry); },
                     [](const fs::path& entry) { return isLinkTo(entry, "/dev/zero"); }},
        NotAFileCase{"link to the device /dev/null",
                     [](const fs::path& entry) { fs::create_symlink("/dev/null", entry); },
                     [](const fs::path& entry) { return isLinkTo(entry, "/dev/null"); }},
        NotAFileCase{"socket", makeSocket,
                     [](const fs::path& entry) { return fs::is_socket(entry); }},
        NotAFileCase{"link to a folder",
                     [](const fs::path& entry) { fs::create_directory_symlink("/", entry); },
                     [](const fs::path& entry) { return isLinkTo(entry, "/"); }}));

// The listing, the backups and the conversions act on the folder opened at the start, even
// when it is moved away and another folder takes its path during the run.
TEST(SwappedFolder, EveryBackupStaysInTheFolderTheRunStartedIn) {
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory root;
    const fs::path texts = root / "texte";
    fs::create_directory(texts);
    fs::create_directory(root / "anders");
    for (const char* name : {"a", "b", "c"}) {
        test::writeFile(texts / (std::string(name) + ".TXT"), "\xC4");
    }
    platform::FileOperations operations;
    bool swapped = false;
    operations.link = [&](const platform::Folder& folder, const std::string& existing,
                          const std::string& newName) {
        if (!swapped) {
            fs::rename(texts, root / "texte.alt");
            fs::create_directory_symlink(root / "anders", texts);
            swapped = true;
        }
        return platform::linkEntry(folder, existing, newName);
    };
    test::CapturedConsole captured;
    convertDirectory(captured.console, texts.string(), ConversionOptions{}, operations);
    std::map<std::string, std::string> moved;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "texte.alt")) {
        moved[entry.path().filename().string()] = test::readFile(entry.path());
    }
    EXPECT_EQ(moved, (std::map<std::string, std::string>{{"a.TXT", "AE"},
                                                         {"a.BAK", "\xC4"},
                                                         {"b.TXT", "AE"},
                                                         {"b.BAK", "\xC4"},
                                                         {"c.TXT", "AE"},
                                                         {"c.BAK", "\xC4"}}));
    EXPECT_TRUE(fs::is_empty(root / "anders"));
    EXPECT_EQ(captured.errors(), "");
}

// A name as long as the folder allows (255 bytes) is converted: the program's own files
// have short names of their own, and the backup's name is as long as the text's.
TEST(LongNames, ATextWithTheLongestNameIsConvertedAndBackedUp) {
    test::TemporaryDirectory directory;
    const std::string base(251, 'n');
    test::writeFile(directory / (base + ".TXT"), "\xD6l");
    const test::ProcessResult result = runOn(directory.path());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFile(directory / (base + ".TXT")), "OEl");
    EXPECT_EQ(test::readFile(directory / (base + ".BAK")), "\xD6l");
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()), 2);
}

// AddressSanitizer holds freed memory back and reserves address space for its shadow, so
// the program's memory figures and limits mean nothing under it.
#ifdef __SANITIZE_ADDRESS__
constexpr bool memoryIsMeasurable = false;
#else
constexpr bool memoryIsMeasurable = true;
#endif

std::size_t entriesIn(const fs::path& directory) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

// An input without end passes the longest line the converter holds: the conversion ends
// with a message, never with a crash, and the output keeps what it held.
TEST(LongLines, AnInputWithoutEndIsReportedAsNotReadToItsEnd) {
    test::TemporaryDirectory directory;
    fs::create_symlink("/dev/zero", directory / "UmlMit.TXT");
    test::writeFile(directory / "UmlOhne.TXT", "alt\n");
    const auto start = std::chrono::steady_clock::now();
    const test::ProcessResult result = test::runProgram({}, directory.path());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(1));
    EXPECT_EQ(result.out, test::bannerFor(test::programFileName()) +
                              std::string(test::converterHeading) +
                              std::string(test::columnHeader));
    EXPECT_EQ(result.err, "Die Datei UmlMit.TXT wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(fs::is_symlink(directory / "UmlMit.TXT"));
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "alt\n");
    EXPECT_EQ(entriesIn(directory.path()), 2U);
}

// What a line of entities costs: at most 64 MB besides the line as read and its rewritten
// form, also when every group rewrites it.
TEST(LongLines, ALongLineIsHeldOnlyAsReadAndRewritten) {
    if (!memoryIsMeasurable) {
        GTEST_SKIP() << "memory is not measurable under AddressSanitizer";
    }
    constexpr std::size_t size = std::size_t{48} << 20U;
    const std::string umlauts = "\xC4\xE4\xD6\xF6\xDC\xFC\xDF";
    const std::vector<std::string> entities = {"&Auml;", "&auml;", "&Ouml;", "&ouml;",
                                               "&Uuml;", "&uuml;", "&szlig;"};
    std::string line(size, 'x');
    std::string rewritten;
    std::string hits;
    std::size_t copied = 0;
    for (std::size_t group = 0; group < umlauts.size(); ++group) {
        const std::size_t at = (group + 1) * (size / 8);
        line[at] = umlauts[group];
        rewritten.append(size / 8 - (group == 0 ? 0 : 1), 'x') += entities[group];
        copied = at + 1;
        // Each earlier hit made the line longer by its entity less the one byte it replaced.
        hits += test::hit(rewritten.size() - entities[group].size() + 1, umlauts.substr(group, 1),
                          entities[group]) +
                std::string(test::after) + (group < 2 ? std::string(test::after) : "");
    }
    rewritten.append(size - copied, 'x');
    test::TemporaryDirectory directory;
    test::writeFile(directory / "UmlMit.TXT", line);
    const test::ProcessResult result = test::runProgram({"/e"}, directory.path());
    ASSERT_TRUE(result.peakMemory);
    EXPECT_LE(*result.peakMemory, 64'000'000 + line.size() + rewritten.size());
    EXPECT_TRUE(result.out == test::bannerFor(test::programFileName()) +
                                  "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                                  std::string(test::converterHeading) +
                                  std::string(test::columnHeader) + test::lineReport(1, line) +
                                  hits);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == rewritten);
    EXPECT_TRUE(test::readFile(directory / "UmlMit.TXT") == line);
}

// The same for a UTF-8 line, where every group finds its umlaut in both forms among
// characters of three bytes.
TEST(LongLines, ALongUtf8LineIsHeldOnlyAsReadAndRewritten) {
    if (!memoryIsMeasurable) {
        GTEST_SKIP() << "memory is not measurable under AddressSanitizer";
    }
    const std::string umlauts =
        "\xC3\x84\xC3\xA4\xC3\x96\xC3\xB6\xC3\x9C\xC3\xBC\xC3\x9F"
        "a\xCC\x88U\xCC\x88\xE4\xB8\xAD";
    const std::string entities =
        "&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;&auml;&Uuml;\xE4\xB8\xAD";
    constexpr int count = 2'000'000;
    const std::string line = test::repeat(umlauts, count);
    test::TemporaryDirectory directory;
    test::writeFile(directory / "UmlMit.TXT", line);
    const test::ProcessResult result = test::runProgram({"/e"}, directory.path());
    ASSERT_TRUE(result.peakMemory);
    EXPECT_LE(*result.peakMemory, 64'000'000 + line.size() + entities.size() * count);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == test::repeat(entities, count));
}

// The same for a UTF-16 line in either byte order, among characters that take three bytes in
// UTF-8: the line is held as read, in the UTF-8 form its report shows and rewritten, and is
// not walked by way of its UTF-8 form. The texts are made only when needed, since the run's
// peak counts what the test holds when it starts the run.
TEST(LongLines, ALongUtf16LineIsHeldOnlyAsReadAndRewritten) {
    if (!memoryIsMeasurable) {
        GTEST_SKIP() << "memory is not measurable under AddressSanitizer";
    }
    constexpr std::size_t fillerSize = std::size_t{4} << 20U;
    const auto lineWith = [](std::u16string_view umlauts, bool bigEndian) {
        const std::string filler =
            test::utf16Bytes(std::u16string(fillerSize, u'\u4E2D'), bigEndian);
        std::string line = test::utf16Bytes(u"\uFEFF", bigEndian);
        for (int stretch = 0; stretch < 4; ++stretch) {
            line += filler + test::utf16Bytes(umlauts, bigEndian);
        }
        return line + filler;
    };
    const std::u16string umlauts =
        u"\u00C4\u00E4\u00D6\u00F6\u00DC\u00FC\u00DF"
        u"A\u0308a\u0308O\u0308o\u0308U\u0308u\u0308";
    const std::u16string entities =
        u"&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;&szlig;&Auml;&auml;&Ouml;&ouml;&Uuml;&uuml;";
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        test::TemporaryDirectory directory;
        test::writeFile(directory / "UmlMit.TXT", lineWith(umlauts, bigEndian));
        const std::size_t lineSize = fs::file_size(directory / "UmlMit.TXT");
        const test::ProcessResult result = test::runProgram({"/e"}, directory.path());
        const std::size_t shownSize =
            test::decodeUtf16(test::readFile(directory / "UmlMit.TXT"), bigEndian).utf8.size();
        const std::string rewritten = lineWith(entities, bigEndian);
        ASSERT_TRUE(result.peakMemory);
        EXPECT_LE(*result.peakMemory, 64'000'000 + lineSize + shownSize + rewritten.size());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(test::readFile(directory / "UmlOhne.TXT") == rewritten);
    }
}

// Where the rewritten line cannot be allocated, the line cannot be held: the conversion
// ends with its message, and the program ends as always.
TEST(LongLines, ALineWhoseRewrittenFormFindsNoMemoryIsReported) {
    if (!memoryIsMeasurable) {
        GTEST_SKIP() << "memory limits do not hold under AddressSanitizer";
    }
    const std::string line(std::size_t{40} << 20U, '\xE4');  // 240 MiB once rewritten
    test::TemporaryDirectory directory;
    test::writeFile(directory / "UmlMit.TXT", line);
    test::ProcessRequest request{test::programUnderTest(), {"/e"}, directory.path()};
    request.addressSpaceLimit = std::size_t{192} << 20U;
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_TRUE(result.out == test::bannerFor(test::programFileName()) +
                                  "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                                  std::string(test::converterHeading) +
                                  std::string(test::columnHeader) + test::lineReport(1, line));
    EXPECT_EQ(result.err, "Die Datei UmlMit.TXT wurde NICHT vollstaendig gelesen!");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(directory / "UmlOhne.TXT"));
    EXPECT_TRUE(test::readFile(directory / "UmlMit.TXT") == line);
}

// In directory mode a line that cannot be held ends that text's conversion, and the text
// stays whole under its name.
TEST(LongLines, InDirectoryModeALineThatCannotBeHeldLeavesItsText) {
    if (!memoryIsMeasurable) {
        GTEST_SKIP() << "memory limits do not hold under AddressSanitizer";
    }
    const std::string line(std::size_t{40} << 20U, '\xE4');
    test::TemporaryDirectory directory;
    test::writeFile(directory / "x.TXT", line);
    test::ProcessRequest request{test::programUnderTest(),
                                 {"/e", "/d:" + directory.path().string()},
                                 directory.path(),
                                 true};
    request.addressSpaceLimit = std::size_t{192} << 20U;
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_NE(
        result.out.find(test::lineReport(1, line) + "Die Datei " + (directory / "x.TXT").string() +
                        " wurde NICHT vollstaendig gelesen!\n  DAT-Datei bleibt "
                        "unveraendert!\n"),
        std::string::npos);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(test::readFile(directory / "x.TXT") == line);
    EXPECT_EQ(entriesIn(directory.path()), 1U);
}

// Directory mode over many large files, stopped with SIGKILL at random moments: after each
// stop, and after one more complete run, every text is still whole in its .TXT, .BAK or
// .TMP file.
TEST(KilledRun, EveryTextSurvivesAStopAtAnyMoment) {
    std::mt19937 random(4711);
    constexpr int files = 12;
    std::map<std::string, std::string> originals;
    std::map<std::string, std::string> rewritten;
    for (int file = 0; file < files; ++file) {
        std::string text;
        std::string converted;
        for (int line = 0; line < 40000; ++line) {
            const std::string number = std::to_string(file) + "." + std::to_string(line);
            text += "Zeile " + number +
                    " mit \xF6l und Gr\xFC\xDF"
                    "en\n";
            converted += "Zeile " + number + " mit oel und Grueszen\n";
        }
        originals["f" + std::to_string(file)] = text;
        rewritten["f" + std::to_string(file)] = converted;
    }
    const auto holdsEveryText = [&](const fs::path& directory, const char* when) {
        for (const auto& [base, text] : originals) {
            bool found = false;
            for (const char* extension : {".TXT", ".BAK", ".TMP"}) {
                const fs::path candidate = directory / (base + extension);
                found =
                    found || (fs::is_regular_file(candidate) && test::readFile(candidate) == text);
            }
            EXPECT_TRUE(found) << base << " lost " << when;
        }
    };
    for (int stop = 0; stop < 6; ++stop) {
        test::TemporaryDirectory directory;
        for (const auto& [base, text] : originals) {
            test::writeFile(directory / (base + ".TXT"), text);
        }
        test::ProcessRequest stopped{
            test::programUnderTest(), {"/d:" + directory.path().string()}, directory.path()};
        stopped.stopAfter = std::chrono::microseconds(random() % 400000);
        test::runProcess(stopped);
        holdsEveryText(directory.path(), "after the stop");
        EXPECT_EQ(runOn(directory.path()).status, 0);
        holdsEveryText(directory.path(), "after the next run");
        // A text file is there with its whole rewritten text, or not at all: never a part.
        for (const auto& [base, converted] : rewritten) {
            const fs::path text = directory / (base + ".TXT");
            if (fs::exists(text)) {
                EXPECT_TRUE(test::readFile(text) == converted) << base << " is not whole";
            }
        }
    }
}

}  // namespace
}  // namespace ryk
