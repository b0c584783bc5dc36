// UTF-8 texts end to end: the built program decides each text's encoding, replaces the
// umlauts of a UTF-8 text as characters in either form, keeps every other character whole
// and counts the report in characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/plain_utf8.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

struct Utf8Text {
    const char* name;
    std::string text;       // what UmlMit.TXT holds, written with line feeds
    std::string converted;  // what UmlOhne.TXT must hold
};

void PrintTo(const Utf8Text& text, std::ostream* stream) { *stream << text.name; }

class Utf8Texts : public testing::TestWithParam<Utf8Text> {
protected:
    test::TemporaryDirectory directory;
};

// Every line report gives the line's length in characters.
TEST_P(Utf8Texts, KeepEveryCharacterOutsideTheTableWhole) {
    const Utf8Text& text = GetParam();
    ASSERT_TRUE(test::decodeUtf8(text.text).has_value());
    test::writeFile(directory / "UmlMit.TXT", text.text);
    const test::ProcessResult result = test::runProgram({}, directory.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string written = test::readFile(directory / "UmlOhne.TXT");
    EXPECT_EQ(written, test::inTextMode(text.converted));
    EXPECT_TRUE(test::decodeUtf8(written).has_value());
    int number = 0;
    for (const std::string& line : test::splitAt(text.text, '\n')) {
        const std::string report = "\n" + std::to_string(++number) + "(" +
                                   std::to_string(test::decodeUtf8(line)->size()) + "): " + line +
                                   ": ";
        EXPECT_NE(result.out.find(test::inTextMode(report)), std::string::npos) << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Languages, Utf8Texts,
    testing::Values(
        // Precomposed and decomposed umlauts (Ba\xCC\x88r: a, then U+0308), a dash,
        // quotation marks and the euro sign, which group 7 leaves alone.
        Utf8Text{"German",
                 "Gr\xC3\xB6\xC3\x9F"
                 "e, \xC3\x84pfel und \xC3\x9C"
                 "bermut\nFu\xC3\x9F"
                 "e im Ba\xCC\x88renh\xC3\xB6hle \xE2\x80\x94 \xE2\x80\x9EZitat\xE2\x80\x9C "
                 "5 \xE2\x82\xAC",
                 "Groesze, AEpfel und UEbermut\nFusze im Baerenhoehle \xE2\x80\x94 "
                 "\xE2\x80\x9EZitat\xE2\x80\x9C 5 \xE2\x82\xAC"},
        Utf8Text{"Czech",
                 "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
                 "k\xC5\xAF\xC5\x88 \xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
                 "belsk\xC3\xA9 \xC3\xB3"
                 "dy\n\xC4\x8C"
                 "e\xC5\xA1tina",
                 "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
                 "k\xC5\xAF\xC5\x88 \xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
                 "belsk\xC3\xA9 \xC3\xB3"
                 "dy\n\xC4\x8C"
                 "e\xC5\xA1tina"},
        Utf8Text{"Polish",
                 "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 "
                 "ja\xC5\xBA\xC5\x84\n\xC5\x81\xC3\xB3"
                 "d\xC5\xBA",
                 "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 "
                 "ja\xC5\xBA\xC5\x84\n\xC5\x81\xC3\xB3"
                 "d\xC5\xBA"},
        // Turkish writes ö and ü, which are umlauts to the table too.
        Utf8Text{"Turkish",
                 "Pijamal\xC4\xB1 hasta ya\xC4\x9F\xC4\xB1z \xC5\x9F"
                 "of\xC3\xB6re \xC3\xA7"
                 "abucak g\xC3\xBCvendi\n\xC4\xB0stanbul",
                 "Pijamal\xC4\xB1 hasta ya\xC4\x9F\xC4\xB1z \xC5\x9F"
                 "ofoere \xC3\xA7"
                 "abucak guevendi\n\xC4\xB0stanbul"},
        Utf8Text{"Chinese",
                 "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x9A\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x81\n"
                 "\xE5\xBE\xB7\xE8\xAF\xAD\xEF\xBC\x9AGr\xC3\xB6\xC3\x9F"
                 "e",
                 "\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x9A\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x81\n"
                 "\xE5\xBE\xB7\xE8\xAF\xAD\xEF\xBC\x9AGroesze"},
        // Emoji of four bytes, one with a skin tone, and the capital sharp s, which no
        // group replaces.
        Utf8Text{"Emoji",
                 "\xF0\x9F\x98\x80 Gr\xC3\xBC\xC3\x9F"
                 "e \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD STRA\xE1\xBA\x9E"
                 "E\n",
                 "\xF0\x9F\x98\x80 Gruesze \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD STRA\xE1\xBA\x9E"
                 "E\n"},
        // A byte-order mark is kept and counted like any other character.
        Utf8Text{"ByteOrderMark",
                 "\xEF\xBB\xBF\xC3\x84"
                 "bc\n",
                 "\xEF\xBB\xBF"
                 "AEbc\n"}),
    [](const testing::TestParamInfo<Utf8Text>& info) { return std::string(info.param.name); });

class Utf8Report : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());
};

