#include "convert/line_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ryk {

bool carryOn(LineReader& reader, std::string_view piece) {
    if (piece.size() > longestLine - reader.carried.size()) {
        return false;
    }
    reader.carried.append(piece);
    return true;
}

Line readLineOnward(LineReader& reader) {
    reader.carried.clear();
    for (;;) {
        if (reader.begin == reader.end) {
            const std::ptrdiff_t count =
                reader.ended
                    ? 0
                    : reader.operations.read(reader.file, reader.block.data(), reader.block.size());
            if (count <= 0) {
                return {reader.carried, count == 0 ? LineEnd::endOfInput : LineEnd::readError};
            }
            reader.begin = 0;
            reader.end = static_cast<std::size_t>(count);
        }
        const char* start = reader.block.data() + reader.begin;
        const std::size_t available = reader.end - reader.begin;
        const char* const lineFeed = findLineFeed(start, available);
        if (lineFeed != nullptr) {
            std::string_view text(start, static_cast<std::size_t>(lineFeed - start));
            reader.begin += text.size() + 1;
            if (!reader.carried.empty()) {
                if (!carryOn(reader, text)) {
                    return {{}, LineEnd::lineNotHeld};
                }
                text = reader.carried;
            }
            return lineEndingInLineFeed(text);
        }
        if (!carryOn(reader, {start, available})) {
            return {{}, LineEnd::lineNotHeld};
        }
        reader.begin = reader.end;
    }
}

namespace {

// The first bytes of the input, read into the block.
struct Opening {
    std::size_t size = 0;
    bool ended = false;  // a read found the end of the input
};

// Reads the first bytes of the input into the block, as many as a byte-order mark needs
// unless the input ends before; returns nothing after a read error.
std::optional<Opening> readOpening(LineReader& reader) {
    Opening opening;
    while (opening.size < longestByteOrderMark) {
        const std::ptrdiff_t count = reader.operations.read(
            reader.file, reader.block.data() + opening.size, reader.block.size() - opening.size);
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            opening.ended = true;
            break;
        }
        opening.size += static_cast<std::size_t>(count);
    }
    return opening;
}

// The byte offset in bytes (an even number of them) of the code unit U+000A, or npos.
std::size_t lineFeedUnitIn(std::string_view bytes, bool bigEndian) {
    const std::size_t place = bigEndian ? 1 : 0;  // of the byte 0A in the unit
    for (std::size_t from = 0; from < bytes.size();) {
        const auto* lineFeed =
            static_cast<const char*>(std::memchr(bytes.data() + from, '\n', bytes.size() - from));
        if (lineFeed == nullptr) {
            return std::string_view::npos;
        }
        const auto at = static_cast<std::size_t>(lineFeed - bytes.data());
        const std::size_t unit = at - at % 2;
        if (at % 2 == place && bytes[unit + 1 - place] == '\0') {
            return unit;
        }
        from = at + 1;
    }
    return std::string_view::npos;
}

Line utf16LineEndingInLineFeed(std::string_view text, bool bigEndian) {
    const std::string_view carriageReturn =
        bigEndian ? std::string_view("\0\r", 2) : std::string_view("\r\0", 2);
    if (text.size() % 2 == 0 && text.ends_with(carriageReturn)) {
        text.remove_suffix(2);
        return {text, LineEnd::carriageReturnLineFeed};
    }
    return {text, LineEnd::lineFeed};
}

// Reads a regular input on from the opening to its end, or to where its bytes leave only
// Windows-1252, and goes back to its start when it read past the first block. Nothing when
// a read fails or the input cannot go back.
std::optional<TextEncoding> decideByReadingToTheEnd(LineReader& reader, UnmarkedTextScan& scan) {
    bool blockReadAgain = false;
    for (;;) {
        const std::ptrdiff_t count =
            reader.operations.read(reader.file, reader.block.data(), reader.block.size());
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        blockReadAgain = true;
        if (!scanUnmarkedText(scan, {reader.block.data(), static_cast<std::size_t>(count)})) {
            break;
        }
    }
    const TextEncoding encoding = encodingOfUnmarkedText(scan);
    if (!blockReadAgain) {
        return encoding;
    }
    reader.begin = 0;
    reader.end = 0;
    return reader.operations.rewind(reader.file) ? std::optional(encoding) : std::nullopt;
}

