// UTF-16 decoded into UTF-8 and encoded back the plain way, code unit by code unit, without
// the program's tables: the reference the tests and fuzz targets hold UTF-16 texts against.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain_utf8.h"

namespace ryk::test {

inline constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

inline std::string unitBytes(char32_t unit, bool bigEndian) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    return bigEndian ? std::string{high, low} : std::string{low, high};
}

inline std::string utf16Bytes(std::u16string_view units, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += unitBytes(unit, bigEndian);
    }
    return bytes;
}

inline bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
inline bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// UTF-16 bytes as UTF-8: every unpaired surrogate and an odd last byte become U+FFFD, and
// the bytes of every U+FFFD of the result (one in the text as well) are kept in order, so
// that the way back can give them back.
struct DecodedUtf16 {
    std::string utf8;
    std::size_t characters = 0;
    std::vector<std::string> bytesOfReplacements;
};

inline DecodedUtf16 decodeUtf16(std::string_view bytes, bool bigEndian) {
    DecodedUtf16 decoded;
    const auto unitAt = [&bytes, bigEndian](std::size_t at) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8U) | second : (second << 8U) | first);
    };
    const auto replace = [&decoded](std::string_view original) {
        decoded.utf8 += replacementCharacter;
        decoded.bytesOfReplacements.emplace_back(original);
    };
    std::size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2, ++decoded.characters) {
        const char32_t unit = unitAt(at);
        if (isHighSurrogate(unit) && at + 3 < bytes.size() && isLowSurrogate(unitAt(at + 2))) {
            decoded.utf8 += encodeUtf8(
                std::u32string(1, 0x10000 + ((unit - 0xD800) << 10U) + (unitAt(at + 2) - 0xDC00)));
            at += 2;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit) || unit == 0xFFFD) {
            replace(bytes.substr(at, 2));
        } else {
            decoded.utf8 += encodeUtf8(std::u32string(1, unit));
        }
    }
    if (at < bytes.size()) {
        replace(bytes.substr(at));
        ++decoded.characters;
    }
    return decoded;
}

// Well-formed UTF-8 back in UTF-16: each U+FFFD in turn is the next of replaced, as bytes;
// nothing when the UTF-8 is ill-formed or the replacements do not match up.
inline std::optional<std::string> encodeUtf16(std::string_view utf8, bool bigEndian,
                                              const std::vector<std::string>& replaced) {
    std::string bytes;
    std::size_t next = 0;
    while (!utf8.empty()) {
        const std::optional<DecodedCharacter> character = decodeFirst(utf8);
        if (!character) {
            return std::nullopt;
        }
        const char32_t point = character->codePoint;
        if (point == 0xFFFD) {
            if (next == replaced.size()) {
                return std::nullopt;
            }
            bytes += replaced[next++];
        } else if (point >= 0x10000) {
            bytes += unitBytes(0xD800 + ((point - 0x10000) >> 10U), bigEndian);
            bytes += unitBytes(0xDC00 + ((point - 0x10000) & 0x3FFU), bigEndian);
        } else {
            bytes += unitBytes(point, bigEndian);
        }
        utf8.remove_prefix(character->length);
    }
    if (next != replaced.size()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace ryk::test
