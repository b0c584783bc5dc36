// UTF-16 texts end to end: the built program tells a UTF-16 text by its byte-order mark,
// converts it as it converts the same text in UTF-8, reports it in UTF-8, keeps every other
// code unit as it was, and refuses a UTF-32 text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain_utf16.h"
#include "support/process.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

using test::unitBytes;
using test::utf16Bytes;

// One text of the parameterized test. It is written behind a byte-order mark in both byte orders,
// and the same arguments are given to the run on the UTF-16 file and to the run on its UTF-8 twin.
struct Utf16Text {
    const char* name;
    std::u16string text;  // behind the byte-order mark, written with line feeds
    // Appended after the code units are encoded, so a one-byte value leaves the file with an odd
    // length and half a code unit at its end. That byte must reappear unchanged at the end of the
    // converted file.
    std::string oddLastByte;
    std::vector<std::string> arguments;
};

// Each text is paired with one byte order; allCases makes both pairings for every text.
struct Utf16Case {
    Utf16Text text;
    bool bigEndian;
};

// Used by gtest to print a failing parameter, for example "Emoji BE".
void PrintTo(const Utf16Case& text, std::ostream* stream) {
    *stream << text.text.name << (text.bigEndian ? " BE" : " LE");
}

// Both runs read UmlMit.TXT and write UmlOhne.TXT, so the UTF-16 file and its UTF-8 twin each need
// a directory of their own.
class Utf16Texts : public testing::TestWithParam<Utf16Case> {
protected:
    test::TemporaryDirectory utf16Directory;
    test::TemporaryDirectory utf8Directory;
};

// The report, the messages and the exit status are those of the same text in UTF-8, and the
// converted text is that text's conversion in UTF-16, with every unpaired surrogate and the
// odd last byte where they were.
TEST_P(Utf16Texts, ConvertAndReportAsTheSameTextInUtf8) {
    const Utf16Text& text = GetParam().text;
    const bool bigEndian = GetParam().bigEndian;
    // U+FEFF is encoded with the text, so it becomes FF FE in little endian and FE FF in big
    // endian.
    const std::string bytes = utf16Bytes(u"\uFEFF" + text.text, bigEndian) + text.oddLastByte;
    test::writeFile(utf16Directory / "UmlMit.TXT", bytes);
    // The UTF-8 twin also carries the mark, decoded as EF BB BF. Its bytesOfReplacements are
    // handed back to encodeUtf16 below so that unpaired surrogates and the odd byte, which UTF-8
    // cannot hold, are expected where they were.
    const test::DecodedUtf16 utf8 = test::decodeUtf16(bytes, bigEndian);
    test::writeFile(utf8Directory / "UmlMit.TXT", utf8.utf8);

    // Both runs get the same arguments, so any difference in out, err or status comes only from
    // the encoding.
    const test::ProcessResult fromUtf16 = test::runProgram(text.arguments, utf16Directory.path());
    const test::ProcessResult fromUtf8 = test::runProgram(text.arguments, utf8Directory.path());
    EXPECT_EQ(fromUtf16.out, fromUtf8.out);
    EXPECT_EQ(fromUtf16.err, fromUtf8.err);
    EXPECT_EQ(fromUtf16.status, fromUtf8.status);
    // Matching is not enough: the UTF-16 run must also write nothing to standard error.
    EXPECT_EQ(fromUtf16.err, "");
    const std::string convertedUtf8 = test::readFile(utf8Directory / "UmlOhne.TXT");
    // The UTF-8 conversion keeps the mark. Re-encoding it in the next check therefore expects the
    // UTF-16 mark at the start of the UTF-16 output.
    EXPECT_TRUE(convertedUtf8.starts_with("\xEF\xBB\xBF"));
    EXPECT_EQ(test::readFile(utf16Directory / "UmlOhne.TXT"),
              test::encodeUtf16(convertedUtf8, bigEndian, utf8.bytesOfReplacements));
}

// A bare line end as the converted text holds it: the platform's, in code units.
std::string lineEndIn(bool bigEndian) {
    // inTextMode yields the platform's line end, and each of its characters becomes one two-byte
    // code unit. Where it gives "\r\n", little endian yields 0D 00 0A 00.
    std::string bytes;
    for (const char character : test::inTextMode("\n")) {
        bytes += unitBytes(static_cast<char32_t>(character), bigEndian);
    }
    return bytes;
}

