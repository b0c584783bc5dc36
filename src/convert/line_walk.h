// The replacement walk over the lines of a text: rewrites each line by the replacement
// table of the text's encoding, group by group, and writes the report of its hits, with
// every position counted in the line as rewritten so far.
//
// A line is walked by the engine (walk_engine.h) wherever the engine takes the table up
// to the group limit, otherwise by the step-by-step walk (replacement_walk.h); both write
// the same bytes. A line is walked in two steps, so that the caller can write the report
// of the line as read between them: walkLine rewrites the line and counts its characters,
// reportHits then writes the report of its hits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "convert/conversion_options.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"

namespace ryk {

// Working space of the walk, kept from line to line so that no line allocates; it holds
// what the last line's report needs until it is written.
struct WalkScratch {
    std::string line;      // the rewritten line
    std::string lineCopy;  // a line walked in one pass, as read, with room behind it
    std::string spare;     // the step-by-step walk's line before its last source
    std::string report;    // the step-by-step walk's report
    // A UTF-16 line walked step by step goes by way of UTF-8: its UTF-8 form, and the
    // rewritten form back in UTF-16.
    std::string utf8Line;
    std::string utf16Line;
    // The reports of the engine's hits in a line walked in one pass, by group, until they
    // are written: group g's from g * groupReportRoom on, up to hitReportEnds[g]. Not
    // zero-filled.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::unique_ptr<char[]> hitReports;
    std::size_t hitReportsSize = 0;
    std::size_t groupReportRoom = 0;
    std::array<const char*, largestTableGroupCount> hitReportEnds{};
    std::uint32_t groupsHit = 0;  // a bit for every group with a hit
};

// How the lines of one text are walked: by the engine's walk for its encoding where there
// is one, else step by step.
struct LineWalk {
    TextEncoding encoding = TextEncoding::windows1252;
    ConversionOptions options;
    // The engine's walk (walk_engine.h), prepared for the policy of the encoding's type that
    // encodings.h chooses, which alone reads it; none: the walk goes step by step.
    const void* engine = nullptr;
};

inline bool walksByEngine(const LineWalk& walk) { return walk.engine != nullptr; }

// The walk of a text in encoding: by the engine where it takes the groups and targets of the
// options, step by step otherwise.
LineWalk lineWalkFor(TextEncoding encoding, const ConversionOptions& options);

// The same, always step by step: the reference the engine is held against.
LineWalk stepByStepWalkFor(TextEncoding encoding, const ConversionOptions& options);

// The table the step-by-step walk takes for a text in encoding with the options: for UTF-16
// the UTF-8 one, as a UTF-16 line is walked in its UTF-8 form.
const ReplacementTableArray& stepByStepTableOf(TextEncoding encoding,
                                               const ConversionOptions& options);

// A line as the walk rewrote it.
struct WalkedLine {
    // The line itself when nothing was replaced, otherwise text in the scratch, valid until
    // the scratch is used again.
    std::string_view text;
    std::size_t characters = 0;  // of the line as read, as the report counts them
};

// Rewrites line, which must not lie in scratch, and keeps its hits in scratch. Lengths and
// positions count bytes in a Windows-1252 text and characters in a UTF-8 or UTF-16 text.
// Of ill-formed UTF-8 the walk reads nothing outside the line, but the hits and positions
// it reports are of no meaning. A UTF-16 line is rewritten in UTF-16, and its report is
// that of the same line in UTF-8; an unpaired surrogate and an odd last byte are one
// character each and stay as they are.
WalkedLine walkLine(const LineWalk& walk, std::string_view line, WalkScratch& scratch);

// Writes the report of the hits of line, the line last given to walkLine with scratch: each
// hit, and the backspaces that close each source entry.
void reportHits(Console& console, const LineWalk& walk, std::string_view line,
                const WalkScratch& scratch);

}  // namespace ryk
