#include "console/console_characters.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ryk {

namespace {

constexpr char16_t replacementCharacter = 0xFFFD;

// The bytes a sequence may continue with, by its lead byte, from the table of well-formed
// UTF-8: what the second byte may be (the later ones are always 80 to BF) and how many
// bytes the sequence has. A length of 0 marks a byte that cannot lead.
struct LeadByte {
    std::uint8_t length;
    std::uint8_t secondLow;
    std::uint8_t secondHigh;
};

// Each element is given whole: with default member initializers, GCC 12 filled this table
// wrongly when optimising.
constexpr std::array<LeadByte, 256> leadBytes = [] {
    std::array<LeadByte, 256> leads{};
    for (std::size_t byte = 0; byte < leads.size(); ++byte) {
        const std::uint8_t length = byte >= 0xF0 && byte <= 0xF4   ? 4
                                    : byte >= 0xE0 && byte <= 0xEF ? 3
                                    : byte >= 0xC2 && byte <= 0xDF ? 2
                                                                   : 0;
        leads.at(byte) = LeadByte{length, 0x80, 0xBF};
    }
    leads[0xE0].secondLow = 0xA0;   // no overlong forms
    leads[0xED].secondHigh = 0x9F;  // no surrogates
    leads[0xF0].secondLow = 0x90;   // no overlong forms
    leads[0xF4].secondHigh = 0x8F;  // nothing beyond U+10FFFF
    return leads;
}();

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// How many bytes at the start of bytes, which begin with a lead byte, belong to its
// sequence: all of its length when it is whole, else the well-formed part before the first
// byte that does not fit (the maximal subpart, which is shown as one U+FFFD).
std::size_t sequenceLength(std::string_view bytes, const LeadByte& lead) {
    std::size_t taken = 1;
    while (taken < lead.length && taken < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[taken]);
        const bool fits =
            taken == 1 ? byte >= lead.secondLow && byte <= lead.secondHigh : isContinuation(byte);
        if (!fits) {
            break;
        }
        ++taken;
    }
    return taken;
}

void appendCodePoint(char32_t codePoint, std::u16string& characters) {
    if (codePoint < 0x10000) {
        characters.push_back(static_cast<char16_t>(codePoint));
    } else {
        codePoint -= 0x10000;
        characters.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10U)));
        characters.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FFU)));
    }
}

char32_t codePointOf(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence.front());
    char32_t codePoint = lead & (0x7FU >> sequence.size());
    for (const char byte : sequence.substr(1)) {
        codePoint = (codePoint << 6U) | (static_cast<unsigned char>(byte) & 0x3FU);
    }
    return codePoint;
}

}  // namespace

std::size_t appendUtf16Of(std::string_view utf8, bool atEnd, std::u16string& characters) {
    const auto isAscii = [](char byte) { return static_cast<unsigned char>(byte) < 0x80; };
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto asciiEnd = static_cast<std::size_t>(
            std::find_if_not(utf8.begin() + static_cast<std::ptrdiff_t>(at), utf8.end(), isAscii) -
            utf8.begin());
        characters.append(utf8.begin() + static_cast<std::ptrdiff_t>(at),
                          utf8.begin() + static_cast<std::ptrdiff_t>(asciiEnd));
        at = asciiEnd;
        if (at == utf8.size()) {
            break;
        }
        const LeadByte& lead = leadBytes.at(static_cast<unsigned char>(utf8[at]));
        const std::string_view rest = utf8.substr(at);
        const std::size_t length = lead.length == 0 ? 1 : sequenceLength(rest, lead);
        if (length == lead.length) {
            appendCodePoint(codePointOf(rest.substr(0, length)), characters);
        } else if (length == rest.size() && !atEnd) {
            break;  // the rest of the character is still to come
        } else {
            characters.push_back(replacementCharacter);
        }
        at += length;
    }
    return at;
}

namespace {

constexpr unsigned char deleteCharacter = 0x7F;
constexpr unsigned char c1Lead = 0xC2;  // of U+0080 to U+00BF in UTF-8
constexpr unsigned char c1End = 0xA0;   // the second byte after the last C1 control

bool isShownControl(unsigned char byte) {
    return (byte < 0x20 && byte != '\t') || byte == deleteCharacter;
}

// The length of the control character at the start of text, 0 for none.
std::size_t controlLengthAt(std::string_view text, GivenBytes bytes) {
    const auto byte = static_cast<unsigned char>(text.front());
    if (isShownControl(byte)) {
        return 1;
    }
    const bool c1 = bytes == GivenBytes::utf8 && byte == c1Lead && text.size() > 1 &&
                    static_cast<unsigned char>(text[1]) >= 0x80 &&
                    static_cast<unsigned char>(text[1]) < c1End;
    return c1 ? 2 : 0;
}

void appendCaretForm(unsigned char code, std::string& shown) {
    shown += '^';
    shown += code == deleteCharacter ? '?' : static_cast<char>(code + 0x40);
}

}  // namespace

void appendWithControlsShown(std::string_view text, GivenBytes bytes, std::string& shown) {
    while (!text.empty()) {
        const std::size_t length = controlLengthAt(text, bytes);
        if (length == 0) {
            shown += text.front();
        } else if (length == 1) {
            appendCaretForm(static_cast<unsigned char>(text.front()), shown);
        } else {
            shown += "M-";
            appendCaretForm(static_cast<unsigned char>(text[1] & 0x7F), shown);
        }
        text.remove_prefix(length == 0 ? 1 : length);
    }
}

}  // namespace ryk
