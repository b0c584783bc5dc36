// The walk in one pass over UTF-8 lines, the engine for their umlauts; private to
// src/convert/.
//
// It applies where every applied source is one character of two or more bytes, or an
// ASCII letter and such a character (the combining mark of a decomposed letter), and where
// no target of an earlier group holds a later source's character or ends in its letter;
// other tables it hands to the step-by-step walk. Each group then finds exactly the
// occurrences of its forms in the line as read, in order. A line of at most
// bucketLineLimit bytes is walked in one pass over the bytes that begin characters of two
// or more bytes, which finds the hits of every group and keeps their positions in a bucket
// per group. A longer line is walked in a pass that counts the hits, one that builds the
// rewritten line in room sized for it exactly, and one per group that reports the group's
// hits. Of well-formed UTF-8 it writes the same bytes as the step-by-step walk: the same
// rewritten line and the same report.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

// Whether the walk in one pass takes the UTF-8 lines for the groups up to groupLimit with
// targets of kind.
bool walksUtf8InOnePass(int groupLimit, TargetKind kind);

// The replacement walk over one UTF-8 line, with the contract of replaceInUtf8Line: in one
// pass where walksUtf8InOnePass, otherwise handed to the step-by-step walk.
std::string_view walkUtf8InOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                                   int groupLimit, TargetKind kind,
                                   const LineReporter& lineReporter);

}  // namespace ryk
