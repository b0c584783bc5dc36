#include "console/console_characters.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ryk {
namespace {

struct CharactersCase {
    const char* name;
    std::string utf8;
    bool atEnd;
    std::u16string characters;
    std::size_t taken;
};

void PrintTo(const CharactersCase& charactersCase, std::ostream* stream) {
    *stream << charactersCase.name;
}

class ConsoleCharacters : public testing::TestWithParam<CharactersCase> {};

TEST_P(ConsoleCharacters, AreTheCharactersOfTheUtf8) {
    const CharactersCase& charactersCase = GetParam();
    std::u16string characters = u"vorher:";
    const std::size_t taken = appendUtf16Of(charactersCase.utf8, charactersCase.atEnd, characters);
    EXPECT_EQ(characters, u"vorher:" + charactersCase.characters);
    EXPECT_EQ(taken, charactersCase.taken);
}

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
    for (std::size_t split = 0; split <= text.size(); ++split) {
        std::u16string characters;
        std::string pending(text.substr(0, split));
        pending.erase(0, appendUtf16Of(pending, false, characters));
        pending += text.substr(split);
        EXPECT_EQ(appendUtf16Of(pending, true, characters), pending.size());
        EXPECT_EQ(characters, u"\u00E4\u20AC\U0001F600") << "split at " << split;
    }
}

}  // namespace
}  // namespace ryk
