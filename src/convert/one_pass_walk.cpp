// The walk in one pass: one look at every byte of the line finds the hits of all groups.
// The position of a hit in the line as rewritten so far is its index plus what the earlier
// hits of its own and the earlier groups have added. This costs a table look-up per byte
// instead of a search per source and a copy of the line per group.
#include "convert/one_pass_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/byte_words.h"
#include "convert/walk_engine.h"

namespace ryk {

namespace {

struct Replacement {
    Piece target;
    Piece reportEnd;
};

struct OnePassGroup {
    Replacement replacement;
    std::size_t growth = 0;  // how much longer a hit makes the line
    // What a hit adds to the growth that each group sees: its growth for itself and every
    // later group, nothing for the earlier ones.
    std::array<std::uint32_t, largestGroupCount + 1> growthFor{};
    Piece missed;  // the backspaces of its sources when it finds nothing
    Piece found;   // and when it finds something
    unsigned char source = 0;
};

struct OnePassWalk {
    bool usable = true;
    bool sourcesAreHighBytes = true;
    std::size_t longestTarget = 1;
    std::array<std::uint8_t, 256> groupOfByte{};  // 1 + the group's place; 0: not a source
    std::array<OnePassGroup, largestGroupCount> groups{};
    std::size_t groupCount = 0;
};

bool addGroup(OnePassWalk& walk, const std::vector<const WalkStep*>& sources, TargetKind kind,
              std::string& earlierTargets) {
    const WalkStep& first = *sources.front();
    const std::string_view source = first.forms[precomposedForm].text;
    if (source.size() != 1 || earlierTargets.find(source) != std::string::npos) {
        return false;
    }
    const auto byte = static_cast<unsigned char>(source.front());
    if (walk.groupOfByte[byte] != 0) {
        return false;
    }
    for (const WalkStep* source : sources) {
        if (source != &first && !source->repeatsSource) {
            return false;
        }
    }
    if (!backspacesFit(sources.size())) {
        return false;
    }
    OnePassGroup group;
    group.source = byte;
    group.replacement = {targetOf(first, kind),
                         first.forms[precomposedForm].reportEnd[indexOf(kind)]};
    const Piece& target = group.replacement.target;
    group.growth = target.size - 1;
    group.missed = backspacesMissed(sources.size());
    group.found = backspacesFound(sources.size());
    for (std::size_t later = walk.groupCount; later < group.growthFor.size(); ++later) {
        group.growthFor.at(later) = static_cast<std::uint32_t>(group.growth);
    }
    walk.groups.at(walk.groupCount++) = group;
    walk.groupOfByte[byte] = static_cast<std::uint8_t>(walk.groupCount);
    walk.sourcesAreHighBytes = walk.sourcesAreHighBytes && byte >= 0x80;
    walk.longestTarget = std::max(walk.longestTarget, target.size);
    earlierTargets += std::string_view(target.bytes.data(), target.size);
    earlierTargets += '\0';
    return true;
}

OnePassWalk prepareOnePassWalk(int groupLimit, TargetKind kind) {
    OnePassWalk walk;
    std::string earlierTargets;
    std::vector<const WalkStep*> sources;
    const std::vector<WalkStep>& steps = walkSteps(TextEncoding::windows1252);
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

// The state of one pass over a line: the rewritten line as far as it is built, and for
// every group the positions of its hits, in the order of the line.
struct OnePass {
    const OnePassWalk& walk;
    const char* in = nullptr;
    std::size_t size = 0;
    char* out = nullptr;
    std::size_t copied = 0;              // bytes of the line copied or replaced so far
    std::uint32_t* positions = nullptr;  // group g's bucket from g * bucketSize on
    std::array<std::uint32_t, largestGroupCount> hitCount{};
    std::array<std::uint32_t, largestGroupCount + 1> growthUpTo{};  // added by groups <= g so far
};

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
    pass.out = placePadded(pass.out, found.replacement.target);
    pass.copied = index + 1;
    // Its position in the line as its group sees it: earlier hits of later groups have not
    // been made yet.
    pass.positions[group * bucketSize + pass.hitCount[group]++] =
        static_cast<std::uint32_t>(index) + pass.growthUpTo[group] + 1;
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        pass.growthUpTo[lane] += found.growthFor[lane];
    }
}

// The bits 0x80 of the wordSize bytes at bytes; the lowest is the first byte's.
std::uint64_t highBitsOf(const unsigned char* bytes) { return wordAt(bytes) & highBitOfEveryByte; }

// Hands take the index and the byte of every byte of the line that may be a source, in
// the order of the line.
template <typename Take>
[[gnu::always_inline]] inline void takeHighBytes(const unsigned char* bytes, std::size_t start,
                                                 std::uint64_t highBits, Take& take) {
    for (; highBits != 0; highBits &= highBits - 1) {
        const std::size_t index =
            start + static_cast<std::size_t>(std::countr_zero(highBits)) / CHAR_BIT;
        take(index, bytes[index]);
    }
}

template <typename Take>
[[gnu::always_inline]] inline void forEachCandidate(const OnePassWalk& walk,
                                                    const unsigned char* bytes, std::size_t size,
                                                    Take&& take) {
    std::size_t index = 0;
    if (walk.sourcesAreHighBytes && std::endian::native == std::endian::little) {
        // A word at a time, looking only at the bytes of 0x80 or more: the others are no
        // source.
        for (; index + wordSize <= size; index += wordSize) {
            takeHighBytes(bytes, index, highBitsOf(bytes + index), take);
        }
        // The rest as the end of the last word, without the bytes already taken.
        if (index < size && size >= wordSize) {
            const std::size_t start = size - wordSize;
            const std::uint64_t taken = ~(~std::uint64_t{0} << (CHAR_BIT * (index - start)));
            takeHighBytes(bytes, start, highBitsOf(bytes + start) & ~taken, take);
            index = size;
        }
    }
    for (; index < size; ++index) {
        take(index, bytes[index]);
    }
}

template <std::size_t Lanes>
void passOverLine(OnePass& pass, const unsigned char* bytes) {
    forEachCandidate(pass.walk, bytes, pass.size, [&pass](std::size_t index, unsigned char byte) {
        takeByte<Lanes>(pass, index, byte);
    });
}

// Prepared once for every group limit and kind of target.
const OnePassWalk& onePassWalkFor(int groupLimit, TargetKind kind) {
    using Walks = std::array<std::array<OnePassWalk, targetKinds.size()>, largestGroupCount + 1>;
    static const Walks walks = [] {
        Walks prepared;
        for (int limit = 0; limit <= replacementGroupCount; ++limit) {
            for (const TargetKind eachKind : targetKinds) {
                prepared.at(static_cast<std::size_t>(limit)).at(indexOf(eachKind)) =
                    prepareOnePassWalk(limit, eachKind);
            }
        }
        return prepared;
    }();
    const int limit = std::clamp(groupLimit, 0, replacementGroupCount);
    return walks[static_cast<std::size_t>(limit)][indexOf(kind)];
}

// Out of line, so that the pass gets the registers to itself: inlined beside the choice of
// the walk, it keeps more of its state on the stack.
[[gnu::noinline]] std::string_view walkLine(Console& console, std::string_view line,
                                            WalkScratch& scratch, const OnePassWalk& walk) {
    const std::size_t size = line.size();
    prepareOnePassScratch(scratch, size, walk.longestTarget);
    OnePass pass{walk, line.data(), size, scratch.line.data(), 0, scratch.positions.get()};
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    if (walk.groupCount <= umlautLanes) {
        passOverLine<umlautLanes>(pass, bytes);
    } else {
        passOverLine<largestGroupCount + 1>(pass, bytes);
    }
    std::string_view rewritten = line;
    if (pass.copied != 0) {
        std::memcpy(pass.out, pass.in + pass.copied, size - pass.copied);
        pass.out += size - pass.copied;
        rewritten = {scratch.line.data(), static_cast<std::size_t>(pass.out - scratch.line.data())};
    }
    reportInOnePass(console, pass, [](char* at, const OnePassGroup& group, std::uint32_t position) {
        return placeHit(at, position, group.replacement.reportEnd);
    });
    return rewritten;
}

// ---- Lines longer than a bucket --------------------------------------------------------

// How many hits each group finds in the line: one for every byte of its source.
std::array<std::size_t, largestGroupCount> countHits(const OnePassWalk& walk,
                                                     const unsigned char* bytes, std::size_t size) {
    std::array<std::size_t, UCHAR_MAX + 1> occurrences{};
    forEachCandidate(walk, bytes, size,
                     [&](std::size_t /*index*/, unsigned char byte) { ++occurrences[byte]; });
    std::array<std::size_t, largestGroupCount> hits{};
    for (std::size_t group = 0; group < walk.groupCount; ++group) {
        hits[group] = occurrences[walk.groups[group].source];
    }
    return hits;
}

// Builds the rewritten line at out, which has room for it and for a piece behind it, and
// returns its end.
char* buildRewritten(const OnePassWalk& walk, std::string_view line, char* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t copied = 0;
    forEachCandidate(walk, bytes, line.size(), [&](std::size_t index, unsigned char byte) {
        const std::uint32_t groupPlusOne = walk.groupOfByte[byte];
        if (groupPlusOne == 0) {
            return;
        }
        std::memcpy(out, line.data() + copied, index - copied);
        out = placePadded(out + (index - copied), walk.groups[groupPlusOne - 1].replacement.target);
        copied = index + 1;
    });
    std::memcpy(out, line.data() + copied, line.size() - copied);
    return out + (line.size() - copied);
}

// Reports the hits of one group in the order of the line, each at its index plus what the
// hits before it of this group and of the earlier ones have added, then its backspaces.
void reportGroup(Console& console, const OnePassWalk& walk, std::size_t group,
                 const unsigned char* bytes, std::size_t size, bool found) {
    // What a byte before a hit adds to its position: the later groups have not replaced
    // theirs yet.
    std::array<std::size_t, UCHAR_MAX + 1> growthOf{};
    for (std::size_t earlier = 0; earlier <= group; ++earlier) {
        growthOf[walk.groups[earlier].source] = walk.groups[earlier].growth;
    }
    const OnePassGroup& current = walk.groups[group];
    std::size_t growth = 0;
    char* at = roomFor(console);
    char* const end = blockEnd(console);
    forEachCandidate(walk, bytes, size, [&](std::size_t index, unsigned char byte) {
        if (byte == current.source) {
            at = placeHit(at, index + growth + 1, current.replacement.reportEnd);
            if (at >= end) {
                commit(console, at);
                at = roomFor(console);
            }
        }
        growth += growthOf[byte];
    });
    commit(console, placePadded(at, found ? current.found : current.missed));
}

// The rewritten line is sized before it is built.
std::string_view walkLongLine(Console& console, std::string_view line, WalkScratch& scratch,
                              const OnePassWalk& walk) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    const std::array<std::size_t, largestGroupCount> hits = countHits(walk, bytes, line.size());
    std::size_t rewrittenSize = line.size();
    bool replaced = false;
    for (std::size_t group = 0; group < walk.groupCount; ++group) {
        rewrittenSize += hits[group] * walk.groups[group].growth;
        replaced = replaced || hits[group] != 0;
    }
    std::string_view rewritten = line;
    if (replaced) {
        char* const out = roomForRewritten(scratch, rewrittenSize + Piece::capacity);
        rewritten = {out, static_cast<std::size_t>(buildRewritten(walk, line, out) - out)};
    }
    for (std::size_t group = 0; group < walk.groupCount; ++group) {
        reportGroup(console, walk, group, bytes, line.size(), hits[group] != 0);
    }
    return rewritten;
}

}  // namespace

bool walksInOnePass(int groupLimit, TargetKind kind) {
    return onePassWalkFor(groupLimit, kind).usable;
}

std::string_view walkInOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, TargetKind kind) {
    const OnePassWalk& walk = onePassWalkFor(groupLimit, kind);
    if (!walk.usable) {
        return walkStepByStep(console, line, scratch, groupLimit, kind);
    }
    if (line.size() <= bucketLineLimit) [[likely]] {
        return walkLine(console, line, scratch, walk);
    }
    return walkLongLine(console, line, scratch, walk);
}

}  // namespace ryk
