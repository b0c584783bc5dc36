/*
 * Tests two helpers for console text. appendUtf16Of appends the UTF-16 form of UTF-8 bytes to a
 * string and returns how many bytes it took; it holds back a character cut off at the end unless
 * atEnd is set, and it turns invalid sequences into U+FFFD. appendWithControlsShown appends a text
 * with its control characters in caret notation; GivenBytes says whether to read the bytes as
 * UTF-8 or Windows-1252.
 */
#include "console/console_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ryk {
namespace {

struct CharactersCase {
    const char* name;
    std::string utf8;
    // Whether no more bytes follow; only then is a cut-off character replaced instead of kept for
    // later.
    bool atEnd;
    std::u16string characters;
    // Bytes consumed; e.g. CutOffWaits takes 2 of 4, leaving the two bytes of the unfinished
    // character.
    std::size_t taken;
};

void PrintTo(const CharactersCase& charactersCase, std::ostream* stream) {
    *stream << charactersCase.name;
}

class ConsoleCharacters : public testing::TestWithParam<CharactersCase> {};

TEST_P(ConsoleCharacters, AreTheCharactersOfTheUtf8) {
    const CharactersCase& charactersCase = GetParam();
    // The prefix shows that the result is appended, not written over the string.
    std::u16string characters = u"vorher:";
    const std::size_t taken = appendUtf16Of(charactersCase.utf8, charactersCase.atEnd, characters);
    EXPECT_EQ(characters, u"vorher:" + charactersCase.characters);
    EXPECT_EQ(taken, charactersCase.taken);
}

// In Overlong, Surrogate and BeyondUnicode each byte yields its own U+FFFD (5, 3 and 4 of them),
// while BrokenOff yields one for both bytes before the x; Emoji's 4 bytes become one surrogate
// pair.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConsoleCharacters,
    testing::Values(
        CharactersCase{"Ascii", "Zeile\b\b\n", true, u"Zeile\b\b\n", 8},
        CharactersCase{"Umlauts",
                       "Gr\xC3\xBC\xC3\x9F"
                       "e",
                       true, u"Gr\u00FC\u00DFe", 7},
        CharactersCase{"Decomposed", "a\xCC\x88", true, u"a\u0308", 3},
        CharactersCase{"EuroAndChinese", "\xE2\x82\xAC\xE4\xB8\xAD", true, u"\u20AC\u4E2D", 6},
        CharactersCase{"Emoji", "\xF0\x9F\x98\x80!", true, u"\U0001F600!", 5},
        // Windows-1252 bytes are no UTF-8: each is one replacement character.
        CharactersCase{"LoneBytes",
                       "Gr\xFC\xDF"
                       "e",
                       true, u"Gr\uFFFD\uFFFDe", 5},
        CharactersCase{"Overlong", "\xC0\xAF\xE0\x80\xAF", true, u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD",
                       5},
        CharactersCase{"Surrogate", "\xED\xA0\x80", true, u"\uFFFD\uFFFD\uFFFD", 3},
        CharactersCase{"BeyondUnicode", "\xF4\x90\x80\x80", true, u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
        // A sequence broken off by another character is one replacement character.
        CharactersCase{"BrokenOff", "\xE2\x82x", true, u"\uFFFDx", 3},
        // A character cut off at the end waits for its last bytes, unless nothing follows.
        CharactersCase{"CutOffWaits", "ab\xE2\x82", false, u"ab", 2},
        CharactersCase{"CutOffAtTheEnd", "ab\xE2\x82", true, u"ab\uFFFD", 4},
        CharactersCase{"BrokenOffDoesNotWait", "ab\xE2x", false, u"ab\uFFFDx", 4}),
    [](const testing::TestParamInfo<CharactersCase>& info) { return info.param.name; });

TEST(ConsoleCharacters, ACharacterSplitBetweenTwoWritesIsShownWhole) {
    const std::string_view text = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
    // Splits at every byte position from 0 to 9, including inside each of the 2-, 3- and 4-byte
    // characters.
    for (std::size_t split = 0; split <= text.size(); ++split) {
        std::u16string characters;
        std::string pending(text.substr(0, split));
        // Without atEnd the first call leaves an unfinished character in pending, where the rest
        // of the text completes it.
        pending.erase(0, appendUtf16Of(pending, false, characters));
        pending += text.substr(split);
        // With atEnd every remaining byte must be taken.
        EXPECT_EQ(appendUtf16Of(pending, true, characters), pending.size());
        EXPECT_EQ(characters, u"\u00E4\u20AC\U0001F600") << "split at " << split;
    }
}

struct ControlsCase {
    const char* name;
    std::string text;
    // The encoding the text's bytes are read in; it decides what counts as a C1 control.
    GivenBytes bytes;
    std::string shown;
};

void PrintTo(const ControlsCase& controlsCase, std::ostream* stream) {
    *stream << controlsCase.name;
}

class ControlsShown : public testing::TestWithParam<ControlsCase> {};

// Expected forms: C0 controls as ^ and a character (ESC as ^[, NUL as ^@), DEL as ^?, C1 controls
// in UTF-8 as M-^ forms, while a tab stays as it is.
TEST_P(ControlsShown, InCaretNotationAsCatDashVShowsThem) {
    const ControlsCase& controlsCase = GetParam();
    std::string shown = "vorher:";
    appendWithControlsShown(controlsCase.text, controlsCase.bytes, shown);
    EXPECT_EQ(shown, "vorher:" + controlsCase.shown);
}

// A lone lead byte at the end (CutOffLead) passes unchanged, and under Windows-1252 the bytes C2
// and 9B are ordinary characters, so only ESC is shown.
INSTANTIATE_TEST_SUITE_P(
    Texts, ControlsShown,
    testing::Values(
        ControlsCase{"Plain",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e.TXT",
                     GivenBytes::utf8,
                     "Gr\xC3\xBC\xC3\x9F"
                     "e.TXT"},
        ControlsCase{"TabStays", "a\tb", GivenBytes::utf8, "a\tb"},
        ControlsCase{"Clipboard", "\x1B]52;c;aGk=\x07", GivenBytes::utf8, "^[]52;c;aGk=^G"},
        ControlsCase{"Title", "\x1B]0;x\x1B\\", GivenBytes::utf8, "^[]0;x^[\\"},
        ControlsCase{"BackspacesLineEnds", "a\b\bb\r\nc", GivenBytes::utf8, "a^H^Hb^M^Jc"},
        ControlsCase{"NulAndLastC0", std::string("\0\x1F", 2), GivenBytes::utf8, "^@^_"},
        ControlsCase{"Delete", "x\x7F", GivenBytes::utf8, "x^?"},
        // U+0080, U+0085 (next line), U+009B (CSI), U+009F; U+00A0 is no control.
        ControlsCase{"C1InUtf8", "\xC2\x80\xC2\x85\xC2\x9B[2J\xC2\x9F\xC2\xA0", GivenBytes::utf8,
                     "M-^@M-^EM-^[[2JM-^_\xC2\xA0"},
        ControlsCase{"CutOffLead", "x\xC2", GivenBytes::utf8, "x\xC2"},
        // In Windows-1252 C2 is \u00C2 and 9B \u203A: characters, no C1 control.
        ControlsCase{"Windows1252HasNoC1", "\xC2\x9B\x9B\x1B", GivenBytes::windows1252,
                     "\xC2\x9B\x9B^["}),
    [](const testing::TestParamInfo<ControlsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ryk