// Fifteen texts, each given a unique alphanumeric name that becomes part of the test names.
// OnlyTheByteOrderMark leaves the file holding just the mark, and Entities is the only text run
// with an argument, /e.
const std::vector<Utf16Text> texts{
    {"GermanPrecomposed",
     u"Gr\u00F6\u00DFe, \u00C4pfel und \u00DCbermut\nF\u00FC\u00DFe \u00E4\u00D6\n",
     "",
     {}},
    {"GermanDecomposed",
     u"Gro\u0308\u00DFe Ba\u0308r U\u0308bel O\u0308l A\u0308rger u\u0308\n",
     "",
     {}},
    {"PrecomposedBeforeDecomposed", u"\u00E4 a\u0308 \u00F6 o\u0308 \u00FC u\u0308", "", {}},
    {"DecomposedBeforePrecomposed", u"a\u0308 \u00E4 o\u0308 \u00F6 U\u0308 \u00DC", "", {}},
    {"MarkWithoutLetter", u"\u0308\u00E4 \u00E4\u0308 1\u0308", "", {}},
    {"Czech",
     u"P\u0159\u00EDli\u0161 \u017Elu\u0165ou\u010Dk\u00FD k\u016F\u0148 \u00FAp\u011Bl "
     u"\u010F\u00E1belsk\u00E9 \u00F3dy\n\u010Ce\u0161tina",
     "",
     {}},
    {"Chinese",
     u"\u4E2D\u6587\uFF1A\u4F60\u597D\uFF01\u4E0A\n\u5FB7\u8BED\uFF1AGr\u00F6\u00DFe",
     "",
     {}},
    {"Emoji", u"\U0001F600 Gr\u00FC\u00DFe \U0001F44D\U0001F3FD STRA\u1E9EE \u20AC\n", "", {}},
    {"CarriageReturnLineFeed", u"Gr\u00F6\u00DFe\r\n\u00C4rger\r\nnur \r ein CR\r\n", "", {}},
    {"UnpairedSurrogates", u"a\xD800\u00E4 \xDC00\u00FC \xDBFF\n\xDC01 ende \xD83D", "", {}},
    {"OddLastByte", u"Gr\u00F6\u00DFe\n\u00E4", "x", {}},
    {"OddLastByteAfterLineFeed", u"Gr\u00F6\u00DFe\n", "\xE4", {}},
    {"Entities",
     u"Gr\u00F6\u00DFe \u20AC \u201EZitat\u201C \u00B2 \u00B3 \u00AB\u00BB a\u0308",
     "",
     {"/e"}},
    {"OnlyTheByteOrderMark", u"", "", {}},
    {"LongLine",
     [] {
         // Nine code units repeated 9000 times give one line of 81000 units without a line feed,
         // 162002 bytes with the mark.
         std::u16string line;
         for (int times = 0; times < 9000; ++times) {
             line += u"Gr\u00F6\u00DFe a\u0308 ";
         }
         return line;
     }(),
     "",
     {}},
};

// Little endian comes before big endian for each text, so the fifteen texts give thirty cases.
std::vector<Utf16Case> allCases() {
    std::vector<Utf16Case> cases;
    for (const Utf16Text& text : texts) {
        cases.push_back({text, false});
        cases.push_back({text, true});
    }
    return cases;
}

// Names join the text's name and its byte order, for example EmojiBigEndian. This keeps the two
// cases of a text apart.
INSTANTIATE_TEST_SUITE_P(Texts, Utf16Texts, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Utf16Case>& info) {
                             return std::string(info.param.text.name) +
                                    (info.param.bigEndian ? "BigEndian" : "LittleEndian");
                         });

