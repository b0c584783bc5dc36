// The characters that a console taking UTF-16 (the Windows console) is to show for the UTF-8
// that the program writes to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ryk {

// Appends the UTF-16 form of utf8 to characters, each ill-formed sequence as one U+FFFD
// REPLACEMENT CHARACTER, and returns how many bytes it took. Unless atEnd says that nothing
// follows, a character cut off at the end is left for the bytes that complete it.
std::size_t appendUtf16Of(std::string_view utf8, bool atEnd, std::u16string& characters);

}  // namespace ryk
