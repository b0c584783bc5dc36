#include "convert/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/failing_files.h"
#include "support/plain_utf16.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

struct ReadLine {
    std::string text;
    LineEnd end;

    bool operator==(const ReadLine&) const = default;
};

void PrintTo(const ReadLine& line, std::ostream* stream) {
    *stream << testing::PrintToString(line.text) << " ending " << static_cast<int>(line.end);
}

class LineReading : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    test::FailingFiles failing;
    int reads = 0;

    // The file's lines up to the first that ends no line, each read after decide (the
    // encoding decision, when given) has run; the reads are counted.
    std::vector<ReadLine> linesOf(std::string_view content, bool decide,
                                  std::optional<TextEncoding>* encoding = nullptr) {
        test::writeFile(directory / "in.TXT", content);
        const platform::TextFileHandle file =
            platform::openForReading((directory / "in.TXT").string());
        platform::TextFileOperations operations = failing.operations();
        operations.read = [this, read = operations.read](platform::TextFile& from, char* buffer,
                                                         std::size_t size) {
            ++reads;
            return read(from, buffer, size);
        };
        LineReader reader{*file, operations};
        if (decide) {
            const std::optional<TextEncoding> decided = decideEncoding(reader).encoding;
            if (encoding != nullptr) {
                *encoding = decided;
            }
        }
        std::vector<ReadLine> lines;
        for (Line line = readLine(reader);; line = readLine(reader)) {
            lines.push_back({std::string(line.text), line.end});
            if (!linesFollow(line.end)) {
                return lines;
            }
        }
    }
};

TEST_F(LineReading, ALineEndsAtALineFeedAndACarriageReturnBeforeItBelongsToTheEnd) {
    EXPECT_EQ(linesOf("a\nb\r\nc\rd\n\n\r\nlast", false),
              (std::vector<ReadLine>{{"a", LineEnd::lineFeed},
                                     {"b", LineEnd::carriageReturnLineFeed},
                                     {"c\rd", LineEnd::lineFeed},
                                     {"", LineEnd::lineFeed},
                                     {"", LineEnd::carriageReturnLineFeed},
                                     {"last", LineEnd::endOfInput}}));
    EXPECT_EQ(linesOf("", false), (std::vector<ReadLine>{{"", LineEnd::endOfInput}}));
    EXPECT_EQ(linesOf("x\n", false),
              (std::vector<ReadLine>{{"x", LineEnd::lineFeed}, {"", LineEnd::endOfInput}}));
}

// Lines that go on past the end of a block, or span several blocks, come whole.
TEST_F(LineReading, LinesAcrossTheEndsOfBlocksComeWhole) {
    const std::string first(readBlockSize - 3, 'a');
    const std::string second(2 * readBlockSize + 5, 'b');
    const std::string third = "\r";  // its line feed begins the next block
    const std::string content =
        first + "\n" + second + "\n" + std::string(readBlockSize - 7, 'c') + third + "\n" + "d";
    const std::vector<ReadLine> lines = linesOf(content, false);
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_EQ(lines[0], (ReadLine{first, LineEnd::lineFeed}));
    EXPECT_EQ(lines[1], (ReadLine{second, LineEnd::lineFeed}));
    EXPECT_EQ(lines[2],
              (ReadLine{std::string(readBlockSize - 7, 'c'), LineEnd::carriageReturnLineFeed}));
    EXPECT_EQ(lines[3], (ReadLine{"d", LineEnd::endOfInput}));
}

// A read that fails ends the lines with what was read of the last one.
TEST_F(LineReading, AReadErrorEndsTheLines) {
    failing.readable = 6;
    EXPECT_EQ(linesOf("eins\nzwei\ndrei\n", false),
              (std::vector<ReadLine>{{"eins", LineEnd::lineFeed}, {"z", LineEnd::readError}}));
}

struct Decision {
    const char* name;
    std::string content;
    TextEncoding encoding;
    int reads;  // by the decision and by the lines after it
};

void PrintTo(const Decision& decision, std::ostream* stream) { *stream << decision.name; }

class EncodingDecision : public LineReading, public testing::WithParamInterface<Decision> {};