// What the report of a UTF-16 text shows, written out once.
TEST(Utf16Report, ShowsTheLineInUtf8AndCountsCharacters) {
    test::TemporaryDirectory directory;
    // The line holds eight characters: the mark, G, r, ö, the lone surrogate D800, the emoji
    // stored as a surrogate pair, then a and U+0308.
    test::writeFile(directory / "UmlMit.TXT",
                    utf16Bytes(u"\uFEFFGr\u00F6\xD800\U0001F600a\u0308", false));
    const test::ProcessResult result = test::runProgram({}, directory.path());
    // The report writes the lone surrogate as EF BF BD and counts from 1 with the mark first: ö is
    // the 4th character and the decomposed ä starts at the 7th. The count 8 matches the line's
    // eight characters.
    EXPECT_EQ(
        result.out,
        test::inTextMode(test::bannerFor(test::programFileName()) +
                         std::string(test::converterHeading) + std::string(test::columnHeader) +
                         "\n1(8): \xEF\xBB\xBFGr\xC3\xB6\xEF\xBF\xBD\xF0\x9F\x98\x80"
                         "a\xCC\x88: " +
                         test::repeat(test::miss, 2) + test::hit(7, "a\xCC\x88", "ae") +
                         test::repeat(test::after, 2) + std::string(test::miss) +
                         test::hit(4, "\xC3\xB6", "oe") + std::string(test::after) +
                         test::repeat(test::miss, 3)));
    // Only the umlauts change. D800 stays as the raw code unit rather than the replacement
    // character shown in the report, and the emoji stays whole.
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"),
              utf16Bytes(u"\uFEFFGroe\xD800\U0001F600ae", false));
}

// Each parameter holds the raw bytes of one UTF-32 file.
class Utf32Texts : public testing::TestWithParam<std::string> {
protected:
    test::TemporaryDirectory directory;
};

// A UTF-32 text is not converted, so that it is not damaged: nothing is made for it.
TEST_P(Utf32Texts, AreRefusedAndNoOutputIsMade) {
    test::writeFile(directory / "UmlMit.TXT", GetParam());
    const test::ProcessResult result = test::runProgram({}, directory.path());
    EXPECT_EQ(result.err, "Die Datei UmlMit.TXT ist ein UTF-32-Text und wurde NICHT umgewandelt!");
    // Refusal leaves no converted file and, as the next checks show, leaves the input untouched
    // and prints no line report.
    EXPECT_FALSE(fs::exists(directory / "UmlOhne.TXT"));
    EXPECT_EQ(test::readFile(directory / "UmlMit.TXT"), GetParam());
    EXPECT_EQ(result.out.find(test::columnHeader), std::string::npos);
}

// The byte count is given explicitly because the strings contain zero bytes, which would end a
// plain C string early. The last case is a file holding only a mark whose first two bytes match
// the UTF-16 little-endian mark.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Utf32Texts,
                         testing::Values(std::string("\xFF\xFE\0\0G\0\0\0\xF6\0\0\0", 12),
                                         std::string("\0\0\xFE\xFF\0\0\0G\0\0\0\xF6", 12),
                                         // Without a mark its code units tell it.
                                         std::string("G\0\0\0\xF6\0\0\0", 8),
                                         std::string("\0\0\0G\0\0\0\xF6", 8),
                                         std::string("\xFF\xFE\0\0", 4)));

