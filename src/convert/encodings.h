// Every encoding the converter converts, as a type that holds what the converter does
// differently for it (the step-by-step walk takes the table its policy's report shows), and
// the one switch that chooses the type for an encoding: a new
// encoding is a type here and a case of that switch, which the compiler holds to every
// enumerator of TextEncoding. Private to src/convert/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "convert/line_reader.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"
#include "convert/utf16_policy.h"
#include "convert/utf8_policy.h"
#include "convert/windows1252_policy.h"

namespace ryk {

// A text whose lines end at a line-feed byte, whose every character of ASCII is one byte, and
// whose report shows its lines as they are: Windows-1252 and UTF-8. LengthIsSize: the report's
// length of a line is its size, known before the line is walked, rather than its characters,
// which the walk counts. Shown: how a terminal that shows UTF-8 shows the report; ShownBytes:
// how the line's shown form holds its control characters, for a terminal that shows them.
template <typename PolicyOfText, bool LengthIsSize, Presentation Shown, GivenBytes ShownBytes>
struct BytewiseText {
    static constexpr TextEncoding encoding = PolicyOfText::encoding;
    using Policy = PolicyOfText;
    // The step-by-step walk walks the line as it is.
    static constexpr bool walkedStepByStepInUtf8 = false;
    static constexpr bool lengthIsSize = LengthIsSize;
    // The bytes of an ASCII character: one, the character itself at place 0.
    static constexpr std::size_t asciiUnitSize = 1;
    static constexpr std::size_t asciiBytePlace = 0;
    static constexpr Presentation presentation = Shown;
    static constexpr GivenBytes shownBytes = ShownBytes;

    [[gnu::always_inline]] static Line readLineOf(LineReader& reader) { return readLine(reader); }
    // The line as its report shows it.
    static std::string_view shownForm(std::string& /*room*/, std::string_view line) { return line; }
};

// A Windows-1252 text: a byte is a character, which a terminal that shows UTF-8 shows as the
// character the byte stands for.
using Windows1252Text =
    BytewiseText<Windows1252Policy, true, writeWindows1252AsUtf8, GivenBytes::windows1252>;

// A UTF-8 text: a character is its bytes less its continuation bytes.
using Utf8Text = BytewiseText<Utf8Policy, false, writeAsTheyAre, GivenBytes::utf8>;

// A UTF-16 text in the byte order of BigEndian, whose report is UTF-8.
template <bool BigEndian>
struct Utf16Text {
    using Policy = Utf16Policy<BigEndian>;
    static constexpr TextEncoding encoding = Policy::encoding;
    static constexpr bool bigEndian = BigEndian;
    // The step-by-step walk takes a line's UTF-8 form, which its report shows, and brings the
    // rewritten form back.
    static constexpr bool walkedStepByStepInUtf8 = true;
    static constexpr bool lengthIsSize = false;
    // Each character of ASCII a code unit: its byte first in little-endian order.
    static constexpr std::size_t asciiUnitSize = 2;
    static constexpr std::size_t asciiBytePlace = BigEndian ? 1 : 0;
    static constexpr Presentation presentation = writeAsTheyAre;
    static constexpr GivenBytes shownBytes = GivenBytes::utf8;

    [[gnu::always_inline]] static Line readLineOf(LineReader& reader) {
        return readUtf16Line(reader, BigEndian);
    }
    // The line in UTF-8, placed in room, which only grows, so that its bytes are not filled
    // before they are placed.
    static std::string_view shownForm(std::string& room, std::string_view line) {
        const std::size_t size = utf8RoomOfUtf16(line.size());
        if (room.size() < size) {
            room.resize(size);
        }
        const char* const end =
            placeUtf16AsUtf8(room.data(), line, BigEndian, Utf16Misfits::shownAsReplacement);
        return {room.data(), static_cast<std::size_t>(end - room.data())};
    }
};

// Calls visit with the type of encoding, a value of it: the one place that chooses by an
// encoding what the converter does, which the compiler holds to every encoding. A UTF-32
// text is refused before it is converted; were its lines walked, they would be taken as
// bytes.
template <typename Visit>
decltype(auto) withTextOf(TextEncoding encoding, const Visit& visit) {
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
#pragma GCC diagnostic error "-Wswitch-enum"
    switch (encoding) {
        case TextEncoding::utf8:
            return visit(Utf8Text{});
        case TextEncoding::utf16LittleEndian:
            return visit(Utf16Text<false>{});
        case TextEncoding::utf16BigEndian:
            return visit(Utf16Text<true>{});
        case TextEncoding::windows1252:
        case TextEncoding::utf32:
            break;
    }
#pragma GCC diagnostic pop
    return visit(Windows1252Text{});
}

// The length the report gives a text it shows of a text in encoding: its bytes in
// Windows-1252, its characters otherwise (the report of a UTF-16 text is UTF-8).
inline std::size_t reportedLength(std::string_view text, TextEncoding encoding) {
    return withTextOf(encoding,
                      [text]<typename Text>(Text) { return Text::Policy::reportedLength(text); });
}

}  // namespace ryk
