// The characters that a console is to show: for the UTF-8 that the program writes to a console
// taking UTF-16 (the Windows console), and for the control characters of a text that is not
// the program's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ryk {

// Appends the UTF-16 form of utf8 to characters, each ill-formed sequence as one U+FFFD
// REPLACEMENT CHARACTER, and returns how many bytes it took. Unless atEnd says that nothing
// follows, a character cut off at the end is left for the bytes that complete it.
std::size_t appendUtf16Of(std::string_view utf8, bool atEnd, std::u16string& characters);

// How a text that is not the program's own holds its characters, as far as its control
// characters go: in UTF-8 (names, values, the report of a UTF-8 or UTF-16 text) a C1 control
// is the two bytes C2 80 to C2 9F; Windows-1252 has none, its bytes 80 to 9F are characters.
enum class GivenBytes : std::uint8_t { utf8, windows1252 };

// Appends text to shown with each control character that a terminal would act on (a C0
// control but the tab, DEL, and in UTF-8 a C1 control) in caret notation, as cat -v
// shows it: a C0 control as ^ and the character 0x40 above it (ESC ^[, BEL ^G, BS ^H, LF ^J,
// CR ^M), DEL as ^?, a C1 control as M- and the caret form of its code less 0x80 (U+009B as
// M-^[), which is what cat -v shows for the byte of its code. Everything else stays as it is.
void appendWithControlsShown(std::string_view text, GivenBytes bytes, std::string& shown);

}  // namespace ryk
