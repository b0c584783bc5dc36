// The walk in one pass over UTF-8 lines, the engine for their umlauts; private to
// src/convert/.
//
// It applies where every applied source is one character of two or more bytes, or an
// ASCII letter and such a character (the combining mark of a decomposed letter), where no
// target of an earlier group holds a later source's character or ends in its letter, and
// to lines of at most bucketLineLimit bytes; other lines it hands to the step-by-step
// walk. Each group then finds exactly the occurrences of its forms in the line as read, in
// order, so one pass over the bytes that begin characters of two or more bytes finds the
// hits of every group. Of well-formed UTF-8 it writes the same bytes as the step-by-step
// walk: the same rewritten line and the same report.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

// Whether the walk in one pass takes a UTF-8 line of lineSize bytes for the groups up to
// groupLimit with targets of kind.
bool walksUtf8InOnePass(std::size_t lineSize, int groupLimit, TargetKind kind);

// The replacement walk over one UTF-8 line, with the contract of replaceInUtf8Line: in one
// pass where walksUtf8InOnePass, otherwise handed to the step-by-step walk.
std::string_view walkUtf8InOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                                   int groupLimit, TargetKind kind,
                                   const LineReporter& lineReporter);

}  // namespace ryk
