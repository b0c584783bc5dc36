/*
 * Checks the name helpers suffixOf, baseNameOf and siblingName against a table of entry names, and
 * checks that entryPath joins with the platform separator.
 */
#include "batch/target_directory.h"

#include <gtest/gtest.h>

namespace ryk {
namespace {

struct SuffixCase {
    std::string name;
    std::string suffix;
    std::string baseName;
};

void PrintTo(const SuffixCase& suffix, std::ostream* stream) { *stream << suffix.name; }

class SuffixTest : public testing::TestWithParam<SuffixCase> {};

TEST_P(SuffixTest, UpperCasesTheLastFourCharactersOfNamesLongerThanFour) {
    EXPECT_EQ(suffixOf(GetParam().name), GetParam().suffix);
    // Names without a suffix have no base name to check.
    if (!GetParam().suffix.empty()) {
        EXPECT_EQ(baseNameOf(GetParam().name), GetParam().baseName);
        EXPECT_EQ(siblingName(GetParam().name, ".BAK"), GetParam().baseName + ".BAK");
    }
}

// Examples: "abcde" gives "BCDE" though it has no dot; ".TXT" has only four characters, so it has
// no suffix; the byte \xE4 stays as it is while the ASCII letters are upper-cased.
INSTANTIATE_TEST_SUITE_P(Cases, SuffixTest,
                         testing::Values(SuffixCase{"a.TXT", ".TXT", "a"},
                                         SuffixCase{"notiz.txt", ".TXT", "notiz"},
                                         SuffixCase{"X.Tmp", ".TMP", "X"},
                                         SuffixCase{"a.b.BAK", ".BAK", "a.b"},
                                         SuffixCase{"Brief.t\xE4t", ".T\xE4T", "Brief"},
                                         SuffixCase{".TXT", "", ""}, SuffixCase{"..", "", ""},
                                         SuffixCase{"", "", ""}, SuffixCase{"abcde", "BCDE", "a"}));

TEST(EntryPath, JoinsTheDirectoryAndTheNameWithOneSeparator) {
    EXPECT_EQ(entryPath("D", "x.BAK"), "D" + std::string(1, platform::pathSeparator()) + "x.BAK");
}

}  // namespace
}  // namespace ryk
