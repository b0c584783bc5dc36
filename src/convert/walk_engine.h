// What the engines of the replacement walk share; private to src/convert/.
//
// An engine rewrites one line by a replacement table and writes the walk's report for it.
// The step-by-step walk (replacement_walk.cpp) takes any table and any line and is the
// reference: every other engine (one_pass_walk.cpp for Windows-1252 lines,
// utf8_one_pass_walk.cpp for UTF-8 lines) takes the tables and lines it can, writes
// exactly the same bytes for them, the rewritten line and the report, and hands the others
// to the step-by-step walk. They share the walk's steps prepared from the tables, the
// padded pieces of text a hit places, the placing of a hit's report, and the engines in one
// pass their groups and their report.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/output_block.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"
#include "convert/text_encoding.h"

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

// A piece of the report or of a rewritten line, padded so that a hit costs a few block
// copies instead of a copy per piece: the longest report end, in whole register copies.
using Piece =
    PaddedText<(longestReportEnd + registerCopySize - 1) / registerCopySize * registerCopySize>;

// The parts one after the other; together they must not exceed Piece::capacity.
Piece pieceOf(std::initializer_list<std::string_view> parts);

// A source entry is searched for in one or two forms: its text, and for an umlaut of the
// UTF-8 table also the same letter decomposed. Where both stand, the one that comes first
// at or after the search position is the hit.
inline constexpr std::size_t precomposedForm = 0;
inline constexpr std::size_t decomposedForm = 1;
inline constexpr std::size_t formCount = 2;

// Lengths and positions are counted as the report counts them: in bytes in a Windows-1252
// text, in characters in a UTF-8 text.
struct SourceForm {
    std::string_view text;  // empty: the entry has no such form
    // The first byte of 0x80 or more: a search looks for the text from there on, since any
    // bytes before it are ASCII letters, which are everywhere. 0 when there is none.
    std::size_t anchor = 0;
    std::size_t length = 0;
    std::array<Piece, targetKinds.size()> reportEnd;  // " [form -> target], ", by target kind
};

// One search of the walk: a source entry of a table with the texts its hits need, prepared
// once, so that the walk over a line is a short loop.
struct WalkStep {
    std::int32_t groupId = 0;
    bool startsGroup = false;  // the search position goes back to 0
    // The same source as the step before it finds nothing: that search went on to the end
    // of the line, and this one starts where it ended.
    bool repeatsSource = false;
    std::array<SourceForm, formCount> forms;
    std::array<Piece, targetKinds.size()> target;          // by target kind
    std::array<std::size_t, targetKinds.size()> length{};  // of the target, by target kind
};

inline const Piece& targetOf(const WalkStep& step, TargetKind kind) {
    return step.target[indexOf(kind)];
}

// The steps of the whole table for texts in encoding, in its order.
const std::vector<WalkStep>& walkSteps(TextEncoding encoding);

inline constexpr std::string_view hitOpening = "\n- an Position ";

// A hit's report is placed from one roomFor: the opening, the position and a whole piece.
static_assert(hitOpening.size() + numberRoom + Piece::capacity <= outputRoomLimit,
              "a hit's report must fit the room of roomFor");

// Places "\n- an Position <position> [source -> target], " and returns its end.
[[gnu::always_inline]] inline char* placeHit(char* at, std::size_t position,
                                             const Piece& reportEnd) {
    at = placeText(at, hitOpening);
    at = placeCount(at, position);
    return placePadded(at, reportEnd);
}

// The step-by-step walk over one line of a text in encoding, with the contract of
// replaceInLine, and for a UTF-8 line with that of replaceInUtf8Line but for the line
// report, which the caller writes before.
std::string_view walkStepByStep(Console& console, std::string_view line, WalkScratch& scratch,
                                int groupLimit, TargetKind kind,
                                TextEncoding encoding = TextEncoding::windows1252);

// ---- What the walks in one pass share -------------------------------------------------
// A walk in one pass finds the hits of all groups in one look at the line as read, keeps
// the position each hit has in the line as its group sees it (rewritten by the hits of the
// earlier groups and its own earlier ones), and writes the report group by group after.

