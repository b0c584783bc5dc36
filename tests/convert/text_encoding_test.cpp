#include "convert/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/plain_utf16.h"
#include "support/plain_utf8.h"

namespace ryk {
namespace {

TextEncoding encodingInChunks(const std::vector<std::string_view>& chunks) {
    EncodingScan scan;
    for (const std::string_view chunk : chunks) {
        if (!scanForUtf8(scan, chunk)) {
            break;
        }
    }
    return encodingAtEnd(scan);
}

TextEncoding encodingOf(std::string_view text) { return encodingInChunks({text}); }

struct DetectionCase {
    const char* name;
    std::string text;
    TextEncoding expected;
};

void PrintTo(const DetectionCase& detection, std::ostream* stream) { *stream << detection.name; }

class Detection : public testing::TestWithParam<DetectionCase> {};

constexpr TextEncoding utf8 = TextEncoding::utf8;
constexpr TextEncoding windows1252 = TextEncoding::windows1252;

TEST_P(Detection, DecidesAsTheWholeTextShows) {
    EXPECT_EQ(encodingOf(GetParam().text), GetParam().expected);
}

// A read block may end anywhere, also inside a character.
TEST_P(Detection, DecidesAlikeWhereverTheTextIsSplit) {
    const std::string_view text = GetParam().text;
    for (std::size_t split = 0; split <= text.size(); ++split) {
        EXPECT_EQ(encodingInChunks({text.substr(0, split), text.substr(split)}),
                  GetParam().expected)
            << "split at " << split;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t index = 0; index < text.size(); ++index) {
        bytes.push_back(text.substr(index, 1));
    }
    EXPECT_EQ(encodingInChunks(bytes), GetParam().expected) << "byte by byte";
}

// The same text amid ASCII, so that it meets the word-at-a-time search at every alignment.
TEST_P(Detection, DecidesAlikeAmidAscii) {
    for (std::size_t before = 0; before < 40; ++before) {
        const std::string text = std::string(before, 'a') + GetParam().text + std::string(40, 'z');
        EXPECT_EQ(encodingOf(text), GetParam().expected) << before << " bytes before";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Detection,
    testing::Values(DetectionCase{"Empty", "", windows1252},
                    DetectionCase{"AsciiOnly", "Hallo Welt\r\nzweite Zeile\n", windows1252},
                    DetectionCase{"TwoByteCharacters",
                                  "Gr\xC3\xB6\xC3\x9F"
                                  "e",
                                  utf8},
                    DetectionCase{"ThreeByteCharacter", "5 \xE2\x82\xAC", utf8},
                    DetectionCase{"FourByteCharacter", "\xF0\x9F\x98\x80", utf8},
                    DetectionCase{"HighestCodePoint", "\xF4\x8F\xBF\xBF", utf8},
                    DetectionCase{"LastBeforeTheSurrogates", "\xED\x9F\xBF", utf8},
                    DetectionCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", utf8},
                    DetectionCase{"OverlongTwoBytes", "\xC0\xAF", windows1252},
                    DetectionCase{"OverlongTwoBytesC1", "\xC1\xBF", windows1252},
                    DetectionCase{"OverlongThreeBytes", "\xE0\x80\xAF", windows1252},
                    DetectionCase{"OverlongFourBytes", "\xF0\x80\x80\xAF", windows1252},
                    DetectionCase{"Surrogate", "\xED\xA0\x80", windows1252},
                    DetectionCase{"AboveTheHighestCodePoint", "\xF4\x90\x80\x80", windows1252},
                    DetectionCase{"LeadOfNoCharacter", "\xF5\x80\x80\x80", windows1252},
                    DetectionCase{"ContinuationWithoutLead", "a\x80", windows1252},
                    DetectionCase{"LeadBeforeAscii",
                                  "\xC3"
                                  "a",
                                  windows1252},
                    DetectionCase{"CutOffAtTheEnd", "abc\xE2\x82", windows1252},
                    DetectionCase{"TwoByteLeadAtTheEnd", "abc\xC3", windows1252},
                    DetectionCase{"Windows1252German",
                                  "Gr\xF6\xDF"
                                  "e \xC4rger",
                                  windows1252},
                    DetectionCase{"IllFormedAfterWellFormed", "\xC3\xA4 und \xE4", windows1252},
                    // Text that was converted to UTF-8 twice: "ä" became "Ã¤", well-formed UTF-8 of
                    // two characters. It is a UTF-8 text, and neither of them is an umlaut.
                    DetectionCase{"MojibakeOfAnUmlaut", "\xC3\x83\xC2\xA4", utf8}),
    [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST(Detection, StopsAtTheFirstIllFormedSequence) {
    EncodingScan scan;
    EXPECT_TRUE(scanForUtf8(scan, "\xC3\xA4"));
    EXPECT_FALSE(scanForUtf8(scan, "\xE4 und mehr"));
    EXPECT_FALSE(scanForUtf8(scan, "\xC3\xA4"));
    EXPECT_EQ(encodingAtEnd(scan), windows1252);
}

// ---- Against a plain decoder ----------------------------------------------------------

TextEncoding decodedEncodingOf(std::string_view text) {
    const std::optional<std::u32string> decoded = test::decodeUtf8(text);
    const bool multiByte = decoded && decoded->size() != text.size();
    return multiByte ? utf8 : windows1252;
}

// A lead byte and as many continuation bytes as it asks for, of any value: often an
// overlong form, a surrogate or a code point above U+10FFFF.
std::string nearMiss(std::mt19937& random) {
    const auto lead = static_cast<unsigned char>(0xC0 + random() % 64);
    std::string sequence(1, static_cast<char>(lead));
    const std::size_t continuations = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    for (std::size_t count = 0; count < continuations; ++count) {
        sequence += static_cast<char>(0x80 + random() % 64);
    }
    return sequence;
}

// Mostly well-formed characters of every length with now and then a stray byte or a near
// miss, so that both answers come up often and the ill-formed byte falls anywhere.
std::string randomText(std::mt19937& random) {
    std::string text;
    const std::size_t characters = random() % 60;
    for (std::size_t count = 0; count < characters; ++count) {
        const unsigned choice = random() % 100;
        if (choice < 3) {
            text += static_cast<char>(random() % 256);
        } else if (choice < 8) {
            text += nearMiss(random);
        } else if (choice < 50) {
            text += static_cast<char>(random() % 128);
        } else {
            const std::uint32_t point = random() % 0x110000;
            if (point < 0xD800 || point > 0xDFFF) {
                text += test::encodeUtf8(std::u32string(1, point));
            }
        }
    }
    return text;
}

TEST(Detection, AgreesWithAPlainDecoder) {
    std::mt19937 random(12);
    std::size_t utf8Texts = 0;
    constexpr int texts = 20000;
    for (int count = 0; count < texts; ++count) {
        const std::string text = randomText(random);
        const TextEncoding expected = decodedEncodingOf(text);
        utf8Texts += expected == utf8 ? 1 : 0;
        const std::size_t split = text.empty() ? 0 : random() % (text.size() + 1);
        const std::string_view view = text;
        ASSERT_EQ(encodingInChunks({view.substr(0, split), view.substr(split)}), expected)
            << testing::PrintToString(text) << " split at " << split;
    }
    EXPECT_GT(utf8Texts, texts / 10);
    EXPECT_LT(utf8Texts, texts - texts / 10);
}

// Whether text can still begin well-formed UTF-8: it is well-formed up to a character its
// end cuts off, which continuation bytes can complete, here those at the ends of the ranges
// a continuation byte may have to lie in.
bool canBeginUtf8(std::string_view text) {
    for (std::optional<test::DecodedCharacter> character;
         !text.empty() && (character = test::decodeFirst(text));) {
        text.remove_prefix(character->length);
    }
    if (text.empty()) {
        return true;
    }
    const std::string_view candidates = "\x80\x8F\x90\x9F\xA0\xBF";
    for (const char first : candidates) {
        for (const char second : candidates) {
            for (const char third : candidates) {
                const std::string cutOff(text);
                for (const std::string& completed :
                     {cutOff + first, cutOff + first + second, cutOff + first + second + third}) {
                    const std::optional<test::DecodedCharacter> character =
                        test::decodeFirst(completed);
                    if (character && character->length == completed.size()) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// The scan takes blocks of ASCII and characters of two bytes at once: each kind of misfit,
// and each character of more bytes, at every place of a block, amid ASCII and amid
// characters of two bytes. The scan of the text and of its first blocks says no as soon as
// they rule UTF-8 out, and not before.
TEST(Detection, DecidesAsAPlainDecoderWhereverInABlockAMisfitStands) {
    std::string latin;
    while (latin.size() < 100) {
        latin +=
            "Gr\xC3\xB6\xC3\x9F"
            "e \xC3\xA4 und so ";
    }
    const std::vector<std::string_view> pieces{
        "\x80",         "\xBF",         "\xC3",     "\xC0\xAF",         "\xC1\xBF",
        "\xC2\x80",     "\xDF\xBF",     "\xE2\x82", "\xE2\x82\xAC",     "\xE0\x80\xAF",
        "\xED\xA0\x80", "\xF0\x9F\x98", "\xFF",     "\xF0\x9F\x98\x80", "\xF4\x90\x80\x80",
        "\xE0\xA0",     "\xED\x9F",     "\xF4\x8F"};
    for (const std::string& base : {std::string(100, 'a'), latin}) {
        for (const std::string_view piece : pieces) {
            for (std::size_t offset = 0; offset <= base.size(); ++offset) {
                const std::string text =
                    base.substr(0, offset) + std::string(piece) + base.substr(offset);
                ASSERT_EQ(encodingOf(text), decodedEncodingOf(text))
                    << testing::PrintToString(text) << " at " << offset;
                for (const std::size_t size : {32, 64, 96}) {
                    EncodingScan scan;
                    const std::string_view opening = std::string_view(text).substr(0, size);
                    ASSERT_EQ(scanForUtf8(scan, opening), canBeginUtf8(opening))
                        << testing::PrintToString(text) << " at " << offset << " up to " << size;
                }
            }
        }
    }
}

// The caller reads no further once the scan says no: that is in the block that holds the
// first byte that cannot be UTF-8, or the first byte behind a character cut off.
TEST(Detection, SaysNoInTheBlockThatRulesUtf8Out) {
    std::mt19937 random(21);
    for (int count = 0; count < 300; ++count) {
        const std::string text = randomText(random) + randomText(random) + randomText(random);
        EncodingScan scan;
        bool going = true;
        for (std::size_t from = 0; from < text.size() && going;) {
            const std::size_t size = std::min<std::size_t>(1 + random() % 70, text.size() - from);
            going = scanForUtf8(scan, std::string_view(text).substr(from, size));
            from += size;
            ASSERT_EQ(going, canBeginUtf8(std::string_view(text).substr(0, from)))
                << testing::PrintToString(text) << " up to " << from;
        }
        ASSERT_EQ(encodingAtEnd(scan), decodedEncodingOf(text)) << testing::PrintToString(text);
    }
}

// ---- Code units without a byte-order mark -----------------------------------------------

std::optional<TextEncoding> codeUnitsInChunks(const std::vector<std::string_view>& chunks) {
    CodeUnitScan scan;
    for (const std::string_view chunk : chunks) {
        if (!scanForCodeUnits(scan, chunk)) {
            break;
        }
    }
    return encodingOfCodeUnits(scan);
}

struct CodeUnitCase {
    const char* name;
    std::string text;
    std::optional<TextEncoding> expected;
};

void PrintTo(const CodeUnitCase& units, std::ostream* stream) { *stream << units.name; }

class CodeUnits : public testing::TestWithParam<CodeUnitCase> {};

// A read block may end anywhere, also inside a code unit or a surrogate pair.
TEST_P(CodeUnits, DecideAsTheWholeTextShowsWhereverItIsSplit) {
    const std::string_view text = GetParam().text;
    EXPECT_EQ(codeUnitsInChunks({text}), GetParam().expected);
    for (std::size_t split = 0; split <= text.size(); ++split) {
        EXPECT_EQ(codeUnitsInChunks({text.substr(0, split), text.substr(split)}),
                  GetParam().expected)
            << "split at " << split;
    }
    std::vector<std::string_view> bytes;
    for (std::size_t index = 0; index < text.size(); ++index) {
        bytes.push_back(text.substr(index, 1));
    }
    EXPECT_EQ(codeUnitsInChunks(bytes), GetParam().expected) << "byte by byte";
}

constexpr std::optional<TextEncoding> utf16Le = TextEncoding::utf16LittleEndian;
constexpr std::optional<TextEncoding> utf16Be = TextEncoding::utf16BigEndian;
constexpr std::optional<TextEncoding> utf32 = TextEncoding::utf32;
constexpr std::optional<TextEncoding> noUnits = std::nullopt;

std::string le(std::u16string_view units) { return test::utf16Bytes(units, false); }
std::string be(std::u16string_view units) { return test::utf16Bytes(units, true); }

std::u16string repeated(std::u16string_view units, std::size_t times) {
    std::u16string text;
    for (std::size_t time = 0; time < times; ++time) {
        text += units;
    }
    return text;
}

// Blocks of ASCII without a zero byte, which the scan passes at a look.
const std::string asciiBlocks(130, 'x');

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeUnits,
    testing::Values(
        CodeUnitCase{"Empty", "", noUnits},
        CodeUnitCase{"GermanLittleEndian", le(u"Gr\u00FC\u00DFe aus K\u00F6ln\r\n\u00C4rger"),
                     utf16Le},
        CodeUnitCase{"GermanBigEndian", be(u"Gr\u00FC\u00DFe aus K\u00F6ln\r\n\u00C4rger"),
                     utf16Be},
        CodeUnitCase{"OddLength", le(u"Gr\u00FC\u00DFe") + "x", noUnits},
        CodeUnitCase{"HalfAscii", le(u"a\u4E00b\u4E01"), utf16Le},
        CodeUnitCase{"LessThanHalfAscii", le(u"a\u4E00\u4E01"), noUnits},
        CodeUnitCase{"NulIsNoAscii", le(std::u16string_view(u"a\0\0", 3)), noUnits},
        CodeUnitCase{"SurrogatePair", le(u"ab\U0001F600"), utf16Le},
        CodeUnitCase{"LoneLowSurrogate", le(u"abc\xDC00"), noUnits},
        CodeUnitCase{"HighSurrogateAtTheEnd", le(u"abc\xD83D"), noUnits},
        CodeUnitCase{"HighSurrogateBeforeAscii",
                     le(u"abc\xD83D"
                        u"de"),
                     noUnits},
        // A surrogate pair cut by the end of a block of the scan, and a high surrogate before
        // a block it would pass at a look.
        CodeUnitCase{"PairAcrossABlock",
                     le(std::u16string(31, u'a') + u"\U0001F600" + std::u16string(40, u'b')),
                     utf16Le},
        CodeUnitCase{"HighSurrogateBeforeABlockWithoutUnits",
                     le(std::u16string(31, u'a') + u"\xD83D") + std::string(64, 'x') +
                         le(std::u16string(40, u'b')),
                     noUnits},
        CodeUnitCase{"AsciiBlocksBeforeUnits", asciiBlocks + le(std::u16string(200, u'a')),
                     utf16Le},
        // Blocks of UTF-16 without surrogates, whose units of ASCII are counted at a look.
        CodeUnitCase{"LongGermanBigEndian", be(repeated(u"Gr\u00FC\u00DFe aus K\u00F6ln\n", 9)),
                     utf16Be},
        CodeUnitCase{"LongHalfAscii", le(repeated(u"a\u4E01", 70)), utf16Le},
        CodeUnitCase{"LongHalfAsciiBigEndian", be(repeated(u"a\u4E01", 70)), utf16Be},
        CodeUnitCase{"LongLessThanHalfAscii", le(repeated(u"a\u4E01", 70) + u"\u4E00"), noUnits},
        CodeUnitCase{"LongGermanLittleEndian",
                     le(repeated(u"Gr\u00FC\u00DFe aus K\u00F6ln\n", 9) + u"\U0001F600"), utf16Le},
        // Blocks of zeros change nothing: the units around them decide.
        CodeUnitCase{"ZerosAmidUtf32",
                     std::string("G\0\0\0", 4) + std::string(200, '\0') + std::string("G\0\0\0", 4),
                     noUnits},
        CodeUnitCase{"ZerosAfterUtf16", le(std::u16string(70, u'a')) + std::string(128, '\0'),
                     utf16Le},
        CodeUnitCase{"HighSurrogateBeforeZeros",
                     le(std::u16string(319, u'a') + u"\xD83D") + std::string(128, '\0'), noUnits},
        CodeUnitCase{"LongNulsAreNoAscii", le(repeated(std::u16string_view(u"a\0\u4E00", 3), 70)),
                     noUnits},
        // Half of the units ASCII, then a lone low surrogate in a block that is counted.
        CodeUnitCase{"LongLoneSurrogate",
                     le(repeated(u"a\u4E00", 40) + u"\xDC00" + std::u16string(40, u'b')), noUnits},
        CodeUnitCase{"Utf32LittleEndian", std::string("H\0\0\0\xE4\0\0\0l\0\0\0", 12), utf32},
        CodeUnitCase{"Utf32BigEndian", std::string("\0\0\0H\0\0\0\xE4\0\0\0l", 12), utf32},
        // Above U+10FFFF is no UTF-32; the same bytes are UTF-16 units, half of them ASCII.
        CodeUnitCase{"AboveTheHighestCodePoint", std::string("A\0\0\0\0\0\x11\0", 8), utf16Le},
        CodeUnitCase{"Utf32Surrogate", std::string("A\0\0\0\0\xD8\0\0", 8), noUnits},
        CodeUnitCase{"Windows1252WithOneNul",
                     std::string("Gr\xFC\0\xDF"
                                 "e\n!",
                                 8),
                     noUnits},
        CodeUnitCase{"Ascii", "Hallo Welt!\n", noUnits}),
    [](const testing::TestParamInfo<CodeUnitCase>& info) { return std::string(info.param.name); });

// The caller reads no further once no form is left: an ASCII text could go on as UTF-16 to
// its end, a German Windows-1252 text with ß at an even and at an odd place cannot.
TEST(CodeUnits, SayNoOnceNoFormIsLeft) {
    CodeUnitScan ascii;
    EXPECT_TRUE(scanForCodeUnits(ascii, asciiBlocks));
    CodeUnitScan german;
    EXPECT_FALSE(scanForCodeUnits(german,
                                  "Stra\xDF"
                                  "e, Gro\xDF"
                                  "e" +
                                      asciiBlocks));
    EXPECT_FALSE(scanForCodeUnits(german, le(u"abc")));
    EXPECT_EQ(encodingOfCodeUnits(german), noUnits);
}

// The code units decide before the UTF-8 rule, and a text they leave keeps it.
TEST(UnmarkedText, CodeUnitsDecideFirst) {
    const auto decided = [](std::string_view text) {
        UnmarkedTextScan scan;
        scanUnmarkedText(scan, text);
        return encodingOfUnmarkedText(scan);
    };
    EXPECT_EQ(decided(le(u"Hallo")), TextEncoding::utf16LittleEndian);
    EXPECT_EQ(decided(std::string("H\0\0\0", 4)), TextEncoding::utf32);
    EXPECT_EQ(decided("Gr\xC3\xB6\xC3\x9F"
                      "e"),
              utf8);
    EXPECT_EQ(decided(std::string("Gr\xC3\xB6\0e", 6)), utf8);
    EXPECT_EQ(decided(std::string("Gr\xF6\0e", 5)), windows1252);
}

// ---- Counting characters --------------------------------------------------------------

TEST(CountCharacters, CountsCodePointsNotBytes) {
    EXPECT_EQ(countCharacters(""), 0U);
    EXPECT_EQ(countCharacters("Hallo"), 5U);
    EXPECT_EQ(countCharacters("Gr\xC3\xB6\xC3\x9F"
                              "e"),
              5U);
    EXPECT_EQ(countCharacters("\xEF\xBB\xBF"
                              "a\xE2\x82\xAC\xF0\x9F\x98\x80"),
              4U);
    EXPECT_EQ(countCharacters("A\xCC\x88"), 2U);  // a letter and its combining diaeresis
}

// Long texts are counted in runs of words, each summed on its own.
TEST(CountCharacters, CountsLongTextsOfMixedLengths) {
    std::string text;
    std::size_t characters = 0;
    for (std::size_t round = 0; round < 5000; ++round) {
        text += round % 3 == 0 ? "\xE4\xB8\xAD" : round % 3 == 1 ? "\xC3\xBC" : "x";
        ++characters;
        ASSERT_EQ(countCharacters(text), characters) << round;
    }
}

// ---- Windows-1252 in UTF-8 ------------------------------------------------------------

TEST(Windows1252InUtf8, GivesEveryByteItsCharacter) {
    EXPECT_EQ(utf8FormsOfWindows1252.at('a').text(), "a");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0xE4).text(), "\xC3\xA4");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0xDF).text(), "\xC3\x9F");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0x80).text(), "\xE2\x82\xAC");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0x84).text(), "\xE2\x80\x9E");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0x9F).text(), "\xC5\xB8");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0xA0).text(), "\xC2\xA0");
    EXPECT_EQ(utf8FormsOfWindows1252.at(0xFF).text(), "\xC3\xBF");
    for (const unsigned undefined : {0x81U, 0x8DU, 0x8FU, 0x90U, 0x9DU}) {
        EXPECT_EQ(utf8FormsOfWindows1252.at(undefined).text(), "\xEF\xBF\xBD") << undefined;
    }
}

