#include "convert/line_reader.h"

namespace ryk {

bool carryOn(LineReader& reader, std::string_view piece) {
    if (piece.size() > longestLine - reader.carried.size()) {
        return false;
    }
    reader.carried.append(piece);
    return true;
}

std::optional<TextEncoding> decideEncoding(LineReader& reader) {
    if (!platform::isRegularFile(reader.file)) {
        return TextEncoding::windows1252;
    }
    EncodingScan scan;
    std::size_t blocks = 0;
    std::size_t firstBlockSize = 0;
    std::ptrdiff_t count = 0;
    for (;;) {
        count = reader.operations.read(reader.file, reader.block.data(), reader.block.size());
        if (count <= 0) {
            break;
        }
        if (++blocks == 1) {
            firstBlockSize = static_cast<std::size_t>(count);
        }
        if (!scanForUtf8(scan, {reader.block.data(), static_cast<std::size_t>(count)})) {
            break;
        }
    }
    if (count < 0) {
        // The reading meets the read error again and reports it.
        return reader.operations.rewind(reader.file) ? std::optional(TextEncoding::windows1252)
                                                     : std::nullopt;
    }
    const TextEncoding encoding = encodingAtEnd(scan);
    if (blocks <= 1) {
        reader.begin = 0;
        reader.end = firstBlockSize;
        return encoding;
    }
    return reader.operations.rewind(reader.file) ? std::optional(encoding) : std::nullopt;
}

}  // namespace ryk
