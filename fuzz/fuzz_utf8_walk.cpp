// Feeds one line to the UTF-8 walk and compares the rewritten line and the report with the
// reference walk on decoded characters, byte for byte; and checks the encoding decision
// against a plain decoder.
//
// Input: byte 0 chooses the group limit (-2 to 21), bit 0 of byte 1 the entities. With
// bit 1 of byte 1 clear, every further byte picks one character of a small alphabet rich
// in umlauts of both forms and in other characters of every length, so that the line is
// always well-formed UTF-8. With it set, the further bytes are the line as they are: the
// decision must agree with the plain decoder, and a well-formed line is held against the
// reference too. A well-formed line is also walked step by step alone, which must write
// the same.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "captured_console.h"
#include "convert/replacement_walk.h"
#include "convert/text_encoding.h"
#include "convert/walk_engine.h"
#include "expect.h"
#include "reference_walk.h"
#include "support/plain_utf8.h"

namespace {

// The reference is quadratic in the number of hits; longer lines only slow the search.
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

int groupLimitOf(std::uint8_t byte) { return byte % groupLimitChoices + lowestGroupLimit; }

std::string lineOfAlphabet(const std::uint8_t* picks, std::size_t count) {
    std::string line;
    for (std::size_t index = 0; index < count; ++index) {
        line += alphabet.at(picks[index] % alphabet.size());
    }
    return line;
}

struct Walked {
    std::string line;
    std::string report;
};

Walked walk(const std::string& line, int groupLimit, bool useEntities) {
    // Callers keep scratch from line to line, so whatever the last input left in it must
    // not matter.
    static ryk::WalkScratch scratch;
    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    // The line report as the reference writes it: the length in parentheses.
    struct LengthReport {
        ryk::Console* console;
    };
    const LengthReport lengthReport{&captured.console};
    const ryk::LineReporter reportLength{[](const void* report, std::size_t characters) {
                                             ryk::write(
                                                 *static_cast<const LengthReport*>(report)->console,
                                                 "(" + std::to_string(characters) + ")");
                                         },
                                         &lengthReport};
    Walked walked{std::string(ryk::replaceInUtf8Line(captured.console, line, scratch, groupLimit,
                                                     useEntities, reportLength)),
                  captured.output()};
    ryk::fuzz::expectEqual(captured.errors(), "", "standard error");
    return walked;
}

void expectDecisionOfThePlainDecoder(std::string_view line) {
    ryk::EncodingScan scan;
    ryk::scanForUtf8(scan, line);
    const std::optional<std::u32string> decoded = ryk::test::decodeUtf8(line);
    const bool utf8 = decoded.has_value() && decoded->size() != line.size();
    ryk::fuzz::expect((ryk::encodingAtEnd(scan) == ryk::TextEncoding::utf8) == utf8,
                      "the encoding decision differs from the plain decoder's");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > longestLine) {
        return 0;
    }
    const int groupLimit = groupLimitOf(data[0]);
    const bool useEntities = (data[1] & 1U) != 0;
    const bool asItIs = (data[1] & 2U) != 0;
    const std::string line = asItIs ? std::string(reinterpret_cast<const char*>(data + 2), size - 2)
                                    : lineOfAlphabet(data + 2, size - 2);
    if (asItIs) {
        expectDecisionOfThePlainDecoder(line);
    }
    const Walked walked = walk(line, groupLimit, useEntities);
    // Of ill-formed bytes the walk only must stay inside the line.
    if (!ryk::test::decodeUtf8(line)) {
        return 0;
    }
    std::string expectedLine = line;
    const std::string expectedReport =
        ryk::fuzz::walkInPlace(expectedLine, groupLimit, useEntities, ryk::TextEncoding::utf8);
    ryk::fuzz::expectEqual(walked.line, expectedLine, "rewritten line");
    const std::string lengthReport =
        "(" + std::to_string(ryk::test::decodeUtf8(line)->size()) + ")";
    ryk::fuzz::expectEqual(walked.report, lengthReport + expectedReport, "walk report");

    static ryk::WalkScratch scratch;
    ryk::fuzz::CapturedConsole& stepwise = ryk::fuzz::emptiedConsole();
    const std::string rewrittenStepwise(ryk::walkStepByStep(
        stepwise.console, line, scratch, groupLimit,
        useEntities ? ryk::TargetKind::entity : ryk::TargetKind::plain, ryk::TextEncoding::utf8));
    ryk::fuzz::expectEqual(rewrittenStepwise, expectedLine, "line rewritten step by step");
    ryk::fuzz::expectEqual(stepwise.output(), expectedReport, "report of the walk step by step");
    return 0;
}
