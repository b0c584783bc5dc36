// Reading a text file line by line, a block at a time, and deciding its encoding before
// the first line is read.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "convert/block_scans.h"
#include "convert/text_encoding.h"
#include "platform/platform.h"

namespace ryk {

inline constexpr std::size_t readBlockSize = std::size_t{1} << 16;

// The longest line the reader holds, as read: 1 GiB. A longer line, or one whose room
// cannot be allocated, cannot be held and ends the reading, so that an input without line
// ends (a device, a file of zeros) cannot take all memory.
inline constexpr std::size_t longestLine = std::size_t{1} << 30;

// How a line read from the input ended.
enum class LineEnd {
    lineFeed,                // written back as the system ends a text line
    carriageReturnLineFeed,  // written back as it came, so files from Windows keep their ends
    endOfInput,
    readError,
    lineNotHeld,  // too long for the reader, or no memory for it; the last, as tables by the
                  // end count on
};

// Whether more lines follow a line that ended so.
constexpr bool linesFollow(LineEnd end) {
    return end == LineEnd::lineFeed || end == LineEnd::carriageReturnLineFeed;
}

struct LineReader {
    platform::TextFile& file;
    const platform::TextFileOperations& operations;
    std::string block = std::string(readBlockSize, '\0');
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string carried{};  // a line that goes on past the end of the block
    // The input was read to its end while its encoding was decided: no read asks it for more,
    // since a terminal would wait for the user to end the input once more.
    bool ended = false;
};

struct Line {
    std::string_view text;  // without its line end; valid until the next line is read
    LineEnd end = LineEnd::lineFeed;
};

// What the encoding decision found out before the first line is read.
struct DecidedEncoding {
    // The encoding of the text; nothing when a read failed while it was decided, or the
    // input could not go back to its start: the input cannot be converted.
    std::optional<TextEncoding> encoding;
    // The input cannot be read twice and goes on past the bytes held while every one of them
    // could be UTF-8: its lines are ASCII alone up to its first character beyond ASCII, and
    // that character decides (encoding is Windows-1252 until then).
    bool byFirstCharacterBeyondAscii = false;
};

// Reads the first bytes of the input: a byte-order mark of UTF-16 or UTF-32 decides at
// once, for any input. Otherwise reads the input to its end, or to where its bytes can be
// neither UTF-8 nor UTF-32 or UTF-16 code units (encodingOfUnmarkedText). When the decision
// is made within the first block (as it is for a marked text, for a Windows-1252 text with
// a byte from D8 to DF, such as ß or Ü, early at an even and at an odd place, and for any
// text of one block), the lines are read from that block as it was read;
// otherwise a regular input goes back to its start, and one that cannot be read twice is
// held in memory as it is read, up to the hold limit of the operations, so that its lines
// are read from what is held and then from the input. Beyond the hold limit nothing more
// is held: the code units of the bytes held decide as those of a whole text would, and
// otherwise the decision is left to the first character beyond ASCII.
DecidedEncoding decideEncoding(LineReader& reader);

// Takes the next piece of a line that goes on past the end of the block; false when the
// line would be longer than the longest line.
bool carryOn(LineReader& reader, std::string_view piece);

// A CR before the line feed belongs to the line end, not to the line, as in the runtime's
// text mode; any other CR is a byte of the line.
inline Line lineEndingInLineFeed(std::string_view text) {
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
        return {text, LineEnd::carriageReturnLineFeed};
    }
    return {text, LineEnd::lineFeed};
}

// Reads the next line from as many blocks as it takes, as readLine does; out of line, as it
// is called at the end of a block. May throw std::bad_alloc while a line is carried.
Line readLineOnward(LineReader& reader);

// Reads the next line. A line that lies in the block is not copied. Inlined: the converter
// reads every line through it, and most lines end in the block after the line before, so
// that nothing is carried and nothing needs to be read. May throw std::bad_alloc while a
// line is carried.
[[gnu::always_inline]] inline Line readLine(LineReader& reader) {
    const char* const start = reader.block.data() + reader.begin;
    const char* const lineFeed = findLineFeed(start, reader.end - reader.begin);
    if (lineFeed != nullptr && reader.carried.empty()) [[likely]] {
        const std::string_view text(start, static_cast<std::size_t>(lineFeed - start));
        reader.begin += text.size() + 1;
        return lineEndingInLineFeed(text);
    }
    return readLineOnward(reader);
}

// Reads the next line of a UTF-16 text in the byte order of bigEndian: up to the code unit
// U+000A, whose U+000D before it belongs to the line end. An odd last byte of the input
// ends the last line. May throw std::bad_alloc while a line is carried.
Line readUtf16Line(LineReader& reader, bool bigEndian);

}  // namespace ryk