// A decision made in the first block leaves the block to the lines; one made later goes
// back to the start, and the lines come as they stand either way.
TEST_P(EncodingDecision, DecidesAndLeavesEveryLineToBeRead) {
    const Decision& expected = GetParam();
    std::optional<TextEncoding> encoding;
    const std::vector<ReadLine> lines = linesOf(expected.content, true, &encoding);
    EXPECT_EQ(encoding, expected.encoding);
    std::string joined;
    for (const ReadLine& line : lines) {
        joined += line.text + (linesFollow(line.end) ? "\n" : "");
    }
    EXPECT_EQ(joined, expected.content);
    EXPECT_EQ(reads, expected.reads);
}

const std::string block(readBlockSize, 'x');

INSTANTIATE_TEST_SUITE_P(
    Texts, EncodingDecision,
    testing::Values(
        // The decision reads the block and finds the end; the lines find the end.
        Decision{"AsciiAlone", "Hallo\nWelt", TextEncoding::windows1252, 3},
        Decision{"Utf8InOneBlock",
                 "Gr\xC3\xB6\xC3\x9F"
                 "e\nda",
                 TextEncoding::utf8, 3},
        // The first bytes that leave only Windows-1252 decide (here ß at an even and at an odd
        // place, which no UTF-16 text holds there); the lines go on from the first block: the
        // second, the third, which holds fifteen bytes, and the end.
        Decision{"Windows1252",
                 "Stra\xDF"
                 "e, Gr\xF6\xDF"
                 "e\n" +
                     block + block,
                 TextEncoding::windows1252, 4},
        // Three blocks and the end, then again from the start.
        Decision{"Utf8OverBlocks", block + "\n\xC3\xA4\n" + block, TextEncoding::utf8, 8},
        // Two blocks, then again from the start.
        Decision{"Windows1252AfterTheFirstBlock", block + "\n\xC3\xA4\xDF\xDF\n" + block,
                 TextEncoding::windows1252, 6},
        // Without a byte-order mark the code units decide before the UTF-8 rule.
        Decision{"Utf16LittleEndianWithoutMark", test::utf16Bytes(u"Gr\u00FC\u00DFe\nda", false),
                 TextEncoding::utf16LittleEndian, 3},
        Decision{"Utf16BigEndianWithoutMark", test::utf16Bytes(u"Gr\u00FC\u00DFe\nda", true),
                 TextEncoding::utf16BigEndian, 3},
        Decision{"Utf32WithoutMark", std::string("G\0\0\0\xFC\0\0\0\n\0\0\0", 12),
                 TextEncoding::utf32, 3},
        Decision{"Windows1252WithANul",
                 std::string("Gr\xFC\0\xDF"
                             "e\nda",
                             9),
                 TextEncoding::windows1252, 3},
        // A Windows-1252 text without a byte from D8 to DF could be UTF-16 up to its end.
        Decision{"Windows1252WithoutSharpS", "K\xF6ln\n" + block + block, TextEncoding::windows1252,
                 8}),
    [](const testing::TestParamInfo<Decision>& info) { return std::string(info.param.name); });

// A byte-order mark decides in the first bytes, for a UTF-16 and a UTF-32 text alike, and
// the lines start at the mark.
TEST_F(LineReading, AByteOrderMarkDecidesAtOnce) {
    const std::vector<std::pair<std::string, std::optional<TextEncoding>>> marked{
        {std::string("\xFF\xFEG\0\n\0", 6), TextEncoding::utf16LittleEndian},
        {std::string("\xFE\xFF\0G\0\n", 6), TextEncoding::utf16BigEndian},
        {std::string("\xFF\xFE", 2), TextEncoding::utf16LittleEndian},
        {std::string("\xFF\xFE\0\0G\0\0\0", 8), TextEncoding::utf32},
        {std::string("\0\0\xFE\xFF\0\0\0G", 8), TextEncoding::utf32},
        {std::string("\xFE\xFE\0\0", 4), TextEncoding::windows1252},
        {std::string("\xEF\xBB\xBF\xC3\xA4", 5), TextEncoding::utf8},
    };
    for (const auto& [content, expected] : marked) {
        std::optional<TextEncoding> encoding;
        reads = 0;
        const std::vector<ReadLine> lines = linesOf(content, true, &encoding);
        EXPECT_EQ(encoding, expected) << testing::PrintToString(content);
        std::string joined;
        for (const ReadLine& line : lines) {
            joined += line.text + (linesFollow(line.end) ? "\n" : "");
        }
        EXPECT_EQ(joined, content) << "every byte is read once, from the mark on";
    }
}

