#include "convert/line_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/failing_files.h"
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
            const std::optional<TextEncoding> decided = decideEncoding(reader);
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
        // The first umlaut decides; the lines go on from the first block: the second, the
        // third, which holds six bytes, and the end.
        Decision{"Windows1252",
                 "Gr\xF6\xDF"
                 "e\n" +
                     block + block,
                 TextEncoding::windows1252, 4},
        // Three blocks and the end, then again from the start.
        Decision{"Utf8OverBlocks", block + "\n\xC3\xA4\n" + block, TextEncoding::utf8, 8},
        // Two blocks, then again from the start.
        Decision{"Windows1252AfterTheFirstBlock", block + "\n\xC3\xA4\xE4\n" + block,
                 TextEncoding::windows1252, 6}),
    [](const testing::TestParamInfo<Decision>& info) { return std::string(info.param.name); });

// A read error while deciding makes a Windows-1252 text, whose lines meet the error again.
TEST_F(LineReading, AReadErrorWhileDecidingIsMetAgainByTheLines) {
    failing.readable = 3;
    std::optional<TextEncoding> encoding;
    EXPECT_EQ(linesOf("\xC3\xA4 und mehr", true, &encoding),
              (std::vector<ReadLine>{{"\xC3\xA4 ", LineEnd::readError}}));
    EXPECT_EQ(encoding, TextEncoding::windows1252);
}

}  // namespace
}  // namespace ryk
