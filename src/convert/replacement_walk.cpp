#include "convert/replacement_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "convert/replacement_table.h"

namespace ryk {

namespace {

// A short text padded to a fixed size, so that it is copied as one block whatever its
// length: a hit costs a few block copies instead of a copy per piece.
struct Piece {
    static constexpr std::size_t capacity = 48;
    std::array<char, capacity> bytes{};
    std::size_t size = 0;
};

Piece pieceOf(std::initializer_list<std::string_view> parts) {
    Piece piece;
    for (const std::string_view part : parts) {
        part.copy(piece.bytes.data() + piece.size, part.size());
        piece.size += part.size();
    }
    return piece;
}

char* placePiece(char* at, const Piece& piece) {
    std::memcpy(at, piece.bytes.data(), Piece::capacity);
    return at + piece.size;
}

// One search of the walk: a source entry of the table with the texts its hits need,
// prepared once, so that the walk over a line is a short loop.
struct WalkStep {
    std::int32_t groupId = 0;
    bool startsGroup = false;  // the search position goes back to 0
    // The same source as the step before it finds nothing: that search went on to the end
    // of the line, and this one starts where it ended.
    bool repeatsSource = false;
    std::string_view source;
    std::array<Piece, 2> target;     // plain text, entity
    std::array<Piece, 2> reportEnd;  // " [source -> target], "
};

std::vector<WalkStep> prepareWalk() {
    std::vector<WalkStep> steps;
    std::size_t plainEntry = 0;
    for (std::size_t index = 0; ReplacementTable[index].groupId != 0; ++index) {
        const ReplacementEntry& entry = ReplacementTable[index];
        if (index == 0 || entry.groupId != ReplacementTable[index - 1].groupId) {
            plainEntry = index;
        }
        if (index < plainEntry + 2) {
            continue;  // the group's two targets
        }
        WalkStep step;
        step.groupId = entry.groupId;
        step.startsGroup = index == plainEntry + 2;
        step.repeatsSource = !step.startsGroup && entry.text == ReplacementTable[index - 1].text;
        step.source = entry.text;
        for (const std::size_t kind : {0U, 1U}) {
            const std::string_view target = ReplacementTable[plainEntry + kind].text;
            step.target.at(kind) = pieceOf({target});
            step.reportEnd.at(kind) = pieceOf({" [", entry.text, " -> ", target, "], "});
        }
        steps.push_back(step);
    }
    return steps;
}

const std::vector<WalkStep>& walkSteps() {
    static const std::vector<WalkStep> steps = prepareWalk();
    return steps;
}

[[gnu::always_inline]] inline char* placeHit(char* at, std::size_t position,
                                             const Piece& reportEnd) {
    at = placeText(at, "\n- an Position ");
    at = placeCount(at, position);
    return placePiece(at, reportEnd);
}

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
                          std::string_view source, const Piece& target, const Piece& reportEnd,
                          std::size_t searchPosition) {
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
        commit(console,
               placeHit(roomFor(console), static_cast<std::size_t>(out - begin) + 1, reportEnd));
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

// ---- The walk in one pass --------------------------------------------------------------
// Where every applied source is one byte that no target of an earlier group holds, each
// group finds exactly the occurrences of its byte in the line as read, in order. One pass
// over the line then finds the hits of all groups, and the position of a hit in the line
// as rewritten so far is its index plus what the earlier hits of its own and the earlier
// groups have added. This holds for the umlauts, and costs a table look-up per byte
// instead of a search per source and a copy of the line per group.

constexpr int largestGroupLimit = 19;
constexpr std::size_t largestGroupCount = largestGroupLimit;

struct OnePassGroup {
    Piece target;
    Piece reportEnd;
    std::size_t growth = 0;  // how much longer a hit makes the line
    // What a hit adds to the growth that each group sees: its growth for itself and every
    // later group, nothing for the earlier ones.
    std::array<std::uint32_t, largestGroupCount + 1> growthFor{};
    Piece missed;  // the backspaces of its sources when it finds nothing
    Piece found;   // and when it finds something
};

struct OnePassWalk {
    bool usable = true;
    bool sourcesAreHighBytes = true;
    std::size_t longestTarget = 1;
    std::array<std::uint8_t, 256> groupOfByte{};  // 1 + the group's place; 0: not a source
    std::array<OnePassGroup, largestGroupCount> groups{};
    std::size_t groupCount = 0;
};

// Longer lines take the walk step by step, which needs no room per byte and group.
constexpr std::size_t onePassLineLimit = std::size_t{1} << 16;

bool addGroup(OnePassWalk& walk, const std::vector<const WalkStep*>& sources, std::size_t kind,
              std::string& earlierTargets) {
    const WalkStep& first = *sources.front();
    if (first.source.size() != 1 || earlierTargets.find(first.source) != std::string::npos) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(first.source.front());
    if (walk.groupOfByte[byte] != 0) {
        return false;
    }
    for (const WalkStep* source : sources) {
        if (source != &first && !source->repeatsSource) {
            return false;
        }
    }
    OnePassGroup group;
    group.target = first.target.at(kind);
    group.reportEnd = first.reportEnd.at(kind);
    group.growth = group.target.size - 1;
    group.missed = pieceOf({std::string(sources.size(), '\b')});
    group.found = pieceOf({std::string(2 * sources.size(), '\b')});
    for (std::size_t later = walk.groupCount; later < group.growthFor.size(); ++later) {
        group.growthFor.at(later) = static_cast<std::uint32_t>(group.growth);
    }
    walk.groups.at(walk.groupCount++) = group;
    walk.groupOfByte[byte] = static_cast<std::uint8_t>(walk.groupCount);
    walk.sourcesAreHighBytes = walk.sourcesAreHighBytes && byte >= 0x80;
    walk.longestTarget = std::max(walk.longestTarget, group.target.size);
    earlierTargets += std::string_view(first.target.at(kind).bytes.data(), group.target.size);
    earlierTargets += '\0';
    return true;
}

OnePassWalk prepareOnePassWalk(int groupLimit, std::size_t kind) {
    OnePassWalk walk;
    std::string earlierTargets;
    std::vector<const WalkStep*> sources;
    const std::vector<WalkStep>& steps = walkSteps();
    for (std::size_t index = 0; index < steps.size() && steps[index].groupId <= groupLimit;
         ++index) {
        sources.push_back(&steps[index]);
        const bool groupEnds = index + 1 == steps.size() || steps[index + 1].startsGroup;
        if (groupEnds) {
            walk.usable = walk.usable && addGroup(walk, sources, kind, earlierTargets);
            sources.clear();
        }
    }
    return walk;
}

const OnePassWalk& onePassWalkFor(int groupLimit, bool useEntities) {
    using Walks = std::array<std::array<OnePassWalk, 2>, largestGroupLimit + 1>;
    static const Walks walks = [] {
        Walks prepared;
        for (int limit = 0; limit <= largestGroupLimit; ++limit) {
            for (const std::size_t kind : {0U, 1U}) {
                prepared.at(static_cast<std::size_t>(limit)).at(kind) =
                    prepareOnePassWalk(limit, kind);
            }
        }
        return prepared;
    }();
    const int limit = std::clamp(groupLimit, 0, largestGroupLimit);
    return walks.at(static_cast<std::size_t>(limit)).at(useEntities ? 1 : 0);
}

// The state of one pass over a line: the rewritten line as far as it is built, and for
// every group the positions of its hits, in the order of the line.
struct OnePass {
    const OnePassWalk& walk;
    const char* in = nullptr;
    std::size_t size = 0;
    char* out = nullptr;
    std::size_t copied = 0;              // bytes of the line copied or replaced so far
    std::uint32_t* positions = nullptr;  // group g's from g * onePassLineLimit on
    std::array<std::uint32_t, largestGroupCount> hitCount{};
    std::array<std::uint32_t, largestGroupCount + 1> growthUpTo{};  // added by groups <= g so far
};

// Copies the bytes from where the last hit ended to index. A short stretch inside the line
// goes as one block of 16 bytes (the rewritten line has room behind it).
[[gnu::always_inline]] inline void copyStretch(OnePass& pass, std::size_t index) {
    const std::size_t count = index - pass.copied;
    if (count <= 16 && pass.copied + 16 <= pass.size) {
        std::memcpy(pass.out, pass.in + pass.copied, 16);
    } else {
        std::memcpy(pass.out, pass.in + pass.copied, count);
    }
    pass.out += count;
}

// Lanes: how many groups' growth to keep up to date, a fixed number so that it is a few
// vector additions.
template <std::size_t Lanes>
[[gnu::always_inline]] inline void takeByte(OnePass& pass, std::size_t index, unsigned char byte) {
    const std::uint32_t groupPlusOne = pass.walk.groupOfByte[byte];
    if (groupPlusOne == 0) {
        return;
    }
    const std::uint32_t group = groupPlusOne - 1;
    const OnePassGroup& found = pass.walk.groups[group];
    copyStretch(pass, index);
    std::memcpy(pass.out, found.target.bytes.data(), Piece::capacity);
    pass.out += found.target.size;
    pass.copied = index + 1;
    // Its position in the line as its group sees it: earlier hits of later groups have not
    // been made yet.
    pass.positions[group * onePassLineLimit + pass.hitCount[group]++] =
        static_cast<std::uint32_t>(index) + pass.growthUpTo[group] + 1;
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        pass.growthUpTo[lane] += found.growthFor[lane];
    }
}

// The bits 0x80 of the eight bytes at bytes; the lowest is the first byte's.
std::uint64_t highBitsOf(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word & 0x8080808080808080U;
}

template <std::size_t Lanes>
[[gnu::always_inline]] inline void takeHighBytes(OnePass& pass, const unsigned char* bytes,
                                                 std::size_t start, std::uint64_t highBits) {
    for (; highBits != 0; highBits &= highBits - 1) {
        const std::size_t index = start + static_cast<std::size_t>(std::countr_zero(highBits)) / 8;
        takeByte<Lanes>(pass, index, bytes[index]);
    }
}

template <std::size_t Lanes>
void passOverLine(OnePass& pass, const unsigned char* bytes) {
    std::size_t index = 0;
    if (pass.walk.sourcesAreHighBytes && std::endian::native == std::endian::little) {
        // Eight bytes at a time, looking only at the bytes of 0x80 or more: the others are
        // no source.
        for (; index + 8 <= pass.size; index += 8) {
            takeHighBytes<Lanes>(pass, bytes, index, highBitsOf(bytes + index));
        }
        // The rest as the end of the last eight bytes, without those already taken.
        if (index < pass.size && pass.size >= 8) {
            const std::size_t start = pass.size - 8;
            const std::uint64_t taken = ~(~std::uint64_t{0} << (8 * (index - start)));
            takeHighBytes<Lanes>(pass, bytes, start, highBitsOf(bytes + start) & ~taken);
            index = pass.size;
        }
    }
    for (; index < pass.size; ++index) {
        takeByte<Lanes>(pass, index, bytes[index]);
    }
}

// The hits of each group in turn, then its backspaces. The write position stays in a
// register; the console learns it when a block is full.
void reportInOnePass(Console& console, const OnePass& pass) {
    const OnePassWalk& walk = pass.walk;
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
        const OnePassGroup& current = walk.groups[group];
        const std::uint32_t* const first = pass.positions + group * onePassLineLimit;
        const std::uint32_t* const last = first + pass.hitCount[group];
        for (const std::uint32_t* hit = first; hit != last; ++hit) {
            at = placeHit(at, *hit, current.reportEnd);
            keepInBlock();
        }
        at = placePiece(at, last != first ? current.found : current.missed);
        keepInBlock();
    }
    commit(console, at);
}