// Reads a UTF-16 text with reads of at most readSize bytes, so that code units and line
// ends are split between reads.
std::vector<ReadLine> utf16LinesOf(const test::TemporaryDirectory& directory,
                                   std::string_view content, bool bigEndian, std::size_t readSize) {
    test::writeFile(directory / "in.TXT", content);
    const platform::TextFileHandle file = platform::openForReading((directory / "in.TXT").string());
    platform::TextFileOperations operations;
    operations.read = [readSize, read = operations.read](platform::TextFile& from, char* buffer,
                                                         std::size_t size) {
        return read(from, buffer, std::min(size, readSize));
    };
    LineReader reader{*file, operations};
    std::vector<ReadLine> lines;
    for (Line line = readUtf16Line(reader, bigEndian);; line = readUtf16Line(reader, bigEndian)) {
        lines.push_back({std::string(line.text), line.end});
        if (!linesFollow(line.end)) {
            return lines;
        }
    }
}

// A UTF-16 line ends at the code unit U+000A only, not at a byte 0A of another unit (U+4E0A,
// U+0A0A), and its U+000D before it belongs to the end; an odd last byte ends the last
// line. Reads of any size split units and line ends without changing the lines.
TEST_F(LineReading, AUtf16LineEndsAtTheCodeUnitOfALineFeed) {
    for (const bool bigEndian : {false, true}) {
        const auto units = [bigEndian](std::u16string_view text) {
            return test::utf16Bytes(text, bigEndian);
        };
        const std::string content = units(u"\uFEFFa\u4E0A\u0A0A\n\u0A00b\r\nc\rd\n\r\n") + "x";
        for (const std::size_t readSize :
             {std::size_t{1}, std::size_t{3}, std::size_t{7}, readBlockSize}) {
            EXPECT_EQ(utf16LinesOf(directory, content, bigEndian, readSize),
                      (std::vector<ReadLine>{{units(u"\uFEFFa\u4E0A\u0A0A"), LineEnd::lineFeed},
                                             {units(u"\u0A00b"), LineEnd::carriageReturnLineFeed},
                                             {units(u"c\rd"), LineEnd::lineFeed},
                                             {"", LineEnd::carriageReturnLineFeed},
                                             {"x", LineEnd::endOfInput}}))
                << "read size " << readSize << (bigEndian ? ", big-endian" : "");
        }
    }
}

constexpr std::size_t smallHold = 16;

// The lines of content read as from a pipe that holds smallHold bytes, after the encoding
// decision, which decision receives. Counts the bytes the decision read, and the reads of
// the lines.
class PipeReading : public LineReading {
protected:
    std::size_t readByTheDecision = 0;

    std::vector<ReadLine> pipeLinesOf(std::string_view content, DecidedEncoding& decision) {
        test::writeFile(directory / "in.TXT", content);
        const platform::TextFileHandle file =
            platform::openForReading((directory / "in.TXT").string());
        platform::TextFileOperations operations =
            test::readLikeAPipe(failing.operations(), smallHold);
        operations.read = [this, read = operations.read](platform::TextFile& from, char* buffer,
                                                         std::size_t size) {
            ++reads;
            return read(from, buffer, size);
        };
        LineReader reader{*file, operations};
        decision = decideEncoding(reader);
        readByTheDecision = failing.delivered;
        reads = 0;
        const auto nextLine = [&reader, &decision] {
            return decision.encoding && isUtf16(*decision.encoding)
                       ? readUtf16Line(reader, decision.encoding == TextEncoding::utf16BigEndian)
                       : readLine(reader);
        };
        std::vector<ReadLine> lines;
        for (Line line = nextLine();; line = nextLine()) {
            lines.push_back({std::string(line.text), line.end});
            if (!linesFollow(line.end)) {
                return lines;
            }
        }
    }
};

struct HeldDecision {
    const char* name;
    std::string content;
    TextEncoding encoding;
    bool byFirstCharacterBeyondAscii;
};