// Makes room in the block for the next read behind the bytes held: up to a block, but not
// past the hold limit until it is reached, and then one block beyond it, which tells
// whether the input goes on. The first block is filled first; when it is full, the room of
// the whole hold is taken at once, so that no byte held is copied again, and the block then
// grows a read at a time, so that only what is held takes memory. Returns the size of the
// room, 0 when the memory for it cannot be had.
std::size_t roomToHold(LineReader& reader, std::size_t limit) {
    std::string& block = reader.block;
    std::size_t wanted =
        reader.end < limit ? std::min(readBlockSize, limit - reader.end) : readBlockSize;
    try {
        if (block.capacity() > reader.end) {
            wanted = std::min(wanted, block.capacity() - reader.end);
        } else {
            block.reserve(limit + readBlockSize);
        }
        block.resize(std::max(block.size(), reader.end + wanted));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return wanted;
}

// The decision over an input that goes on past what could be held: the bytes held tell by
// their code units as a whole text would; otherwise, while all of them could be UTF-8, the
// first character beyond ASCII is left to decide.
DecidedEncoding decisionOnWhatIsHeld(const UnmarkedTextScan& scan) {
    if (const std::optional<TextEncoding> units = encodingOfCodeUnits(scan.units)) {
        return {units};
    }
    if (scan.utf8.illFormed) {
        return {TextEncoding::windows1252};
    }
    return {TextEncoding::windows1252, true};
}

// Reads an input that cannot be read twice on from the opening, holding every byte in the
// block, until the decision ends within the hold limit (as it would for a regular input of
// the same bytes), the input goes on past the limit, or no more can be held. Nothing when a
// read fails.
DecidedEncoding decideByHolding(LineReader& reader, bool ended) {
    const std::size_t limit = reader.operations.holdLimit;
    UnmarkedTextScan scan;
    std::size_t scanned = 0;
    for (;;) {
        const std::size_t held = std::min(reader.end, limit);
        if (!scanUnmarkedText(scan, {reader.block.data() + scanned, held - scanned})) {
            return {encodingOfUnmarkedText(scan)};
        }
        scanned = held;
        if (reader.end > limit) {
            return decisionOnWhatIsHeld(scan);
        }
        if (ended) {
            reader.ended = true;
            return {encodingOfUnmarkedText(scan)};
        }
        const std::size_t room = roomToHold(reader, limit);
        if (room == 0) {
            return decisionOnWhatIsHeld(scan);
        }
        const std::ptrdiff_t count =
            reader.operations.read(reader.file, reader.block.data() + reader.end, room);
        if (count < 0) {
            return {};
        }
        ended = count == 0;
        reader.end += static_cast<std::size_t>(count);
    }
}

}  // namespace

DecidedEncoding decideEncoding(LineReader& reader) {
    const bool readsAgain = reader.operations.readsAgain(reader.file);
    const std::optional<Opening> opening = readOpening(reader);
    if (!opening) {
        return {};
    }
    const std::string_view first(reader.block.data(), opening->size);
    reader.begin = 0;
    reader.end = opening->size;
    if (const std::optional<TextEncoding> marked = encodingOfByteOrderMark(first)) {
        // A terminal whose end the opening read would wait for a second end of its input.
        reader.ended = !readsAgain && opening->ended;
        return {marked};
    }
    if (!readsAgain) {
        return decideByHolding(reader, opening->ended);
    }
    UnmarkedTextScan scan;
    if (opening->size == 0 || !scanUnmarkedText(scan, first)) {
        return {encodingOfUnmarkedText(scan)};
    }
    return {decideByReadingToTheEnd(reader, scan)};
}

// The block is handed out in whole code units from the line's start on: a byte of a unit
// that the block ends in is moved to the block's start for the next read.
Line readUtf16Line(LineReader& reader, bool bigEndian) {
    reader.carried.clear();
    for (;;) {
        if (reader.end - reader.begin < 2) {
            const std::size_t kept = reader.end - reader.begin;
            if (kept != 0) {
                reader.block[0] = reader.block[reader.begin];
            }
            const std::ptrdiff_t count =
                reader.ended ? 0
                             : reader.operations.read(reader.file, reader.block.data() + kept,
                                                      reader.block.size() - kept);
            if (count <= 0) {
                reader.begin = reader.end;
                if (!carryOn(reader, {reader.block.data(), kept})) {
                    return {{}, LineEnd::lineNotHeld};
                }
                return {reader.carried, count == 0 ? LineEnd::endOfInput : LineEnd::readError};
            }
            reader.begin = 0;
            reader.end = kept + static_cast<std::size_t>(count);
        }
        const std::string_view units(reader.block.data() + reader.begin,
                                     (reader.end - reader.begin) & ~std::size_t{1});
        const std::size_t lineFeed = lineFeedUnitIn(units, bigEndian);
        if (lineFeed != std::string_view::npos) {
            std::string_view text = units.substr(0, lineFeed);
            reader.begin += lineFeed + 2;
            if (!reader.carried.empty()) {
                if (!carryOn(reader, text)) {
                    return {{}, LineEnd::lineNotHeld};
                }
                text = reader.carried;
            }
            return utf16LineEndingInLineFeed(text, bigEndian);
        }
        if (!carryOn(reader, units)) {
            return {{}, LineEnd::lineNotHeld};
        }
        reader.begin += units.size();
    }
}

}  // namespace ryk
