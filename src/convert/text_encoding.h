// What the program knows of character encodings: whether a text is UTF-32, UTF-16, UTF-8
// or Windows-1252, how many characters a UTF-8 text holds, the UTF-8 form of each Windows-1252
// byte, and UTF-16 in UTF-8 and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace ryk {

enum class TextEncoding {
    windows1252,
    utf8,
    utf16LittleEndian,
    utf16BigEndian,
    utf32,  // told by its byte-order mark or its code units, and never converted
};

constexpr bool isUtf16(TextEncoding encoding) {
    return encoding == TextEncoding::utf16LittleEndian || encoding == TextEncoding::utf16BigEndian;
}

// ---- Byte-order marks ----------------------------------------------------------------

// The bytes a byte-order mark needs at most to be told.
inline constexpr std::size_t longestByteOrderMark = 4;

// The encoding the first bytes of a text (up to longestByteOrderMark of them, fewer only
// when the text is shorter) tell by a byte-order mark of UTF-32 (FF FE 00 00, 00 00 FE FF)
// or of UTF-16 (FF FE, FE FF), or nothing: then the bytes of the text decide
// (encodingOfUnmarkedText).
std::optional<TextEncoding> encodingOfByteOrderMark(std::string_view opening);

// ---- Telling UTF-8 from Windows-1252 -------------------------------------------------

// The decision over the bytes of a text seen so far, carried from one block of the text to
// the next, so that a character may be split between two blocks.
struct EncodingScan {
    std::uint8_t pending = 0;  // continuation bytes the current character still needs
    // The range the next continuation byte must lie in: narrower than 80 to BF right after
    // the leads whose forms could be overlong (E0, F0), a surrogate (ED) or too large (F4).
    std::uint8_t lowest = 0x80;
    std::uint8_t highest = 0xBF;
    bool illFormed = false;
    bool holdsMultiByteCharacter = false;
};

// Takes the next bytes of a text. Returns false once the text can no longer be UTF-8, so
// that the caller need read no further.
bool scanForUtf8(EncodingScan& scan, std::string_view bytes);

// The encoding of a text whose bytes have all been scanned: UTF-8 when all of them form
// well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no character
// cut off at the end) and at least one character takes two or more bytes; Windows-1252
// otherwise, so that a text of ASCII alone stays a Windows-1252 text.
TextEncoding encodingAtEnd(const EncodingScan& scan);

// True when all of text is well-formed UTF-8, with no character cut off at its end.
bool isWellFormedUtf8(std::string_view text);

// The encoding that the first character beyond ASCII of text tells by itself: UTF-8 when its
// bytes form a well-formed character, Windows-1252 otherwise (a character cut off by the end
// of text counts as not well-formed); nothing when text is ASCII alone.
std::optional<TextEncoding> encodingOfFirstCharacterBeyondAscii(std::string_view text);

// Appends text to out with each byte that is no part of a well-formed UTF-8 character as
// standIn instead, so that every such byte is one character of out.
void appendWithMisfitsAs(std::string& out, std::string_view text, char standIn);

// ---- UTF-32 and UTF-16 without a byte-order mark -------------------------------------

// The forms of code units a text without a byte-order mark is read in, in the order they
// are tried: UTF-32 first, as an ASCII text in UTF-32 is made of UTF-16 units of ASCII as
// well, and each in little-endian order before big-endian.
enum class UnitForm : std::uint8_t {
    utf32LittleEndian,
    utf32BigEndian,
    utf16LittleEndian,
    utf16BigEndian,
};

inline constexpr std::size_t unitFormCount = 4;

// The code units of a text read in one form, as far as it has been scanned.
struct UnitTally {
    std::uint64_t asciiUnits = 0;  // from U+0001 to U+007F
    bool illFormed = false;
    bool highSurrogatePending = false;  // UTF-16: the last unit begins a surrogate pair
};

// The scan of a text without a byte-order mark for its code units in every form, carried
// from one block of the text to the next, so that a unit may be split between two blocks.
struct CodeUnitScan {
    std::array<UnitTally, unitFormCount> forms{};
    std::uint64_t size = 0;  // the bytes scanned
    // The bytes behind the last whole group of four bytes (a UTF-32 unit, two UTF-16 units)
    // from the text's start on: size % 4 of them.
    std::array<unsigned char, 4> cut{};
};

// Takes the next bytes of a text without a byte-order mark. Returns false once the text can
// no longer be UTF-32 or UTF-16 of either order, so that the caller need read no further.
bool scanForCodeUnits(CodeUnitScan& scan, std::string_view bytes);

// The encoding the code units of a text without a byte-order mark tell, once all of its
// bytes have been scanned: the first form, in the order of UnitForm, whose units the text's
// size is a whole number of, that is well-formed (in UTF-32 no unit above U+10FFFF, in
// either no surrogate outside a pair of UTF-16), and in which at least half of the units,
// one at least, are ASCII but NUL (in UTF-16 LE the bytes XX 00 with XX from 01 to 7F). A
// text that fits neither form tells nothing: then it is UTF-8 or Windows-1252.
std::optional<TextEncoding> encodingOfCodeUnits(const CodeUnitScan& scan);

// ---- The decision over a text without a byte-order mark ------------------------------

// Both scans of a text without a byte-order mark, carried from block to block.
struct UnmarkedTextScan {
    CodeUnitScan units;
    EncodingScan utf8;
};

