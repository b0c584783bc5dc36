// The walk in one pass, the engine for the umlauts; private to src/convert/.
//
// It applies where every applied source is one byte that no target of an earlier group
// holds, and to lines of at most onePassLineLimit bytes; other lines it hands to the
// step-by-step walk. Each group then finds exactly the occurrences of its byte in the line
// as read, in order, so one pass over the line finds the hits of every group. It writes
// the same bytes as the step-by-step walk: the same rewritten line and the same report.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"

namespace ryk {

// Longer lines take the step-by-step walk, which needs no room per byte and group.
inline constexpr std::size_t onePassLineLimit = std::size_t{1} << 16;

// Whether the walk in one pass takes a line of lineSize bytes for the groups up to
// groupLimit with targets of kind.
bool walksInOnePass(std::size_t lineSize, int groupLimit, TargetKind kind);

// The replacement walk over one line, with the contract of replaceInLine: in one pass where
// walksInOnePass, otherwise handed to the step-by-step walk.
std::string_view walkInOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, TargetKind kind);

}  // namespace ryk
