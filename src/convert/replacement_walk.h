// The replacement walk: rewrites one line by the replacement table, group by group, and
// reports every hit with its position in the line as rewritten so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace ryk {

// Working space of the replacement walk, kept from line to line so that no line allocates.
struct WalkScratch {
    std::string line;
    std::vector<std::uint32_t> hits;
};

// The replacement walk over one line: rewrites line in place and reports every hit and
// the backspaces that close each source entry.
void replaceInLine(Console& console, std::string& line, WalkScratch& scratch, int groupLimit,
                   bool useEntities);

}  // namespace ryk
