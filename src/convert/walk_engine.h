// What the engines of the replacement walk share; private to src/convert/.
//
// An engine rewrites one line by the replacement table and writes the walk's report for it.
// The step-by-step walk (replacement_walk.cpp) takes any table and any line and is the
// reference: every other engine (one_pass_walk.cpp) takes the tables and lines it can,
// writes exactly the same bytes for them, the rewritten line and the report, and hands
// the others to the step-by-step walk. They share the walk's steps prepared from the
// table, the padded pieces of text a hit places, and the placing of a hit's report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/output_block.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"

namespace ryk {

// The bytes one vector register moves: a copy of a fixed multiple of this size is a few
// moves, whatever part of it is used.
inline constexpr std::size_t registerCopySize = 16;

// The end of a hit's report: " [source -> target], ".
inline constexpr std::string_view reportEndOpening = " [";
inline constexpr std::string_view reportEndArrow = " -> ";
inline constexpr std::string_view reportEndClosing = "], ";
inline constexpr std::size_t longestReportEnd = reportEndOpening.size() + replacementTextCapacity +
                                                reportEndArrow.size() + replacementTextCapacity +
                                                reportEndClosing.size();

// A short text padded to a fixed size, so that it is copied as one block whatever its
// length: a hit costs a few block copies instead of a copy per piece.
struct Piece {
    // The longest report end, in whole register copies.
    static constexpr std::size_t capacity =
        (longestReportEnd + registerCopySize - 1) / registerCopySize * registerCopySize;
    std::array<char, capacity> bytes{};
    std::size_t size = 0;
};

// The parts one after the other; together they must not exceed Piece::capacity.
Piece pieceOf(std::initializer_list<std::string_view> parts);

// Copies the whole piece, so at must have Piece::capacity bytes of room; returns the end of
// its text.
inline char* placePiece(char* at, const Piece& piece) {
    std::memcpy(at, piece.bytes.data(), Piece::capacity);
    return at + piece.size;
}

// What a hit of a source becomes: its target in the line, and the end of its report.
struct Replacement {
    Piece target;
    Piece reportEnd;
};

// One search of the walk: a source entry of the table with the texts its hits need,
// prepared once, so that the walk over a line is a short loop.
struct WalkStep {
    std::int32_t groupId = 0;
    bool startsGroup = false;  // the search position goes back to 0
    // The same source as the step before it finds nothing: that search went on to the end
    // of the line, and this one starts where it ended.
    bool repeatsSource = false;
    std::string_view source;
    std::array<Replacement, targetKinds.size()> replacements;  // by target kind
};

inline const Replacement& replacementOf(const WalkStep& step, TargetKind kind) {
    return step.replacements[indexOf(kind)];
}

// The steps of the whole table, in its order.
const std::vector<WalkStep>& walkSteps();

inline constexpr std::string_view hitOpening = "\n- an Position ";

// A hit's report is placed from one roomFor: the opening, the position and a whole piece.
static_assert(hitOpening.size() + numberRoom + Piece::capacity <= outputRoomLimit,
              "a hit's report must fit the room of roomFor");

// Places "\n- an Position <position> [source -> target], " and returns its end.
[[gnu::always_inline]] inline char* placeHit(char* at, std::size_t position,
                                             const Piece& reportEnd) {
    at = placeText(at, hitOpening);
    at = placeCount(at, position);
    return placePiece(at, reportEnd);
}

// The step-by-step walk over one line, with the contract of replaceInLine.
std::string_view walkStepByStep(Console& console, std::string_view line, WalkScratch& scratch,
                                int groupLimit, TargetKind kind);

}  // namespace ryk