// Positions and lengths count characters: a decomposed umlaut is two of them, a Chinese
// character of three bytes is one.
TEST_F(Utf8Report, CountsCharactersAndShowsTheFormFound) {
    const std::string line =
        "Gro\xCC\x88\xC3\x9F"
        "e \xE4\xB8\xAD\xC3\xA4";
    test::writeFile(directory / "UmlMit.TXT", line);
    const test::ProcessResult result = test::runProgram({"/e"}, directory.path());
    EXPECT_EQ(
        result.out,
        test::inTextMode(banner + "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                         std::string(test::converterHeading) + std::string(test::columnHeader) +
                         "\n1(9): " + line + ": " + repeat(miss, 2) + hit(9, "\xC3\xA4", "&auml;") +
                         repeat(after, 2) + std::string(miss) + hit(3, "o\xCC\x88", "&ouml;") +
                         std::string(after) + repeat(miss, 2) + hit(9, "\xC3\x9F", "&szlig;") +
                         std::string(after)));
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "Gr&ouml;&szlig;e \xE4\xB8\xAD&auml;");
}

// A text whose last character is cut off is no UTF-8 text: its bytes are Windows-1252
// characters, none of them an umlaut, and each is counted.
TEST_F(Utf8Report, ATextCutOffInACharacterIsWindows1252) {
    test::writeFile(directory / "UmlMit.TXT", "\xC3\xA4\xE2\x82");
    const test::ProcessResult result = test::runProgram({}, directory.path());
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "\xC3\xA4\xE2\x82");
    EXPECT_NE(result.out.find("\n1(4): \xC3\xA4\xE2\x82: " + test::nothingFound()),
              std::string::npos);
}

// The decision reads the text in blocks of 64 KiB: a character that one block ends in
// and the next one continues is still whole.
TEST_F(Utf8Report, ACharacterAcrossTwoReadBlocksIsWhole) {
    constexpr std::size_t blockSize = std::size_t{1} << 16;
    std::string text(blockSize - 1, 'a');
    text += "\xE2\x82\xAC \xC3\xA4";
    test::writeFile(directory / "UmlMit.TXT", text);
    test::runProgram({}, directory.path());
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"),
              std::string(blockSize - 1, 'a') + "\xE2\x82\xAC ae");
}

// Directory mode decides for every text by itself.
TEST(Utf8Directory, Windows1252AndUtf8TextsSideBySide) {
    test::TemporaryDirectory root;
    const std::filesystem::path target = root / "Texte";
    std::filesystem::create_directory(target);
    const std::string windows1252 =
        "Gr\xF6\xDF"
        "e\n";
    const std::string utf8 =
        "Gr\xC3\xB6\xC3\x9F"
        "e, Ba\xCC\x88r\n";
    const std::string ascii = "nur ASCII\n";
    test::writeFile(target / "Alt.TXT", windows1252);
    test::writeFile(target / "Neu.TXT", utf8);
    test::writeFile(target / "Rein.TXT", ascii);
    const test::ProcessResult result = test::runProgram({"/d:" + target.string()}, root.path());
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(test::readFile(target / "Alt.TXT"), test::inTextMode("Groesze\n"));
    EXPECT_EQ(test::readFile(target / "Neu.TXT"), test::inTextMode("Groesze, Baer\n"));
    EXPECT_EQ(test::readFile(target / "Rein.TXT"), test::inTextMode(ascii));
    EXPECT_EQ(test::readFile(target / "Alt.BAK"), windows1252);
    EXPECT_EQ(test::readFile(target / "Neu.BAK"), utf8);
    EXPECT_NE(result.out.find(test::inTextMode("\n1(5): Gr\xF6\xDF"
                                               "e: " +
                                               repeat(miss, 5) + hit(3, "\xF6", "oe"))),
              std::string::npos);
    EXPECT_NE(result.out.find(test::inTextMode("\n1(11): " + utf8.substr(0, utf8.size() - 1) +
                                               ": " + repeat(miss, 2) + hit(9, "a\xCC\x88", "ae"))),
              std::string::npos);
}

}  // namespace
}  // namespace ryk
