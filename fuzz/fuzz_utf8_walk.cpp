// Feeds one line to the UTF-8 or UTF-16 walk the converter takes and compares the rewritten
// line, its length and the report with the step-by-step walk over the line's characters in
// UTF-8, byte for byte; and checks the encoding decision and the length against a plain
// decoder.
//
// Input: byte 0 chooses the group limit (-2 to 21), bit 0 of byte 1 the entities. With
// bit 1 of byte 1 clear, every further byte picks one character of a small alphabet rich
// in umlauts of both forms and in other characters of every length, so that the line is
// always well-formed UTF-8. With it set, the further bytes are the line as they are: the
// decision must agree with the plain decoder, and a well-formed line is held against the
// reference too. With bit 2 of byte 1 set the line is UTF-16, in big-endian code units
// with bit 3 set too: the alphabet's characters in UTF-16 and unpaired surrogates, or the
// bytes as they are, an odd last byte and any surrogate included. Bits 4, 5 and 6 of byte 1
// spell the sharp s "ss", take the capital sharp s as a group of its own and spell capital
// umlauts in mixed case. Its characters in
// UTF-8, each unpaired surrogate and an odd last byte as U+FFFD, are walked by the reference, whose
// rewritten line must be the walk's in UTF-8, with those bytes back in their places.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "captured_console.h"
#include "convert/line_walk.h"
#include "convert/text_encoding.h"
#include "expect.h"
#include "reference_walk.h"
#include "support/conversion_options.h"
#include "support/plain_utf16.h"
#include "support/plain_utf8.h"

namespace {

// Longer lines only slow the search.
constexpr std::size_t longestLine = 4096;
constexpr int groupLimitChoices = 24;
constexpr int lowestGroupLimit = -2;

// Umlauts precomposed, the letters and marks they decompose into, the other sources of the
// table, and characters of one to four bytes that are no source (ẞ, é, č, ł, ğ, 中, an emoji,
// the byte-order mark, the two halves of the mojibake "Ã¤", a combining acute).
constexpr auto alphabet = std::to_array<std::string_view>({
    "A",
    "a",
    "O",
    "o",
    "U",
    "u",
    "E",
    "e",
    "s",
    "z",
    " ",
    "<",
    ">",
    "'",
    "`",
    "\"",
    "x",
    "&",
    ";",
    "\r",
    "\xCC\x88",
    "\xCC\x81",
    "\xC3\x84",
    "\xC3\xA4",
    "\xC3\x96",
    "\xC3\xB6",
    "\xC3\x9C",
    "\xC3\xBC",
    "\xC3\x9F",
    "\xE2\x82\xAC",
    "\xC2\xB2",
    "\xC2\xB3",
    "\xC2\xB4",
    "\xE2\x80\x9E",
    "\xE2\x80\x9C",
    "\xC2\xAB",
    "\xC2\xBB",
    "\xE1\xBA\x9E",
    "\xC3\xA9",
    "\xC4\x8D",
    "\xC5\x82",
    "\xC4\x9F",
    "\xE4\xB8\xAD",
    "\xF0\x9F\x98\x80",
    "\xEF\xBB\xBF",
    "\xC3\x83",
    "\xC2\xA4",
    "\xCC\x88\xCC\x88",
});

// What UTF-16 has beyond the alphabet: halves of a pair standing alone.
constexpr auto unpairedSurrogates = std::to_array<char16_t>({0xD83D, 0xDE00, 0xDBFF, 0xDC00});

int groupLimitOf(std::uint8_t byte) { return byte % groupLimitChoices + lowestGroupLimit; }

std::string lineOfAlphabet(const std::uint8_t* picks, std::size_t count) {
    std::string line;
    for (std::size_t index = 0; index < count; ++index) {
        line += alphabet.at(picks[index] % alphabet.size());
    }
    return line;
}

std::string utf16LineOfAlphabet(const std::uint8_t* picks, std::size_t count, bool bigEndian) {
    std::string line;
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t pick = picks[index] % (alphabet.size() + unpairedSurrogates.size());
        if (pick >= alphabet.size()) {
            line += ryk::test::unitBytes(unpairedSurrogates.at(pick - alphabet.size()), bigEndian);
            continue;
        }
        const std::string utf8(alphabet.at(pick));
        line += ryk::test::encodeUtf16(utf8, bigEndian, {}).value();
    }
    return line;
}

