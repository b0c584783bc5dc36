// The replacement walk: rewrites one line by the replacement table, group by group, and
// reports every hit with its position in the line as rewritten so far.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

namespace ryk {

// Working space of the replacement walk, kept from line to line so that no line allocates.
struct WalkScratch {
    std::string line;
    std::string spare;
    // NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::unique_ptr<std::uint32_t[]> positions;  // of the hits, by group; not zero-filled
    // NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
};

// The replacement walk over one line: reports every hit and the backspaces that close each
// source entry, and returns the rewritten line. That is line itself when nothing was
// replaced, otherwise text in scratch, valid until scratch is used again; line must not lie
// in scratch.
std::string_view replaceInLine(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, bool useEntities);

}  // namespace ryk