TEST(Windows1252InUtf8, EveryFormIsWellFormedUtf8) {
    for (const Utf8Form& form : utf8FormsOfWindows1252) {
        const std::optional<test::DecodedCharacter> decoded = test::decodeFirst(form.text());
        ASSERT_TRUE(decoded.has_value()) << testing::PrintToString(form.text());
        EXPECT_EQ(decoded->length, form.size);
        EXPECT_EQ(test::encodeUtf8(std::u32string(1, decoded->codePoint)), form.text());
    }
}

// ---- UTF-16 in UTF-8 -------------------------------------------------------------------

// The UTF-8 of UTF-16 the plain way, one code unit at a time: a pair as its code point, an
// unpaired surrogate as U+FFFD or in the three bytes of its value, an odd last byte as
// U+FFFD or left out, as misfits tells.
std::string plainUtf8Of(std::u16string_view units, bool oddByte, Utf16Misfits misfits) {
    const bool shown = misfits == Utf16Misfits::shownAsReplacement;
    std::string utf8;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const char32_t unit = units[index];
        if (test::isHighSurrogate(unit) && index + 1 < units.size() &&
            test::isLowSurrogate(units[index + 1])) {
            utf8 += test::encodeUtf8(std::u32string(
                1, 0x10000 + ((unit - 0xD800) << 10U) + (units[index + 1] - 0xDC00)));
            ++index;
        } else if ((test::isHighSurrogate(unit) || test::isLowSurrogate(unit)) && shown) {
            utf8 += test::replacementCharacter;
        } else {
            utf8 += test::encodeUtf8(std::u32string(1, unit));
        }
    }
    if (oddByte && shown) {
        utf8 += test::replacementCharacter;
    }
    return utf8;
}