struct Walked {
    std::string line;
    std::size_t characters = 0;
    std::string report;
};

Walked walk(const std::string& line, ryk::TextEncoding encoding,
            const ryk::ConversionOptions& options) {
    // Callers keep scratch from line to line, so whatever the last input left in it must
    // not matter.
    static ryk::WalkScratch scratch;
    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    const ryk::LineWalk lineWalk = ryk::lineWalkFor(encoding, options);
    const ryk::WalkedLine walked = ryk::walkLine(lineWalk, line, scratch);
    Walked result{std::string(walked.text), walked.characters, {}};
    ryk::reportHits(captured.console, lineWalk, line, scratch);
    result.report = captured.output();
    ryk::fuzz::expectEqual(captured.errors(), "", "standard error");
    return result;
}

void expectDecisionOfThePlainDecoder(std::string_view line) {
    ryk::EncodingScan scan;
    ryk::scanForUtf8(scan, line);
    const std::optional<std::u32string> decoded = ryk::test::decodeUtf8(line);
    const bool utf8 = decoded.has_value() && decoded->size() != line.size();
    ryk::fuzz::expect((ryk::encodingAtEnd(scan) == ryk::TextEncoding::utf8) == utf8,
                      "the encoding decision differs from the plain decoder's");
}

// The UTF-16 line against the reference on its characters in UTF-8.
void checkUtf16Line(const std::string& line, bool bigEndian,
                    const ryk::ConversionOptions& options) {
    const ryk::TextEncoding encoding =
        bigEndian ? ryk::TextEncoding::utf16BigEndian : ryk::TextEncoding::utf16LittleEndian;
    const Walked walked = walk(line, encoding, options);
    const ryk::test::DecodedUtf16 decoded = ryk::test::decodeUtf16(line, bigEndian);
    std::string expectedLine = decoded.utf8;
    const std::string expectedReport =
        ryk::fuzz::walkInPlace(expectedLine, options, ryk::TextEncoding::utf8);
    const std::optional<std::string> expectedUtf16 =
        ryk::test::encodeUtf16(expectedLine, bigEndian, decoded.bytesOfReplacements);
    ryk::fuzz::expect(expectedUtf16.has_value(), "the reference kept every U+FFFD");
    ryk::fuzz::expectEqual(walked.line, *expectedUtf16, "rewritten UTF-16 line");
    ryk::fuzz::expect(walked.characters == decoded.characters,
                      "the length of the UTF-16 line in characters");
    ryk::fuzz::expectEqual(walked.report, expectedReport, "UTF-16 walk report");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > longestLine) {
        return 0;
    }
    const int groupLimit = groupLimitOf(data[0]);
    const ryk::ConversionOptions options = ryk::fuzz::fuzzedOptions(groupLimit, data[1], 4);
    const bool asItIs = (data[1] & 2U) != 0;
    if ((data[1] & 4U) != 0) {
        const bool bigEndian = (data[1] & 8U) != 0;
        checkUtf16Line(asItIs ? std::string(reinterpret_cast<const char*>(data + 2), size - 2)
                              : utf16LineOfAlphabet(data + 2, size - 2, bigEndian),
                       bigEndian, options);
        return 0;
    }
    const std::string line = asItIs ? std::string(reinterpret_cast<const char*>(data + 2), size - 2)
                                    : lineOfAlphabet(data + 2, size - 2);
    if (asItIs) {
        expectDecisionOfThePlainDecoder(line);
    }
    const Walked walked = walk(line, ryk::TextEncoding::utf8, options);
    // Of ill-formed bytes the walk only must stay inside the line.
    if (!ryk::test::decodeUtf8(line)) {
        return 0;
    }
    std::string expectedLine = line;
    const std::string expectedReport =
        ryk::fuzz::walkInPlace(expectedLine, options, ryk::TextEncoding::utf8);
    ryk::fuzz::expectEqual(walked.line, expectedLine, "rewritten line");
    ryk::fuzz::expect(walked.characters == ryk::test::decodeUtf8(line)->size(),
                      "the length of the line in characters");
    ryk::fuzz::expectEqual(walked.report, expectedReport, "walk report");
    return 0;
}
