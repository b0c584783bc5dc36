// The console the program reports to: standard output and standard error as streams,
// with the program's own output buffer in front of standard output.
//
// Standard output is collected in a large buffer and handed to the stream in blocks;
// when it is an interactive terminal, every finished line is handed on and flushed at
// once. Before anything reaches standard error, standard output is flushed, so the two
// streams keep the order in which the program wrote them.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace ryk {

inline constexpr std::size_t consoleBlockSize = std::size_t{1} << 16;

// The longest text a caller may place with roomFor.
inline constexpr std::size_t consoleRoomLimit = 256;

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool flushEveryLine = false;
    // Output not yet handed to the stream: buffer[0, used). Between calls used stays below
    // consoleBlockSize, so a block and the room of roomFor always fit behind it.
    // Not zero-filled: only the bytes before used are ever read.
    // NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::unique_ptr<char[]> buffer =
        std::make_unique_for_overwrite<char[]>(2 * consoleBlockSize + consoleRoomLimit);
    // NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::size_t used = 0;
};

// Hands the buffered output to the stream and flushes it.
void flush(Console& console);

// Hands the buffered output to the stream without flushing it.
void drainBlock(Console& console);

// Writes a text of a block or more straight to the stream, after what is buffered.
void writeThrough(Console& console, std::string_view text);

// Where the next at most consoleRoomLimit bytes of output may be placed directly; commit
// tells how far they went.
inline char* roomFor(Console& console) { return console.buffer.get() + console.used; }

// Short texts may be placed one after the other from roomFor without a commit in between
// as long as each starts before blockEnd; one commit then tells how far they all went.
inline char* blockEnd(Console& console) { return console.buffer.get() + consoleBlockSize; }

inline void commit(Console& console, const char* end) {
    console.used = static_cast<std::size_t>(end - console.buffer.get());
    if (console.used >= consoleBlockSize) {
        drainBlock(console);
    }
}

inline void write(Console& console, std::string_view text) {
    if (text.size() >= consoleBlockSize) {
        writeThrough(console, text);
        return;
    }
    char* at = roomFor(console);
    text.copy(at, text.size());
    commit(console, at + text.size());
}

inline void write(Console& console, char character) {
    char* at = roomFor(console);
    *at = character;
    commit(console, at + 1);
}

// Places a short text and returns its end.
inline char* placeText(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Places a number in decimal, without leading zeros or blanks, and returns its end.
template <typename Integer>
char* placeNumber(char* at, Integer number, int base = 10) {
    return std::to_chars(at, at + 24, number, base).ptr;
}

// "00" to "99", so that two digits are placed as one copy.
inline constexpr std::array<char, 200> decimalDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t number = 0; number < 100; ++number) {
        pairs.at(2 * number) = static_cast<char>('0' + number / 10);
        pairs.at(2 * number + 1) = static_cast<char>('0' + number % 10);
    }
    return pairs;
}();

// placeNumber for the counts and positions of the report, most of which have one or two
// digits.
inline char* placeCount(char* at, std::size_t count) {
    if (count < 10) {
        *at = static_cast<char>('0' + count);
        return at + 1;
    }
    if (count < 100) {
        std::memcpy(at, &decimalDigitPairs[2 * count], 2);
        return at + 2;
    }
    if (count < 1000) {
        *at = static_cast<char>('0' + count / 100);
        std::memcpy(at + 1, &decimalDigitPairs[2 * (count % 100)], 2);
        return at + 3;
    }
    return placeNumber(at, count);
}

// Writes a number in decimal, without leading zeros or blanks.
template <typename Integer>
void writeNumber(Console& console, Integer number, int base = 10) {
    commit(console, placeNumber(roomFor(console), number, base));
}

// Writes an address as "0x" and lowercase hexadecimal digits without leading zeros, the
// same on every runtime.
inline void writeAddress(Console& console, const void* address) {
    write(console, "0x");
    writeNumber(console, reinterpret_cast<std::uintptr_t>(address), 16);
}

// Ends the console line.
void endLine(Console& console);

// Writes a message to standard error, after flushing standard output.
void writeError(Console& console, std::string_view message);

}  // namespace ryk
