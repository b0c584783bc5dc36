#include "driver/info_box.h"

#include <gtest/gtest.h>

#include "support/console_capture.h"

namespace ryk {
namespace {

// Splits captured output at line feeds. The loop moves start past each feed, so it equals the text
// size only when the text ends in a feed. Trailing text without a feed is left out of the list and
// caught by the check below.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         start = end + 1, end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the box ends with a line feed";
    return lines;
}

std::string boxOf(ProgramInfo& info) {
    test::CapturedConsole captured;
    printInfoBox(captured.console, info);
    return captured.output();
}

TEST(InfoBox, EveryLineFillsTheFrameOf76Columns) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    const std::vector<std::string> lines = linesOf(boxOf(info));
    ASSERT_EQ(lines.size(), 11U);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), 76U) << line;
    }
    EXPECT_EQ(lines[0], std::string(76, '*'));
    // The 7-character name fits the frame as 2 for "* " + 7 + 66 blanks + 1 for the closing star =
    // 76.
    EXPECT_EQ(lines[1], "* Ryk.exe" + std::string(66, ' ') + "*");
    // The 15-character description gives 2 + 15 + 58 + 1 = 76.
    EXPECT_EQ(lines[2], "* Ryk = Dravolin." + std::string(58, ' ') + "*");
    // The rule line is 2 + 72 '=' + 2 = 76 columns.
    EXPECT_EQ(lines[3], "* " + std::string(72, '=') + " *");
    for (std::size_t notice = 4; notice < 9; ++notice) {
        EXPECT_EQ(lines[notice].substr(0, 2), "* ");
        EXPECT_EQ(lines[notice].substr(74), " *");
    }
    // The edit line is 50 characters, so 25 blanks and the star bring it to 76.
    EXPECT_EQ(lines[9],
              "* Edit v1.140 from 2022-08-17 to 2024-05-03 by Jtb" + std::string(25, ' ') + "*");
    EXPECT_EQ(lines[10], std::string(76, '*'));
}

TEST(InfoBox, FillsTheNoticeOnceAndPrintsTheSameBoxAgain) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    const std::string first = boxOf(info);
    const std::string_view notice = fieldText(info.copyrightBlock);
    EXPECT_EQ(notice.size(), 385U);
    EXPECT_NE(first.find(notice), std::string::npos);
    EXPECT_EQ(boxOf(info), first);
}

TEST(InfoBox, WritesACopyrightBlockThatIsAlreadyThereUnchanged) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    setFieldText(info.copyrightBlock, "eigener Block\n");
    const std::string box = boxOf(info);
    // The block set beforehand follows the rule line's closing " *" directly and gets no frame of
    // its own.
    EXPECT_NE(box.find(" *\neigener Block\n* Edit "), std::string::npos);
    EXPECT_EQ(fieldText(info.copyrightBlock), "eigener Block\n");
}

TEST(InfoBox, AFieldFillingItsWholeWidthLosesItsLastCharacter) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    // fieldText reads 79 characters from the filled field, and the box line carries all of them
    // past the 76-column frame with no blank before the star.
    info.description.fill('d');  // no terminator left inside the field
    const std::string box = boxOf(info);
    EXPECT_NE(box.find("\n* " + std::string(79, 'd') + "*\n"), std::string::npos);
    EXPECT_EQ(fieldText(info.description), std::string(79, 'd'));
}

TEST(InfoBox, NarrowFramesDrawNoRuleAndEmptyBorders) {
    ProgramInfo info;
    fillProgramInfo(info, "R");
    // With width 0 the star rows become empty lines, the rule has no '=' and text lines get no
    // padding.
    info.width = 0;
    setFieldText(info.copyrightBlock, "N\n");
    EXPECT_EQ(boxOf(info),
              "\n* R*\n* Ryk = Dravolin.*\n*  *\nN\n"
              "* Edit v1.140 from 2022-08-17 to 2024-05-03 by Jtb*\n\n");
}

// One writeFramedLine call: the frame width, the length of a text of 't' characters, and the exact
// output expected.
struct FrameCase {
    std::int16_t width;
    std::size_t textLength;
    std::string line;
};

// Names a case by width and text length in gtest's output instead of printing the expected line.
void PrintTo(const FrameCase& frame, std::ostream* stream) {
    *stream << "width " << frame.width << ", text of " << frame.textLength;
}

class FramedLine : public testing::TestWithParam<FrameCase> {};

TEST_P(FramedLine, PadsToTheLastColumnAndNeverCutsTheText) {
    test::CapturedConsole captured;
    writeFramedLine(captured.console, GetParam().width, std::string(GetParam().textLength, 't'));
    EXPECT_EQ(captured.output(), GetParam().line);
}

// Blanks pad the text to width - 3 columns, so the line reaches exactly width. Text of that length
// or more gets no blank and is never shortened: width 76 with 74 characters gives a 77-column
// line. Widths of 0 or below add no blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramedLine,
    testing::Values(FrameCase{76, 0, "* " + std::string(73, ' ') + "*\n"},
                    FrameCase{76, 72, "* " + std::string(72, 't') + " *\n"},
                    FrameCase{76, 73, "* " + std::string(73, 't') + "*\n"},  // width - 3
                    FrameCase{76, 74, "* " + std::string(74, 't') + "*\n"},  // width - 2
                    FrameCase{76, 79, "* " + std::string(79, 't') + "*\n"},  // a whole field
                    FrameCase{10, 0, "* " + std::string(7, ' ') + "*\n"}, FrameCase{4, 0, "*  *\n"},
                    FrameCase{4, 1, "* t*\n"}, FrameCase{0, 0, "* *\n"},
                    FrameCase{0, 3, "* ttt*\n"}, FrameCase{-5, 2, "* tt*\n"}));

}  // namespace
}  // namespace ryk
