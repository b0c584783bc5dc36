// What the converter asks of a character beyond its code point: whether it is a lower-case
// letter, and whether it is a combining mark, which belongs to the character before it.
#pragma once

namespace ryk {

// General_Category Ll: a-z, ä, ß, é, ω, я and every other lower-case letter.
bool isLowerCaseLetter(char32_t point);

// General_Category Mn, Mc or Me: U+0308 COMBINING DIAERESIS, U+0301 COMBINING ACUTE ACCENT ...
bool isCombiningMark(char32_t point);

}  // namespace ryk
