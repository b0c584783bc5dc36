// The step-by-step walk, the engine for any table and any line: each source of each group
// in turn is searched in the line as rewritten by the sources before it, and every hit is
// replaced and reported where it lies. And the walk's entry, which gives every line to the
// walk in one pass; that engine hands back the lines it does not take.
#include "convert/replacement_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/one_pass_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

namespace {

// One backspace when the group's search position is 0, two otherwise.
void closeSource(Console& console, std::size_t searchPosition) {
    char* at = roomFor(console);
    at[0] = '\b';
    at[1] = '\b';
    commit(console, at + (searchPosition != 0 ? 2 : 1));
}

[[gnu::always_inline]] inline std::size_t find(std::string_view line, std::string_view source,
                                               std::size_t from) {
    if (source.size() != 1) {
        return line.find(source, from);
    }
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search, the line is not copied
    const void* hit = std::memchr(line.data() + from, source.front(), line.size() - from);
    return hit == nullptr ? std::string::npos
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
}

// How often source occurs from the hit at `first` on, without overlaps.
std::size_t occurrencesFrom(std::string_view line, std::string_view source, std::size_t first) {
    if (source.size() == 1) {
        return static_cast<std::size_t>(
            std::count(line.begin() + static_cast<std::ptrdiff_t>(first), line.end(), source[0]));
    }
    std::size_t count = 0;
    for (std::size_t hit = first; hit != std::string_view::npos;
         hit = find(line, source, hit + source.size())) {
        ++count;
    }
    return count;
}

// Replaces every occurrence of source at or after searchPosition by target and returns
// the search position that follows: the index behind the last inserted target, or the
// given one when nothing was found. The rewritten line is built in one pass into `into`,
// sized once for it, which line then shows: a line full of hits costs no more than copying
// it, and holds no more memory than it needs. Reported positions are those the hits have in
// the line as rewritten so far.
std::size_t replaceSource(Console& console, std::string_view& line, std::string& into,
                          std::string_view source, const Replacement& replacement,
                          std::size_t searchPosition) {
    const Piece& target = replacement.target;
    std::size_t hit = find(line, source, searchPosition);
    if (hit == std::string::npos) {
        return searchPosition;
    }
    const std::size_t hits = occurrencesFrom(line, source, hit);
    const std::size_t rewrittenSize = line.size() - hits * source.size() + hits * target.size;
    into.resize(rewrittenSize + Piece::capacity);  // room for the last target's padding
    char* const begin = into.data();
    char* out = begin;
    std::memcpy(out, line.data(), hit);
    out += hit;
    std::size_t nextSearchPosition = 0;
    do {
        commit(console, placeHit(roomFor(console), static_cast<std::size_t>(out - begin) + 1,
                                 replacement.reportEnd));
        out = placePiece(out, target);
        nextSearchPosition = static_cast<std::size_t>(out - begin);
        const std::size_t rest = hit + source.size();
        hit = find(line, source, rest);
        const std::size_t stretch = (hit == std::string::npos ? line.size() : hit) - rest;
        std::memcpy(out, line.data() + rest, stretch);
        out += stretch;
    } while (hit != std::string::npos);
    into.resize(rewrittenSize);
    line = into;
    return nextSearchPosition;
}

}  // namespace

std::string_view walkStepByStep(Console& console, std::string_view line, WalkScratch& scratch,
                                int groupLimit, TargetKind kind) {
    std::size_t searchPosition = 0;  // shared by all sources of a group
    for (const WalkStep& step : walkSteps()) {
        if (step.groupId > groupLimit) {
            break;
        }
        if (step.startsGroup) {
            searchPosition = 0;
        }
        if (!step.repeatsSource) {
            // Into whichever buffer does not hold the line as it is; the line as read is
            // never copied.
            std::string& into = line.data() == scratch.line.data() ? scratch.spare : scratch.line;
            searchPosition = replaceSource(console, line, into, step.source,
                                           replacementOf(step, kind), searchPosition);
        }
        closeSource(console, searchPosition);
    }
    return line;
}

std::string_view replaceInLine(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, bool useEntities) {
    const TargetKind kind = useEntities ? TargetKind::entity : TargetKind::plain;
    return walkInOnePass(console, line, scratch, groupLimit, kind);
}

}  // namespace ryk
