/*
 * Checks isLowerCaseLetter and isCombiningMark against a table of code points, each paired with
 * the two answers it must give. Each entry runs both checks, so points expected in neither
 * category, such as U+0000 or U+10FFFF, test that each function rejects them.
 */
#include "convert/unicode_categories.h"

#include <gtest/gtest.h>

namespace ryk {
namespace {

// One table row: a code point and the expected result of each predicate. No row expects both to be
// true.
struct Category {
    char32_t point;
    bool lowerCaseLetter;
    bool combiningMark;
};

// The ends of ranges and their neighbours, in Latin, Greek, Cyrillic and beyond the Basic
// Multilingual Plane; letters of other categories (upper case, title case, modifier, other).
TEST(UnicodeCategories, TellLowerCaseLettersAndCombiningMarks) {
    // Range ends sit beside neighbours just outside them, such as 'a' and 'z' against '`' and '{',
    // so an off-by-one bound fails here.
    for (const Category& expected : {
             Category{U'a', true, false},          Category{U'z', true, false},
             Category{U'`', false, false},         Category{U'{', false, false},
             Category{U'A', false, false},         Category{U'1', false, false},
             Category{U'\u00B5', true, false},     Category{U'\u00DF', true, false},
             Category{U'\u00E4', true, false},     Category{U'\u00F7', false, false},
             Category{U'\u00FF', true, false},     Category{U'\u00AA', false, false},
             Category{U'\u00C4', false, false},    Category{U'\u1E9E', false, false},
             Category{U'\u01C5', false, false},    Category{U'\u02B0', false, false},
             Category{U'\u03C9', true, false},     Category{U'\u044F', true, false},
             Category{U'\u4E2D', false, false},    Category{U'\U0001D41A', true, false},
             Category{U'\u0300', false, true},     Category{U'\u0308', false, true},
             Category{U'\u036F', false, true},     Category{U'\u0370', false, false},
             Category{U'\u0903', false, true},     Category{U'\u20DD', false, true},
             Category{U'\U000E01EF', false, true}, Category{U'\U0010FFFF', false, false},
             Category{U'\0', false, false},
         }) {
        // The code point is cast to unsigned so that a failure names it as a number.
        EXPECT_EQ(isLowerCaseLetter(expected.point), expected.lowerCaseLetter)
            << static_cast<unsigned>(expected.point);
        EXPECT_EQ(isCombiningMark(expected.point), expected.combiningMark)
            << static_cast<unsigned>(expected.point);
    }
}

}  // namespace
}  // namespace ryk