void PrintTo(const HeldDecision& decision, std::ostream* stream) { *stream << decision.name; }

class PipeDecision : public PipeReading, public testing::WithParamInterface<HeldDecision> {};

// What is held decides as the same bytes of a file would, as long as the decision ends
// within the hold; past it the first character beyond ASCII is left to decide. Either
// way the lines come from the first byte on, each byte once, though a pipe cannot go back
// to its start.
TEST_P(PipeDecision, DecidesWithinTheHoldAndLeavesEveryByteToTheLines) {
    const HeldDecision& expected = GetParam();
    DecidedEncoding decision;
    const std::vector<ReadLine> lines = pipeLinesOf(expected.content, decision);
    EXPECT_EQ(decision.encoding, expected.encoding);
    EXPECT_EQ(decision.byFirstCharacterBeyondAscii, expected.byFirstCharacterBeyondAscii);
    std::string joined;
    for (const ReadLine& line : lines) {
        joined += line.text + (linesFollow(line.end) ? "\n" : "");
    }
    EXPECT_EQ(joined, expected.content);
    EXPECT_EQ(lines.back().end, LineEnd::endOfInput);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PipeDecision,
    testing::Values(
        HeldDecision{"Empty", "", TextEncoding::windows1252, false},
        HeldDecision{"Windows1252InTheFirstBytes", "\xE4" + std::string(40, 'x'),
                     TextEncoding::windows1252, false},
        HeldDecision{"Utf8WithinTheHold",
                     "\xC3\xA4"
                     "0123456789\nab",
                     TextEncoding::utf8, false},
        HeldDecision{"Utf8OfExactlyTheHold", "\xC3\xA4" + std::string(14, 'x'), TextEncoding::utf8,
                     false},
        HeldDecision{"Utf8CutOffAtTheEndOfTheHold", std::string(15, 'x') + "\xC3",
                     TextEncoding::windows1252, false},
        HeldDecision{"Windows1252AtTheLastByteHeld",
                     "\xC3\xA4" + std::string(13, 'x') +
                         "\xFC"
                         "mehr",
                     TextEncoding::windows1252, false},
        HeldDecision{"Windows1252AtTheFirstByteBeyond", "\xC3\xA4" + std::string(14, 'x') + "\xFC",
                     TextEncoding::windows1252, true},
        HeldDecision{"AsciiOneByteBeyond", std::string(17, 'x'), TextEncoding::windows1252, true},
        HeldDecision{"Utf16", test::utf16Bytes(u"\uFEFF" + std::u16string(20, u'\u00E4'), false),
                     TextEncoding::utf16LittleEndian, false},
        HeldDecision{"Utf16WithoutMarkWithinTheHold", test::utf16Bytes(u"Gr\u00FC\u00DFe", true),
                     TextEncoding::utf16BigEndian, false},
        // Past the hold the code units of the bytes held decide as a whole text's would.
        HeldDecision{"Utf16WithoutMarkPastTheHold",
                     test::utf16Bytes(u"Gr\u00FC\u00DFe" + std::u16string(40, u'x'), false),
                     TextEncoding::utf16LittleEndian, false},
        HeldDecision{"Utf32WithoutMark", std::string("G\0\0\0\xFC\0\0\0", 8), TextEncoding::utf32,
                     false}),
    [](const testing::TestParamInfo<HeldDecision>& info) { return std::string(info.param.name); });

// Past the hold nothing more is read before the lines: the decision reads the bytes held
// and one read beyond them, which tells that the input goes on.
TEST_F(PipeReading, HoldsNoMoreThanTheLimitAndOneReadBeyondIt) {
    DecidedEncoding decision;
    const std::vector<ReadLine> lines = pipeLinesOf(std::string(1000, 'x'), decision);
    EXPECT_TRUE(decision.byFirstCharacterBeyondAscii);
    EXPECT_GT(readByTheDecision, smallHold);
    EXPECT_LE(readByTheDecision, smallHold + 7);
    EXPECT_EQ(lines, (std::vector<ReadLine>{{std::string(1000, 'x'), LineEnd::endOfInput}}));
}