// Takes the next bytes of a text without a byte-order mark. Returns false once the text can
// be neither UTF-8 nor UTF-32 or UTF-16, so that the caller need read no further: it is a
// Windows-1252 text.
bool scanUnmarkedText(UnmarkedTextScan& scan, std::string_view bytes);

// The encoding of a text without a byte-order mark whose bytes have all been scanned, or
// whose scan has ended: its code units decide first (encodingOfCodeUnits), then the UTF-8
// rule (encodingAtEnd). Any other text, NUL bytes and all, is Windows-1252.
TextEncoding encodingOfUnmarkedText(const UnmarkedTextScan& scan);

// ---- Counting UTF-8 characters -------------------------------------------------------

// The number of characters of well-formed UTF-8: its bytes that do not continue a
// character. Any other bytes are counted the same way.
std::size_t countCharacters(std::string_view utf8);

// ---- Windows-1252 in UTF-8 -----------------------------------------------------------

// The character a Windows-1252 byte stands for; U+FFFD REPLACEMENT CHARACTER for the five
// bytes Windows-1252 leaves undefined (81, 8D, 8F, 90, 9D). From A0 on the byte is the
// code point, as in Latin-1.
constexpr char32_t codePointOfWindows1252(unsigned char byte) {
    constexpr std::array<char32_t, 32> from80To9F{
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  //
        0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    return byte >= 0x80 && byte < 0xA0 ? from80To9F.at(byte - 0x80U) : char32_t{byte};
}

// One character in UTF-8: one to four bytes.
struct Utf8Form {
    std::array<char, 4> bytes{};
    std::size_t size = 0;

    [[nodiscard]] constexpr std::string_view text() const { return {bytes.data(), size}; }
};

// The UTF-8 form of a code point below U+110000.
constexpr Utf8Form utf8FormOf(char32_t codePoint) {
    Utf8Form form;
    const auto put = [&form](std::uint32_t byte) {
        form.bytes.at(form.size++) = static_cast<char>(byte);
    };
    const auto continuation = [](char32_t point, unsigned shift) {
        return 0x80U | ((point >> shift) & 0x3FU);
    };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0U | (codePoint >> 6U));
        put(continuation(codePoint, 0));
    } else if (codePoint < 0x10000) {
        put(0xE0U | (codePoint >> 12U));
        put(continuation(codePoint, 6));
        put(continuation(codePoint, 0));
    } else {
        put(0xF0U | (codePoint >> 18U));
        put(continuation(codePoint, 12));
        put(continuation(codePoint, 6));
        put(continuation(codePoint, 0));
    }
    return form;
}

// The UTF-8 form of every Windows-1252 byte, by byte.
inline constexpr std::array<Utf8Form, 256> utf8FormsOfWindows1252 = [] {
    std::array<Utf8Form, 256> forms{};
    for (std::size_t byte = 0; byte < forms.size(); ++byte) {
        forms.at(byte) = utf8FormOf(codePointOfWindows1252(static_cast<unsigned char>(byte)));
    }
    return forms;
}();

// Writes Windows-1252 text to out in UTF-8: each byte of 0x80 or more as the UTF-8 form of
// its character, the others as they are.
void writeWindows1252AsUtf8(std::ostream& out, std::string_view windows1252);

// ---- UTF-16 ---------------------------------------------------------------------------

// The code unit of UTF-16 text at byte at, in the byte order of bigEndian.
inline char16_t codeUnitAt(const unsigned char* bytes, bool bigEndian) {
    return bigEndian ? static_cast<char16_t>((bytes[0] << 8U) | bytes[1])
                     : static_cast<char16_t>(bytes[0] | (bytes[1] << 8U));
}

constexpr bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
constexpr bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// What UTF-16 in UTF-8 makes of a surrogate that is not half of a pair, and of an odd last
// byte: U+FFFD REPLACEMENT CHARACTER, one character each, as the report shows them; or,
// where the text comes back to UTF-16, an unpaired surrogate in the three bytes UTF-8 would
// give its value and the odd byte left out, so that both come back as they were.
enum class Utf16Misfits : std::uint8_t { shownAsReplacement, keptForTheWayBack };

// The room the UTF-8 form of size bytes of UTF-16 is placed in: three bytes for a code unit
// (a surrogate pair's four are less than its two units' six), three for an odd last byte,
// and behind them the bytes of a block of code units or of a character stored whole.
constexpr std::size_t utf8RoomOfUtf16(std::size_t size) { return (size / 2) * 3 + 3 + 16; }

// Places UTF-16 text in the byte order of bigEndian in UTF-8 from at, which has room for
// utf8RoomOfUtf16 of its size, and returns the end: runs of ASCII a block of code units at a
// time, the other units one by one.
char* placeUtf16AsUtf8(char* at, std::string_view utf16, bool bigEndian, Utf16Misfits misfits);

// Appends UTF-16 text in the byte order of bigEndian to out in UTF-8, as placeUtf16AsUtf8
// places it.
void appendUtf16AsUtf8(std::string& out, std::string_view utf16, bool bigEndian,
                       Utf16Misfits misfits);

// Appends UTF-8 text, as appendUtf16AsUtf8 keeping misfits makes it, to out in UTF-16 in the
// byte order of bigEndian.
void appendUtf8AsUtf16(std::string& out, std::string_view utf8, bool bigEndian);

}  // namespace ryk