// Converts units in both byte orders, with and without an odd last byte, in both modes, and
// holds each against the plain conversion.
void expectPlainConversion(std::u16string_view units, const std::string& context) {
    for (const bool bigEndian : {false, true}) {
        for (const bool oddByte : {false, true}) {
            const std::string bytes = test::utf16Bytes(units, bigEndian) + (oddByte ? "\x41" : "");
            for (const Utf16Misfits misfits :
                 {Utf16Misfits::shownAsReplacement, Utf16Misfits::keptForTheWayBack}) {
                std::string out = "before:";
                appendUtf16AsUtf8(out, bytes, bigEndian, misfits);
                ASSERT_EQ(out, "before:" + plainUtf8Of(units, oddByte, misfits))
                    << context << (bigEndian ? ", big-endian" : ", little-endian")
                    << (oddByte ? ", odd byte" : "")
                    << (misfits == Utf16Misfits::shownAsReplacement ? ", shown" : ", kept");
            }
        }
    }
}

// Runs of ASCII are taken a block at a time: a run that ends at every place of a block, and
// every kind of unit beyond ASCII right behind it. 0x0100, 0x4100 and 0xFF00 have the low
// byte of an ASCII unit or none, so that they tell the byte orders apart.
TEST(Utf16InUtf8, EveryUnitBehindARunOfAsciiOfEveryLength) {
    const std::vector<std::u16string> characters{
        u"\u0080", u"\u00E4", u"\u0100", u"\u07FF", u"\u0800", u"\u20AC", u"\u4100", u"\uFF00",
        u"\uFFFD", u"\uFFFF", u"\U0001F600",
        // Unpaired: a high surrogate before ASCII, a low one alone, two high ones before a low one.
        std::u16string(1, char16_t{0xD83D}), std::u16string(1, char16_t{0xDE00}),
        std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}}};
    for (const std::u16string& character : characters) {
        for (std::size_t before = 0; before <= 40; ++before) {
            for (const std::size_t after : {0, 1, 3, 7, 8, 15, 16, 33}) {
                const std::u16string units =
                    std::u16string(before, u'a') + character + std::u16string(after, u'z');
                expectPlainConversion(units, testing::PrintToString(std::u32string(
                                                 character.begin(), character.end())) +
                                                 " after " + std::to_string(before) + " units");
            }
        }
    }
}

// Units beyond ASCII close together and apart, of every length in UTF-8, and surrogates
// paired and not, at random.
TEST(Utf16InUtf8, AgreesWithThePlainConversionOnRandomUnits) {
    std::mt19937 random(16);
    const std::vector<char16_t> others{0x00C4, 0x00DF, 0x0391, 0x20AC, 0x4E2D, 0xD83D, 0xDE00};
    for (int text = 0; text < 3000; ++text) {
        std::u16string units(random() % 80, u'x');
        for (char16_t& unit : units) {
            const unsigned choice = random() % 10;
            unit = choice < 7 ? static_cast<char16_t>(random() % 0x80)
                              : others[random() % others.size()];
        }
        expectPlainConversion(units, "text " + std::to_string(text));
    }
}

}  // namespace
}  // namespace ryk