// The longest line whose hits go into the buckets of positions; a longer line needs a walk
// without them.
inline constexpr std::size_t bucketLineLimit = std::size_t{1} << 16;

inline constexpr std::size_t largestGroupCount = replacementGroupCount;

// A group's positions, kept in a bucket of its own so that one pass serves all groups: a
// line has at most as many hits in a group as bytes.
inline constexpr std::size_t bucketSize = bucketLineLimit;

// The umlauts and the sharp s are seven groups: eight lanes are one or two vector additions.
inline constexpr std::size_t umlautLanes = 8;

// Allocates the buckets of positions, once.
void allocatePositions(WalkScratch& scratch);

// Room of at least size bytes for a rewritten line in scratch. Room left from a shorter
// line is given back first, so that the two are never held at once.
inline char* roomForRewritten(WalkScratch& scratch, std::size_t size) {
    if (scratch.line.size() < size) {
        scratch.line.clear();
        scratch.line.shrink_to_fit();
        scratch.line.resize(size);
    }
    return scratch.line.data();
}

// Readies scratch for a line of lineSize bytes: the buckets of positions, and room for
// every byte to become the longest target, with the padding of the last target and of the
// last stretch behind it.
inline void prepareOnePassScratch(WalkScratch& scratch, std::size_t lineSize,
                                  std::size_t longestTarget) {
    if (!scratch.positions) [[unlikely]] {
        allocatePositions(scratch);
    }
    const std::size_t room = lineSize * longestTarget + Piece::capacity + registerCopySize;
    if (scratch.line.size() < room) {
        scratch.line.resize(room);
    }
}

// Copies the bytes from where the last hit ended to index. A short stretch inside the line
// goes as one register copy (the rewritten line has room behind it). Pass: where a walk in
// one pass stands, its line as read (in, size), its rewritten line (out) and the bytes of
// the line taken so far (copied).
template <typename Pass>
[[gnu::always_inline]] inline void copyStretch(Pass& pass, std::size_t index) {
    const std::size_t count = index - pass.copied;
    if (count <= registerCopySize && pass.copied + registerCopySize <= pass.size) {
        std::memcpy(pass.out, pass.in + pass.copied, registerCopySize);
    } else {
        std::memcpy(pass.out, pass.in + pass.copied, count);
    }
    pass.out += count;
}

// The hits of each group in turn, then its backspaces. Pass: a walk in one pass over a
// line, with its walk's groups (walk.groups, walk.groupCount) and for group g
// hitCount[g] positions from positions + g * bucketSize on; each hit is placed by
// placeHitOf(at, group, position), and a group's pieces `found` and `missed` hold its
// backspaces. The write position stays in a register; the console learns it when a block
// is full.
template <typename Pass, typename PlaceHitOf>
void reportInOnePass(Console& console, const Pass& pass, PlaceHitOf placeHitOf) {
    const auto& walk = pass.walk;
    const std::size_t groupCount = walk.groupCount;
    char* at = roomFor(console);
    char* const end = blockEnd(console);
    const auto keepInBlock = [&] {
        if (at >= end) {
            commit(console, at);
            at = roomFor(console);
        }
    };
    for (std::size_t group = 0; group < groupCount; ++group) {
        const auto& current = walk.groups[group];
        const std::uint32_t* const first = pass.positions + group * bucketSize;
        const std::uint32_t* const last = first + pass.hitCount[group];
        for (const std::uint32_t* hit = first; hit != last; ++hit) {
            at = placeHitOf(at, current, *hit);
            keepInBlock();
        }
        at = placePadded(at, last != first ? current.found : current.missed);
        keepInBlock();
    }
    commit(console, at);
}

// Two backspaces per source of a group when it finds something, fitting a piece.
inline bool backspacesFit(std::size_t sources) { return 2 * sources <= Piece::capacity; }

// The backspaces of a group of sources: when it finds nothing, and when it finds something.
inline Piece backspacesMissed(std::size_t sources) { return pieceOf({std::string(sources, '\b')}); }
inline Piece backspacesFound(std::size_t sources) {
    return pieceOf({std::string(2 * sources, '\b')});
}

}  // namespace ryk
