#include "convert/line_reader.h"

#include <cstring>

namespace ryk {

bool carryOn(LineReader& reader, std::string_view piece) {
    if (piece.size() > longestLine - reader.carried.size()) {
        return false;
    }
    reader.carried.append(piece);
    return true;
}

namespace {

// Reads the first bytes of the input into the block, as many as a byte-order mark needs
// unless the input ends before; returns how many, or nothing after a read error.
std::optional<std::size_t> readOpening(LineReader& reader) {
    std::size_t got = 0;
    while (got < longestByteOrderMark) {
        const std::ptrdiff_t count = reader.operations.read(reader.file, reader.block.data() + got,
                                                            reader.block.size() - got);
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        got += static_cast<std::size_t>(count);
    }
    return got;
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

}  // namespace

std::optional<TextEncoding> decideEncoding(LineReader& reader) {
    const bool regular = platform::isRegularFile(reader.file);
    const std::optional<std::size_t> opening = readOpening(reader);
    if (!opening) {
        // The reading meets the read error again and reports it.
        if (!regular) {
            return TextEncoding::windows1252;
        }
        return reader.operations.rewind(reader.file) ? std::optional(TextEncoding::windows1252)
                                                     : std::nullopt;
    }
    const std::string_view first(reader.block.data(), *opening);
    reader.begin = 0;
    reader.end = *opening;
    if (const std::optional<TextEncoding> marked = encodingOfByteOrderMark(first)) {
        return marked;
    }
    EncodingScan scan;
    if (!regular || *opening == 0 || !scanForUtf8(scan, first)) {
        return regular ? encodingAtEnd(scan) : TextEncoding::windows1252;
    }
    bool blockReadAgain = false;
    for (;;) {
        const std::ptrdiff_t count =
            reader.operations.read(reader.file, reader.block.data(), reader.block.size());
        if (count < 0) {
            // The reading meets the read error again and reports it, from the start.
            reader.end = 0;
            return reader.operations.rewind(reader.file) ? std::optional(TextEncoding::windows1252)
                                                         : std::nullopt;
        }
        if (count == 0) {
            break;
        }
        blockReadAgain = true;
        if (!scanForUtf8(scan, {reader.block.data(), static_cast<std::size_t>(count)})) {
            break;
        }
    }
    const TextEncoding encoding = encodingAtEnd(scan);
    if (!blockReadAgain) {
        return encoding;
    }
    reader.begin = 0;
    reader.end = 0;
    return reader.operations.rewind(reader.file) ? std::optional(encoding) : std::nullopt;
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
            const std::ptrdiff_t count = reader.operations.read(
                reader.file, reader.block.data() + kept, reader.block.size() - kept);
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
