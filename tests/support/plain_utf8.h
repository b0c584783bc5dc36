// UTF-8 decoded and encoded the plain way, as the Unicode standard defines it, without the
// program's tables: the reference the tests and fuzz targets hold the program against.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ryk::test {

// The code point of the well-formed character at the start of text and its length in
// bytes, or nothing. The lead byte gives the length, every further byte must be 10xxxxxx,
// and the code point must need that length and be neither a surrogate nor above U+10FFFF.
struct DecodedCharacter {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

inline std::optional<DecodedCharacter> decodeFirst(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t point = 0;
    if (lead < 0x80) {
        return DecodedCharacter{lead, 1};
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        point = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        point = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        point = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    if (length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if ((byte & 0xC0U) != 0x80U) {
            return std::nullopt;
        }
        point = (point << 6U) | (byte & 0x3FU);
    }
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (point < smallest || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) {
        return std::nullopt;
    }
    return DecodedCharacter{point, length};
}

// The code points of text, or nothing when it is not well-formed UTF-8 throughout.
inline std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string decoded;
    while (!text.empty()) {
        const std::optional<DecodedCharacter> character = decodeFirst(text);
        if (!character) {
            return std::nullopt;
        }
        decoded += character->codePoint;
        text.remove_prefix(character->length);
    }
    return decoded;
}

inline std::string encodeUtf8(std::u32string_view points) {
    std::string encoded;
    for (const char32_t point : points) {
        const auto put = [&encoded](std::uint32_t byte) { encoded += static_cast<char>(byte); };
        if (point < 0x80) {
            put(point);
        } else if (point < 0x800) {
            put(0xC0U | (point >> 6U));
            put(0x80U | (point & 0x3FU));
        } else if (point < 0x10000) {
            put(0xE0U | (point >> 12U));
            put(0x80U | ((point >> 6U) & 0x3FU));
            put(0x80U | (point & 0x3FU));
        } else {
            put(0xF0U | (point >> 18U));
            put(0x80U | ((point >> 12U) & 0x3FU));
            put(0x80U | ((point >> 6U) & 0x3FU));
            put(0x80U | (point & 0x3FU));
        }
    }
    return encoded;
}

}  // namespace ryk::test
