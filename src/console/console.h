// The console the program reports to: standard output and standard error as streams,
// with the program's output block in front of standard output.
//
// Standard output is collected in the block and handed to the stream a block at a time;
// when it is an interactive terminal, every finished line is handed on and flushed at
// once. Before anything reaches standard error, standard output is flushed, so the two
// streams keep the order in which the program wrote them.
//
// A terminal acts on the control characters it is given. Where a stream is one, each control
// character of a text that is not the program's own (a name, a value, an argument, a line of
// a text) reaches it in caret notation, so that no name or text can move its cursor, set its
// title or its clipboard, or split or overwrite the report's lines; the program's own line
// ends and backspaces act as they do anywhere else. A pipe or a file gets the bytes as they
// are.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "console/console_characters.h"
#include "console/output_block.h"

namespace ryk {

// Writes bytes to a stream in the form in which the user is to see them.
using Presentation = void (*)(std::ostream& out, std::string_view bytes);

struct Console {
    std::ostream& out;
    std::ostream& err;
    bool flushEveryLine = false;
    bool showsUtf8 = false;  // standard output shows UTF-8 as characters (a terminal, a console)
    // How the program's own texts, the file names in them included, reach each stream;
    // nothing: as their bytes. A console that is given characters in UTF-8 needs the names
    // in it too, whatever code page the system names files in.
    Presentation ownTextOnOutput = nullptr;
    Presentation ownTextOnError = nullptr;
    // Set while standard output shows a text's report in another form than the program's own
    // texts; nothing: as those.
    Presentation presentation = nullptr;
    OutputBlock pending{};  // standard output not yet handed to the stream
    // A quiet run: standard output takes nothing, and every message that reports a failure,
    // a refusal or a repair goes to standard error on a line of its own.
    bool quiet = false;
    // Standard output, standard error is a terminal or a console: control characters of texts
    // that are not the program's own are shown in caret notation there.
    bool controlsShownOnOutput = false;
    bool controlsShownOnError = false;
    // A long option was given: every message that a file could not be opened, read, written,
    // renamed, replaced or deleted is followed by the cause, as the common tools name it.
    bool tellsCauses = false;
};

// The presentation of bytes that are to be shown as they are, where the program's own texts
// are not: the report of a UTF-8 text on a console that is given UTF-8.
void writeAsTheyAre(std::ostream& out, std::string_view bytes);

// Hands bytes to standard output, after what is already there; out of line, as it is
// called once a block.
void handToStandardOutput(Console& console, std::string_view bytes);

// Shows the standard output written from now on in the given form, or with nothing as the
// program's own texts; what was written before keeps the form it was written in.
void presentStandardOutput(Console& console, Presentation presentation);

inline auto toStandardOutput(Console& console) {
    return [&console](std::string_view bytes) { handToStandardOutput(console, bytes); };
}

// Hands the buffered output to the stream and flushes it.
void flush(Console& console);

// Placing output directly, as in the output block: at most outputRoomLimit bytes from
// roomFor, then commit.
inline char* roomFor(Console& console) { return roomFor(console.pending); }

inline char* blockEnd(Console& console) { return blockEnd(console.pending); }

inline void commit(Console& console, const char* end) {
    commit(console.pending, end, toStandardOutput(console));
}

inline void write(Console& console, std::string_view text) {
    put(console.pending, text, toStandardOutput(console));
}

// Writes text and then tail, which must not exceed outputRoomLimit: as two writes, with
// one look at whether the block is full.
inline void write(Console& console, std::string_view text, std::string_view tail) {
    put(console.pending, text, tail, toStandardOutput(console));
}

// writeGiven where standard output shows control characters; out of line, as it is seldom.
[[gnu::noinline]] void writeWithControlsShown(Console& console, std::string_view text,
                                              GivenBytes bytes, std::string_view tail);

// Writes a text that is not the program's own, a name, a value, an argument or a line of a
// text, and then the program's own tail, which must not exceed outputRoomLimit; where standard
// output is a terminal, with the text's control characters in caret notation.
inline void writeGiven(Console& console, std::string_view text, GivenBytes bytes,
                       std::string_view tail) {
    if (console.controlsShownOnOutput) [[unlikely]] {
        writeWithControlsShown(console, text, bytes, tail);
        return;
    }
    write(console, text, tail);
}

// The same for a name, a value or an argument, which are taken for UTF-8.
inline void writeGiven(Console& console, std::string_view text) {
    writeGiven(console, text, GivenBytes::utf8, {});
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

// The most bytes placeNumber places: a sign and the digits of a 64-bit number in base 10
// (fewer in any larger base).
inline constexpr std::size_t numberRoom = 1 + std::numeric_limits<std::uint64_t>::digits10 + 1;
static_assert(numberRoom <= outputRoomLimit, "a number must fit the room of roomFor");

// Places a number in the given base, from 10 to 36, without leading zeros or blanks, and
// returns its end.
template <typename Integer>
char* placeNumber(char* at, Integer number, int base = 10) {
    static_assert(sizeof(Integer) <= sizeof(std::uint64_t), "numberRoom holds 64-bit numbers");
    return std::to_chars(at, at + numberRoom, number, base).ptr;
}

// The counts below smallCountLimit as their digits, one to three, and in the last byte how
// many: most counts and positions of the report are small, and a table entry is placed as one
// copy of four bytes.
inline constexpr std::size_t smallCountLimit = 1000;
using SmallCount = std::array<char, 4>;
inline constexpr std::array<SmallCount, smallCountLimit> smallCounts = [] {
    std::array<SmallCount, smallCountLimit> counts{};
    for (std::size_t count = 0; count < smallCountLimit; ++count) {
        SmallCount& entry = counts.at(count);
        std::size_t digits = 0;
        for (std::size_t rest = count; digits == 0 || rest != 0; rest /= 10) {
            ++digits;
        }
        for (std::size_t at = digits, rest = count; at-- > 0; rest /= 10) {
            entry.at(at) = static_cast<char>('0' + rest % 10);
        }
        entry.back() = static_cast<char>(digits);
    }
    return counts;
}();

// placeNumber for a count of smallCountLimit or more. Out of line, so that the loops that
// place counts keep their registers for the small ones.
[[gnu::noinline]] char* placeLargeCount(char* at, std::size_t count);

// placeNumber for the counts and positions of the report; at must have room for the four
// bytes of a table entry.
inline char* placeCount(char* at, std::size_t count) {
    if (count < smallCountLimit) [[likely]] {
        const SmallCount& entry = smallCounts[count];
        std::memcpy(at, entry.data(), entry.size());
        return at + entry.back();
    }
    return placeLargeCount(at, count);
}

// Writes a number in the given base, from 10 to 36, without leading zeros or blanks.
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

// Ends the console line. Inlined: the report ends a line for every line of a text.
inline void endLine(Console& console) {
    write(console, '\n');
    if (console.flushEveryLine) [[unlikely]] {
        flush(console);
    }
}

// Writes a message to standard error, after flushing standard output; in a quiet run as a
// line of its own. The program's own words of a message hold no control character, so where
// standard error is a terminal, every control character in it, which can only come from a
// name or an argument in it, is shown in caret notation.
void writeError(Console& console, std::string_view message);

// Writes a line to standard error, after flushing standard output, whether the run is quiet
// or not.
void writeErrorLine(Console& console, std::string_view text);

// Writes a line that reports a failure, a refusal or a repair: a line of standard output, or
// in a quiet run a line of standard error. Its control characters are shown as a message's.
void writeFailureLine(Console& console, std::string_view text);

}  // namespace ryk