std::string_view walkInOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                               const OnePassWalk& walk) {
    const std::size_t size = line.size();
    // Room for a hit of every group at every byte, of which only the part used is ever
    // touched, and for every byte to become the longest target.
    if (!scratch.positions) {
        scratch.positions =
            // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
            std::make_unique_for_overwrite<std::uint32_t[]>(largestGroupCount * onePassLineLimit);
    }
    const std::size_t room = size * walk.longestTarget + Piece::capacity + 16;
    if (scratch.line.size() < room) {
        scratch.line.resize(room);
    }
    OnePass pass{walk, line.data(), size, scratch.line.data(), 0, scratch.positions.get()};
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    constexpr std::size_t fewGroups = 8;  // the umlauts and the sharp s are seven
    if (walk.groupCount <= fewGroups) {
        passOverLine<fewGroups>(pass, bytes);
    } else {
        passOverLine<largestGroupCount + 1>(pass, bytes);
    }
    std::string_view rewritten = line;
    if (pass.copied != 0) {
        std::memcpy(pass.out, pass.in + pass.copied, size - pass.copied);
        pass.out += size - pass.copied;
        rewritten = {scratch.line.data(), static_cast<std::size_t>(pass.out - scratch.line.data())};
    }
    reportInOnePass(console, pass);
    return rewritten;
}

// Kept out of line, so that the common walk in one pass is not slowed by its registers.
[[gnu::noinline]] std::string_view walkStepByStep(Console& console, std::string_view line,
                                                  WalkScratch& scratch, int groupLimit,
                                                  bool useEntities) {
    const std::size_t kind = useEntities ? 1 : 0;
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
            searchPosition = replaceSource(console, line, into, step.source, step.target[kind],
                                           step.reportEnd[kind], searchPosition);
        }
        closeSource(console, searchPosition);
    }
    return line;
}

}  // namespace

std::string_view replaceInLine(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, bool useEntities) {
    const OnePassWalk& onePass = onePassWalkFor(groupLimit, useEntities);
    if (onePass.usable && line.size() <= onePassLineLimit) {
        return walkInOnePass(console, line, scratch, onePass);
    }
    return walkStepByStep(console, line, scratch, groupLimit, useEntities);
}

}  // namespace ryk
