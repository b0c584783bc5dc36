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
#include <ostream>
#include <string>
#include <string_view>

namespace ryk {

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool flushEveryLine = false;
    std::string pending{};  // written to out, not yet handed to the stream
};

inline constexpr std::size_t consoleBlockSize = std::size_t{1} << 16;

// Hands the buffered output to the stream and flushes it.
void flush(Console& console);

// Hands the buffered output to the stream without flushing it.
void drainBlock(Console& console);

// Writes text that does not fit the rest of the block.
void writeBeyondBlock(Console& console, std::string_view text);

inline void write(Console& console, std::string_view text) {
    if (console.pending.size() + text.size() < consoleBlockSize) {
        console.pending.append(text);
    } else {
        writeBeyondBlock(console, text);
    }
}

inline void write(Console& console, char character) {
    console.pending.push_back(character);
    if (console.pending.size() >= consoleBlockSize) {
        drainBlock(console);
    }
}

// Writes a number in decimal, without leading zeros or blanks.
template <typename Integer>
void writeNumber(Console& console, Integer number, int base = 10) {
    std::array<char, 24> digits{};
    const char* const first = digits.data();
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number, base);
    write(console, std::string_view(first, static_cast<std::size_t>(result.ptr - first)));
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
