// Writes the benchmark's input files: a corpus of German-like Windows-1252 text, a single
// line made of umlauts only, many small text files for directory mode, a slice of whole
// lines cut from the front of a corpus, a text of the same kind of lines in ASCII alone, or a
// word list of short lines. Every mode is seeded, so its output never changes.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "german_text.h"

namespace {

using ryk::bench::Random;

// A separate seed for each generating mode keeps one mode's output unchanged when another mode
// draws more or fewer numbers; slice draws none.
constexpr std::uint64_t corpusSeed = 1252;
constexpr std::uint64_t denseSeed = 1253;
constexpr std::uint64_t filesSeed = 1254;
constexpr std::uint64_t asciiSeed = 1255;
constexpr std::uint64_t wordListSeed = 1256;

constexpr std::size_t defaultCorpusLines = 1'500'000;
constexpr std::size_t defaultFileCount = 5'000;
constexpr std::size_t defaultFileBytes = 16'384;
// Size at which BlockWriter drains, and the length of each chunk of the dense line.
constexpr std::size_t writeBlockSize = std::size_t{1} << 20;

// Printed on standard error, with exit status 2, whenever runMode matches no mode with its
// argument count.
constexpr std::string_view usage =
    "usage: make_corpus corpus OUT [LINES]         German-like text, 1500000 lines by default\n"
    "       make_corpus dense COUNT OUT            one line of COUNT umlauts, no line feed\n"
    "       make_corpus files DIR [COUNT [BYTES]]  COUNT .TXT files of whole lines, each at\n"
    "                                              most BYTES long (5000, 16384 by default)\n"
    "       make_corpus slice BYTES IN OUT         the whole lines within the first BYTES of IN\n"
    "       make_corpus ascii BYTES OUT            corpus-like lines of words without umlauts,\n"
    "                                              whole lines up to BYTES\n"
    "       make_corpus words COUNT OUT            a word list of COUNT lines shaped like\n"
    "                                              ngerman: 13 bytes a line, one umlaut in\n"
    "                                              57 bytes of UTF-8\n";

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Throws runtime_error naming the path; main catches it, prints it and returns 1.
FileHandle openOrThrow(const std::filesystem::path& path, const char* mode) {
    FileHandle file(std::fopen(path.string().c_str(), mode));
    if (!file) {
        throw std::runtime_error("cannot open " + path.string());
    }
    return file;
}

// Collects the text in large blocks, so that generating a line costs no system call.
class BlockWriter {
public:
    // The file is opened and truncated as soon as the writer exists, so a mode that fails later
    // leaves an empty or partly written file.
    explicit BlockWriter(const std::filesystem::path& path)
        : path_(path), file_(openOrThrow(path, "wb")) {
        block_.reserve(writeBlockSize);
    }

    // Callers append here and then call drainIfFull, so the block can exceed writeBlockSize by
    // whatever one append adds before it drains.
    std::string& block() { return block_; }

    void drainIfFull() {
        if (block_.size() >= writeBlockSize) {
            drain();
        }
    }

    // Must be reached for the last bytes to be written: on an exception FileCloser closes the
    // handle without draining the block or checking fclose.
    void close() {
        drain();
        if (std::fclose(file_.release()) != 0) {
            throw std::runtime_error("cannot finish writing " + path_.string());
        }
    }

private:
    void drain() {
        if (std::fwrite(block_.data(), 1, block_.size(), file_.get()) != block_.size()) {
            throw std::runtime_error("cannot write " + path_.string());
        }
        block_.clear();
    }

    std::filesystem::path path_;
    FileHandle file_;
    std::string block_;
};

// from_chars rejects a sign, blanks, trailing text such as 12k, and values too large for size_t;
// zero is rejected too, which keeps numberedName's count - 1 from wrapping.
std::size_t parseCount(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) {
        throw std::invalid_argument("not a positive number: " + std::string(text));
    }
    return value;
}

void writeCorpus(const std::filesystem::path& path, std::size_t lineCount) {
    Random random(corpusSeed);
    BlockWriter writer(path);
    for (std::size_t line = 0; line < lineCount; ++line) {
        ryk::bench::appendCorpusLine(random, writer.block());
        writer.drainIfFull();
    }
    writer.close();
}

void writeDenseLine(const std::filesystem::path& path, std::size_t umlautCount) {
    Random random(denseSeed);
    BlockWriter writer(path);
    // Each chunk is at most writeBlockSize bytes: a count of 2,500,000 gives runs of 1,048,576,
    // 1,048,576 and 402,848, and each full run drains at once.
    for (std::size_t written = 0; written < umlautCount; written += writeBlockSize) {
        ryk::bench::appendUmlautRun(random, std::min(writeBlockSize, umlautCount - written),
                                    writer.block());
        writer.drainIfFull();
    }
    writer.close();
}

void writeAsciiText(const std::filesystem::path& path, std::size_t byteLimit) {
    Random random(asciiSeed);
    BlockWriter writer(path);
    std::size_t written = 0;
    std::string line;
    for (;;) {
        line.clear();
        ryk::bench::appendCorpusLine(random, line, false);
        // The line that would pass byteLimit is drawn but not written and ends the text, so the
        // file holds whole lines only and stays empty if byteLimit is below the first line.
        if (written + line.size() > byteLimit) {
            break;
        }
        written += line.size();
        writer.block() += line;
        writer.drainIfFull();
    }
    writer.close();
}