// Once the decision has read the end of a pipe, the lines do not ask it for more: a
// terminal would wait for the user to end the input once more.
TEST_F(PipeReading, AnInputReadToItsEndIsNotAskedForMore) {
    DecidedEncoding decision;
    const std::vector<ReadLine> lines = pipeLinesOf("\xC3\xA4\nb", decision);
    EXPECT_EQ(decision.encoding, TextEncoding::utf8);
    EXPECT_EQ(lines,
              (std::vector<ReadLine>{{"\xC3\xA4", LineEnd::lineFeed}, {"b", LineEnd::endOfInput}}));
    EXPECT_EQ(reads, 0);
}

// The same for a UTF-16 text that the decision reads to its end, since its first bytes
// could begin a UTF-32 text: a byte-order mark alone, and one with half a code unit.
TEST_F(PipeReading, AUtf16InputReadToItsEndIsNotAskedForMore) {
    for (const std::string content : {"\xFF\xFE", "\xFF\xFE\x00"}) {
        DecidedEncoding decision;
        const std::vector<ReadLine> lines = pipeLinesOf(content, decision);
        EXPECT_EQ(decision.encoding, TextEncoding::utf16LittleEndian);
        EXPECT_EQ(lines, (std::vector<ReadLine>{{content, LineEnd::endOfInput}}));
        EXPECT_EQ(reads, 0) << testing::PrintToString(content);
    }
}

// A read error while deciding leaves no encoding: the input is not guessed at. The same for
// an input that cannot go back to its start once the decision has read past its first block.
TEST_F(LineReading, AReadErrorWhileDecidingLeavesNoEncoding) {
    failing.readable = 3;
    std::optional<TextEncoding> encoding = TextEncoding::utf8;
    linesOf("\xC3\xA4 und mehr", true, &encoding);
    EXPECT_EQ(encoding, std::nullopt);
}

// The decision over a text whose read of the number failing fails (none for 0), from a file
// or a pipe, and the reads it made.
struct DecisionWithFailedRead {
    DecidedEncoding decision;
    int reads = 0;
};

class ReadsOfTheDecision : public LineReading {
protected:
    DecisionWithFailedRead decideFailingAt(std::string_view content, int failing, bool pipe) {
        test::writeFile(directory / "in.TXT", content);
        const platform::TextFileHandle file =
            platform::openForReading((directory / "in.TXT").string());
        platform::TextFileOperations operations =
            pipe ? test::readLikeAPipe({}, 4 * readBlockSize, 1000)
                 : platform::TextFileOperations{};
        DecisionWithFailedRead decided;
        operations.read = [&decided, failing, read = operations.read](
                              platform::TextFile& from, char* buffer, std::size_t size) {
            return ++decided.reads == failing ? std::ptrdiff_t{-1} : read(from, buffer, size);
        };
        LineReader reader{*file, operations};
        decided.decision = decideEncoding(reader);
        return decided;
    }
};

// Whichever read of the decision fails, in a file or a pipe, the decision leaves no
// encoding: texts that the decision reads past their first block, to their end.
TEST_F(ReadsOfTheDecision, EveryReadThatFailsLeavesNoEncoding) {
    const std::string lines = std::string(readBlockSize, 'x') + "\n";
    const std::vector<std::pair<std::string, TextEncoding>> texts{
        {lines +
             "Gr\xC3\xBC\xC3\x9F"
             "e\n" +
             lines,
         TextEncoding::utf8},
        {test::utf16Bytes(u"Gr\u00FC\u00DFe\n" + std::u16string(readBlockSize, u'x'), false),
         TextEncoding::utf16LittleEndian},
        {lines + "K\xF6ln\n" + lines, TextEncoding::windows1252}};
    for (const bool pipe : {false, true}) {
        for (const auto& [text, encoding] : texts) {
            const std::string shown =
                (pipe ? "a pipe of " : "a file of ") + std::to_string(text.size()) + " bytes";
            const DecisionWithFailedRead whole = decideFailingAt(text, 0, pipe);
            ASSERT_EQ(whole.decision.encoding, encoding) << shown;
            ASSERT_GE(whole.reads, 3) << shown;
            for (int failing = 1; failing <= whole.reads; ++failing) {
                EXPECT_EQ(decideFailingAt(text, failing, pipe).decision.encoding, std::nullopt)
                    << shown << ", read " << failing << " failing";
            }
        }
    }
}

}  // namespace
}  // namespace ryk