// A UTF-16 text without a byte-order mark, from a file and from a pipe, is converted as the
// same text with a mark is, and its output has no mark, as it had none.
TEST(Utf16WithoutMark, IsConvertedAsTheTextWithAMarkIs) {
    // Fourteen characters on the first line, so its report reads 1(14) and, without a mark, starts
    // directly with G.
    const std::u16string text = u"Gr\u00FC\u00DFe aus K\u00F6ln\n\u00C4rger\n";
    for (const bool bigEndian : {false, true}) {
        test::TemporaryDirectory marked;
        test::TemporaryDirectory unmarked;
        test::writeFile(marked / "UmlMit.TXT", utf16Bytes(u"\uFEFF" + text, bigEndian));
        test::writeFile(unmarked / "UmlMit.TXT", utf16Bytes(text, bigEndian));
        const test::ProcessResult withMark = test::runProgram({}, marked.path());
        const test::ProcessResult withoutMark = test::runProgram({}, unmarked.path());
        EXPECT_EQ(withoutMark.err, "");
        EXPECT_EQ(withoutMark.status, 0);
        EXPECT_NE(withoutMark.out.find("\n1(14): Gr\xC3\xBC\xC3\x9F"
                                       "e aus K\xC3\xB6ln: "),
                  std::string::npos)
            << withoutMark.out;
        const std::string output = test::readFile(unmarked / "UmlOhne.TXT");
        // The unmarked output equals the marked output with its mark removed.
        EXPECT_EQ(utf16Bytes(u"\uFEFF", bigEndian) + output,
                  test::readFile(marked / "UmlOhne.TXT"));
        // Fourteen bytes are seven code units: ü becomes ue and ß becomes sz.
        EXPECT_EQ(output.substr(0, 14), utf16Bytes(u"Gruesze", bigEndian));

        // The same unmarked bytes are fed through standard input and written to a named file, and
        // must come out byte for byte as from the file run.
        test::ProcessRequest piped{
            test::programUnderTest(), {"--eingabe=-", "--ausgabe=AusDerPipe.TXT"}, unmarked.path()};
        piped.input = utf16Bytes(text, bigEndian);
        const test::ProcessResult fromThePipe = test::runProcess(piped);
        EXPECT_EQ(fromThePipe.err, "");
        EXPECT_EQ(fromThePipe.status, 0);
        EXPECT_EQ(test::readFile(unmarked / "AusDerPipe.TXT"), output);
    }
}

// Directory mode decides for every text by itself; a UTF-32 text keeps its name and bytes.
TEST(Utf16Directory, TextsOfEveryEncodingSideBySide) {
    test::TemporaryDirectory root;
    const fs::path target = root / "Texte";
    fs::create_directory(target);
    const std::string windows1252 =
        "Gr\xF6\xDF"
        "e\n";
    const std::string utf8 =
        "Gr\xC3\xB6\xC3\x9F"
        "e, Ba\xCC\x88r\n";
    const std::string little = utf16Bytes(u"\uFEFFGr\u00F6\u00DFe, Ba\u0308r\n", false);
    const std::string big = utf16Bytes(u"\uFEFF\u00C4rger \u4E0A\n", true);
    // A little-endian UTF-32 mark followed by one code unit, ö.
    const std::string utf32("\xFF\xFE\0\0\xF6\0\0\0", 8);
    test::writeFile(target / "Alt.TXT", windows1252);
    test::writeFile(target / "Neu.TXT", utf8);
    test::writeFile(target / "Klein.TXT", little);
    test::writeFile(target / "Gross.TXT", big);
    test::writeFile(target / "Vier.TXT", utf32);
    const test::ProcessResult result = test::runProgram({"/d:" + target.string()}, root.path());
    // Each file is converted in its own encoding; the two UTF-16 files end in their own byte
    // order's line end.
    EXPECT_EQ(test::readFile(target / "Alt.TXT"), test::inTextMode("Groesze\n"));
    EXPECT_EQ(test::readFile(target / "Neu.TXT"), test::inTextMode("Groesze, Baer\n"));
    EXPECT_EQ(test::readFile(target / "Klein.TXT"),
              utf16Bytes(u"\uFEFFGroesze, Baer", false) + lineEndIn(false));
    EXPECT_EQ(test::readFile(target / "Gross.TXT"),
              utf16Bytes(u"\uFEFFAErger \u4E0A", true) + lineEndIn(true));
    // The backups hold each UTF-16 original unchanged.
    EXPECT_EQ(test::readFile(target / "Klein.BAK"), little);
    EXPECT_EQ(test::readFile(target / "Gross.BAK"), big);
    EXPECT_EQ(test::readFile(target / "Vier.TXT"), utf32);
    EXPECT_FALSE(fs::exists(target / "Vier.BAK"));
    EXPECT_NE(result.err.find(" ist ein UTF-32-Text und wurde NICHT umgewandelt!"),
              std::string::npos);
    EXPECT_NE(result.out.find(test::inTextMode("\n  DAT-Datei bleibt unveraendert!")),
              std::string::npos);
    EXPECT_NE(result.out.find("\xC3\x84rger \xE4\xB8\x8A: "), std::string::npos);
    // Five texts plus four backups make nine entries. Vier.TXT has no backup, and the count also
    // shows that no other file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 9);
}

}  // namespace
}  // namespace ryk
