// The walk in one pass over Windows-1252 lines, the engine for their umlauts; private to
// src/convert/.
//
// It applies where every applied source is one byte that no target of an earlier group
// holds; other tables it hands to the step-by-step walk. Each group then finds exactly the
// occurrences of its byte in the line as read, in order. A line of at most bucketLineLimit
// bytes is walked in one pass that finds the hits of every group and keeps their positions
// in a bucket per group. A longer line, which the buckets cannot take, is walked in a pass
// that counts the hits, one that builds the rewritten line in room sized for it exactly,
// and one per group that reports the group's hits: it holds nothing but the line as read
// and its rewritten form. Either way the walk writes the same bytes as the step-by-step
// walk: the same rewritten line and the same report.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

// Whether the walk in one pass takes the lines for the groups up to groupLimit with
// targets of kind.
bool walksInOnePass(int groupLimit, TargetKind kind);

// The replacement walk over one line, with the contract of replaceInLine: in one pass where
// walksInOnePass, otherwise handed to the step-by-step walk.
std::string_view walkInOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, TargetKind kind);

}  // namespace ryk