// A word of 5 to 19 letters, 12 on average, the first a capital one time in three, every
// letter one of the seven replaced characters one time in 52: with its line feed a line of
// 13 bytes, and one umlaut in 57 bytes once the list is in UTF-8, as in Debian's ngerman.
void appendListWord(Random& random, std::string& text) {
    constexpr std::size_t umlautOneIn = 52;
    constexpr std::size_t letters = 26;
    // The sum of two draws of 0 to 7 peaks at 12 letters instead of spreading evenly over 5 to 19.
    const std::size_t length = 5 + random.below(8) + random.below(8);
    // Decided once per word and used only for the first letter, which an umlaut draw still
    // overrides.
    const bool capital = random.below(3) == 0;
    for (std::size_t at = 0; at < length; ++at) {
        // A letter costs one draw, or two when it becomes an umlaut, so the number of draws per
        // word varies.
        if (random.below(umlautOneIn) == 0) {
            text += ryk::bench::replacedBytes[random.below(ryk::bench::replacedBytes.size())];
        } else {
            text += static_cast<char>((at == 0 && capital ? 'A' : 'a') + random.below(letters));
        }
    }
    text += '\n';
}

void writeWordList(const std::filesystem::path& path, std::size_t wordCount) {
    Random random(wordListSeed);
    BlockWriter writer(path);
    for (std::size_t word = 0; word < wordCount; ++word) {
        appendListWord(random, writer.block());
        writer.drainIfFull();
    }
    writer.close();
}

// Pads to the digits of count - 1: with count 5000 the width is 4 and number 7 becomes
// TEXT0007.TXT; with count 1 the width is 1.
std::string numberedName(std::size_t number, std::size_t count) {
    const std::size_t width = std::to_string(count - 1).size();
    std::string digits = std::to_string(number);
    return "TEXT" + std::string(width - digits.size(), '0') + digits + ".TXT";
}

// Whole corpus lines up to the size limit, so that every file ends with a line feed.
std::string fileText(Random& random, std::size_t byteLimit) {
    std::string text;
    std::string line;
    for (;;) {
        line.clear();
        ryk::bench::appendCorpusLine(random, line);
        // The line that does not fit is drawn and dropped, so the next file starts with the draws
        // after it; a limit below the first line gives an empty file.
        if (text.size() + line.size() > byteLimit) {
            return text;
        }
        text += line;
    }
}

void writeFiles(const std::filesystem::path& directory, std::size_t count, std::size_t bytes) {
    // Succeeds for a directory that already exists; files with the same names are overwritten and
    // other files are left alone.
    std::filesystem::create_directories(directory);
    // One generator for all files, so each file continues the sequence where the previous one
    // stopped.
    Random random(filesSeed);
    for (std::size_t number = 0; number < count; ++number) {
        BlockWriter writer(directory / numberedName(number, count));
        writer.block() = fileText(random, bytes);
        writer.close();
    }
}

void writeSlice(std::size_t bytes, const std::filesystem::path& input,
                const std::filesystem::path& output) {
    // Reads at most bytes bytes in one fread, into a buffer allocated at that size before reading.
    const FileHandle source = openOrThrow(input, "rb");
    std::string text(bytes, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), source.get()));
    // Keeps everything up to the last line feed: with bytes 100 and line feeds at 40 and 85 the
    // slice is 86 bytes; with no line feed the whole read text stays.
    const std::size_t lastLineFeed = text.rfind('\n');
    if (lastLineFeed != std::string::npos) {
        text.resize(lastLineFeed + 1);
    }
    BlockWriter writer(output);
    writer.block() = std::move(text);
    writer.close();
}

// A missing argument gives the fallback; a present one must parse as a positive count.
std::size_t optionalCount(const std::vector<std::string_view>& arguments, std::size_t index,
                          std::size_t fallback) {
    return index < arguments.size() ? parseCount(arguments[index]) : fallback;
}

// False when the arguments name no known mode.
bool runMode(const std::vector<std::string_view>& arguments) {
    const std::size_t count = arguments.size();
    const std::string_view mode = count > 0 ? arguments[0] : std::string_view{};
    // Each mode checks the argument count before indexing, so every arguments[i] read below is in
    // range; an empty list gives an empty mode, which matches nothing.
    if (mode == "corpus" && (count == 2 || count == 3)) {
        writeCorpus(arguments[1], optionalCount(arguments, 2, defaultCorpusLines));
    } else if (mode == "dense" && count == 3) {
        // COUNT comes before OUT here, as in slice, ascii and words.
        writeDenseLine(arguments[2], parseCount(arguments[1]));
    } else if (mode == "files" && count >= 2 && count <= 4) {
        writeFiles(arguments[1], optionalCount(arguments, 2, defaultFileCount),
                   optionalCount(arguments, 3, defaultFileBytes));
    } else if (mode == "slice" && count == 4) {
        writeSlice(parseCount(arguments[1]), arguments[2], arguments[3]);
    } else if (mode == "ascii" && count == 3) {
        writeAsciiText(arguments[2], parseCount(arguments[1]));
    } else if (mode == "words" && count == 3) {
        writeWordList(arguments[2], parseCount(arguments[1]));
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argumentCount, char* argumentVector[]) {
    const std::vector<std::string_view> arguments(argumentVector + 1,
                                                  argumentVector + argumentCount);
    try {
        if (!runMode(arguments)) {
            std::cerr << usage;
            return 2;
        }
    } catch (const std::exception& problem) {
        std::cerr << "make_corpus: " << problem.what() << '\n';
        return 1;
    }
    return 0;
}
