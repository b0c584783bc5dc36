// The framed information box of the /i switch, drawn from the program record.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "driver/program_info.h"

namespace ryk {

// Writes the box. Caps every text field of the record at its width less one and fills an
// empty copyright block with the built-in notice; both changes stay in the record.
void printInfoBox(Console& console, ProgramInfo& info);

// "* ", the text, blanks up to the last column of a frame width columns wide, "*" and a
// line feed. A text too long for the frame is never cut: the "*" follows it directly.
void writeFramedLine(Console& console, std::int16_t width, std::string_view text);

}  // namespace ryk
