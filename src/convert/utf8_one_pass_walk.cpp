// The walk in one pass over UTF-8 lines: one look at every byte that begins a character of
// two or more bytes finds the hits of all groups, each source character found by its first
// two bytes. The position of a hit in the line as rewritten so far is its character index
// plus what the earlier hits of its own and the earlier groups have added, in characters.
#include "convert/utf8_one_pass_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/byte_words.h"

namespace ryk {

namespace {

// The continuation bytes that follow each byte that begins a character of two or more.
constexpr std::array<std::uint8_t, 256> continuationsAfterLead = [] {
    std::array<std::uint8_t, 256> continuations{};
    for (std::size_t lead = 0xC0; lead < 0xF8; ++lead) {
        continuations.at(lead) = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    }
    return continuations;
}();

bool isOneMultiByteCharacter(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text.front());
    return continuationsAfterLead.at(lead) != 0 &&
           continuationsAfterLead.at(lead) + std::size_t{1} == text.size();
}

// The first two bytes of a character, the lead in the high byte: the characters of one
// lead lie side by side.
[[gnu::always_inline]] inline std::size_t firstTwoBytes(const unsigned char* bytes) {
    return (std::size_t{bytes[0]} << 8U) | bytes[1];
}

std::size_t firstTwoBytes(std::string_view bytes) {
    return firstTwoBytes(reinterpret_cast<const unsigned char*>(bytes.data()));
}

// A character of two or more bytes that a source of the walk is made of.
struct SourceCharacter {
    std::string_view bytes;
    std::uint8_t nextAlike = 0;     // 1 + the index of another with the same first two bytes
    std::uint8_t groupPlusOne = 0;  // the group whose source it is alone
    std::uint8_t markPlusOne = 0;   // 1 + its place among the marks of decomposed letters
};

constexpr std::size_t largestMarkCount = 2;

// A position in a group's bucket holds the form found in its top bit.
constexpr unsigned formBit = 31;
static_assert(bucketLineLimit * (Piece::capacity + 1) < (std::size_t{1} << formBit),
              "a position must leave the top bit to the form");

struct Utf8OnePassGroup {
    Piece target;
    std::array<Piece, formCount> reportEnd;
    // What a hit of each form adds to the growth that each group sees: its growth for
    // itself and every later group, nothing for the earlier ones.
    std::array<std::array<std::uint32_t, largestGroupCount + 1>, formCount> growthFor{};
    Piece missed;  // the backspaces of its sources when it finds nothing
    Piece found;   // and when it finds something
};

// The group made of sources (a source entry and the entries that repeat it), the place-th
// group of its walk, with targets of kind. False when its backspaces do not fit a piece.
bool prepareGroup(Utf8OnePassGroup& group, const std::vector<const WalkStep*>& sources,
                  std::size_t place, TargetKind kind) {
    if (!backspacesFit(sources.size())) {
        return false;
    }
    const WalkStep& first = *sources.front();
    group.target = targetOf(first, kind);
    for (std::size_t form = 0; form < formCount; ++form) {
        const SourceForm& sourceForm = first.forms.at(form);
        group.reportEnd.at(form) = sourceForm.reportEnd.at(indexOf(kind));
        // Unsigned, so that a target shorter than its source grows the line by a negative
        // amount that the additions still get right.
        const auto growth =
            static_cast<std::uint32_t>(first.length.at(indexOf(kind)) - sourceForm.length);
        for (std::size_t later = place; later < group.growthFor.at(form).size(); ++later) {
            group.growthFor.at(form).at(later) = growth;
        }
    }
    group.missed = backspacesMissed(sources.size());
    group.found = backspacesFound(sources.size());
    return true;
}

// What a pair of first bytes leads to: below markEntry, the group of a character of two
// bytes that is a source alone; from markEntry, the place of a mark of two bytes among the
// marks; above byCharacter, byCharacter + 1 + the index of the first source character
// that begins with them.
constexpr std::uint8_t markEntry = 0x40;
constexpr std::uint8_t byCharacter = 0x80;
static_assert(largestGroupCount < markEntry && markEntry + largestMarkCount <= byCharacter);

struct Utf8OnePassWalk {
    bool usable = true;
    std::size_t longestTarget = 1;
    // By the first two bytes of a character; 0: no source character begins with them.
    std::vector<std::uint8_t> byFirstTwoBytes = std::vector<std::uint8_t>(std::size_t{1} << 16U);
    std::vector<SourceCharacter> characters;
    // By mark and letter: 1 + the place of the group whose source they are.
    std::array<std::array<std::uint8_t, 128>, largestMarkCount> groupOfLetter{};
    std::size_t markCount = 0;
    std::array<Utf8OnePassGroup, largestGroupCount> groups{};
    std::size_t groupCount = 0;
    // What the targets of the groups so far hold and end in.
    std::string earlierTargets;
    std::array<bool, 128> earlierTargetEnds{};
};

SourceCharacter& characterOf(Utf8OnePassWalk& walk, std::string_view bytes) {
    for (SourceCharacter& character : walk.characters) {
        if (character.bytes == bytes) {
            return character;
        }
    }
    return walk.characters.emplace_back(SourceCharacter{bytes});
}

bool addPrecomposed(Utf8OnePassWalk& walk, std::string_view text) {
    if (!isOneMultiByteCharacter(text) || walk.earlierTargets.find(text) != std::string::npos) {
        return false;
    }
    SourceCharacter& character = characterOf(walk, text);
    if (character.groupPlusOne != 0 || character.markPlusOne != 0) {
        return false;
    }
    character.groupPlusOne = static_cast<std::uint8_t>(walk.groupCount + 1);
    return true;
}

bool addDecomposed(Utf8OnePassWalk& walk, std::string_view text) {
    if (text.empty()) {
        return true;
    }
    const auto letter = static_cast<unsigned char>(text.front());
    const std::string_view mark = text.substr(1);
    if (letter >= 0x80 || !isOneMultiByteCharacter(mark) || walk.earlierTargetEnds.at(letter) ||
        walk.earlierTargets.find(mark) != std::string::npos) {
        return false;
    }
    SourceCharacter& character = characterOf(walk, mark);
    if (character.groupPlusOne != 0) {
        return false;
    }
    if (character.markPlusOne == 0) {
        if (walk.markCount == largestMarkCount) {
            return false;
        }
        character.markPlusOne = static_cast<std::uint8_t>(++walk.markCount);
    }
    std::uint8_t& group = walk.groupOfLetter.at(character.markPlusOne - 1U).at(letter);
    if (group != 0) {
        return false;
    }
    group = static_cast<std::uint8_t>(walk.groupCount + 1);
    return true;
}

bool addGroup(Utf8OnePassWalk& walk, const std::vector<const WalkStep*>& sources, TargetKind kind) {
    const WalkStep& first = *sources.front();
    for (const WalkStep* step : sources) {
        if (step != &first && !step->repeatsSource) {
            return false;
        }
    }
    Utf8OnePassGroup& group = walk.groups.at(walk.groupCount);
    if (!addPrecomposed(walk, first.forms[precomposedForm].text) ||
        !addDecomposed(walk, first.forms[decomposedForm].text) ||
        !prepareGroup(group, sources, walk.groupCount, kind)) {
        return false;
    }
    ++walk.groupCount;
    walk.longestTarget = std::max(walk.longestTarget, group.target.size);
    const std::string_view target(group.target.bytes.data(), group.target.size);
    walk.earlierTargets += target;
    walk.earlierTargets += '\0';
    if (!target.empty() && static_cast<unsigned char>(target.back()) < 0x80) {
        walk.earlierTargetEnds.at(static_cast<unsigned char>(target.back())) = true;
    }
    return true;
}

// A character of two bytes, a source alone or a mark, is its own entry, found by one
// look-up; longer characters are chained by their first two bytes.
void indexCharacters(Utf8OnePassWalk& walk) {
    if (walk.characters.size() >= std::size_t{0xFF} - byCharacter) {
        walk.usable = false;
        return;
    }
    for (std::size_t index = 0; index < walk.characters.size(); ++index) {
        SourceCharacter& character = walk.characters[index];
        std::uint8_t& entry = walk.byFirstTwoBytes.at(firstTwoBytes(character.bytes));
        if (character.bytes.size() == 2 && character.groupPlusOne != 0) {
            entry = character.groupPlusOne;
        } else if (character.bytes.size() == 2) {
            entry = static_cast<std::uint8_t>(markEntry + character.markPlusOne - 1);
        } else {
            character.nextAlike = entry == 0 ? 0 : static_cast<std::uint8_t>(entry - byCharacter);
            entry = static_cast<std::uint8_t>(byCharacter + index + 1);
        }
    }
}

Utf8OnePassWalk prepareOnePassWalk(int groupLimit, TargetKind kind) {
    Utf8OnePassWalk walk;
    std::vector<const WalkStep*> sources;
    const std::vector<WalkStep>& steps = walkSteps(TextEncoding::utf8);
    for (std::size_t index = 0; index < steps.size() && steps[index].groupId <= groupLimit;
         ++index) {
        sources.push_back(&steps[index]);
        const bool groupEnds = index + 1 == steps.size() || steps[index + 1].startsGroup;
        if (groupEnds) {
            walk.usable = walk.usable && addGroup(walk, sources, kind);
            sources.clear();
        }
    }
    indexCharacters(walk);
    return walk;
}

[[gnu::noinline]] std::unique_ptr<const Utf8OnePassWalk> preparedOnePassWalk(int groupLimit,
                                                                             TargetKind kind) {
    return std::make_unique<const Utf8OnePassWalk>(prepareOnePassWalk(groupLimit, kind));
}

// Prepared when first asked for, out of the way of the walk over every line: each holds a
// table of 64 KiB.
const Utf8OnePassWalk& onePassWalkFor(int groupLimit, TargetKind kind) {
    static std::array<std::unique_ptr<const Utf8OnePassWalk>,
                      (largestGroupCount + 1) * targetKinds.size()>
        walks;
    const int limit = std::clamp(groupLimit, 0, replacementGroupCount);
    std::unique_ptr<const Utf8OnePassWalk>& walk =
        walks[static_cast<std::size_t>(limit) * targetKinds.size() + indexOf(kind)];
    if (!walk) {
        walk = preparedOnePassWalk(limit, kind);
    }
    return *walk;
}

// Where a pass over a line stands: the line as read, the rewritten line as far as it is
// built, and the characters begun so far. Kept apart, so that the pass holds it in
// registers while it writes the rewritten line.
struct Utf8Cursor {
    const unsigned char* in = nullptr;
    std::size_t size = 0;
    char* out = nullptr;
    std::size_t copied = 0;         // bytes of the line copied or replaced so far
    std::size_t continuations = 0;  // those of the characters begun so far
};

// The state of one pass over a line: where it stands, and for every group the positions
// of its hits, in the order of the line, each with its form in the top bit.
struct Utf8Pass {
    const Utf8OnePassWalk& walk;
    Utf8Cursor cursor{};
    std::uint32_t* positions = nullptr;  // group g's bucket from g * bucketSize on
    std::array<std::uint32_t, largestGroupCount> hitCount{};
    std::array<std::uint32_t, largestGroupCount + 1> growthUpTo{};  // added by groups <= g so far
};

// A hit: where it starts and ends in the line as read, of which group and form.
struct OnePassHit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t groupPlusOne = 0;  // 0: none
    std::size_t form = precomposedForm;
};

// Whether the bytes from index on are the character's, the first two being known to be.
bool standsAt(const SourceCharacter& character, const Utf8Cursor& cursor, std::size_t index) {
    const std::string_view bytes = character.bytes;
    if (index + bytes.size() > cursor.size) {
        return false;
    }
    for (std::size_t at = 2; at < bytes.size(); ++at) {
        if (static_cast<unsigned char>(bytes[at]) != cursor.in[index + at]) {
            return false;
        }
    }
    return true;
}

// The hit at a lead whose first two bytes begin a longer source character or a mark.
[[gnu::noinline]] OnePassHit hitByCharacter(const Utf8OnePassWalk& walk, const Utf8Cursor& cursor,
                                            std::size_t index, std::size_t entry) {
    for (std::size_t found = entry - byCharacter; found != 0;
         found = walk.characters[found - 1].nextAlike) {
        const SourceCharacter& character = walk.characters[found - 1];
        if (!standsAt(character, cursor, index)) {
            continue;
        }
        const std::size_t end = index + character.bytes.size();
        if (character.groupPlusOne != 0) {
            return {index, end, character.groupPlusOne, precomposedForm};
        }
        if (index == 0 || cursor.in[index - 1] >= 0x80) {
            return {};
        }
        const std::size_t letter = cursor.in[index - 1];
        return {index - 1, end, walk.groupOfLetter[character.markPlusOne - 1U][letter],
                decomposedForm};
    }
    return {};
}

// Lanes: how many groups' growth to keep up to date, a fixed number so that it is a few
// vector additions.
template <std::size_t Lanes>
[[gnu::always_inline]] inline void takeHit(Utf8Pass& pass, Utf8Cursor& cursor, std::size_t group,
                                           std::size_t form, std::size_t start, std::size_t end,
                                           std::size_t continuationsBefore) {
    const Utf8OnePassGroup& found = pass.walk.groups[group];
    copyStretch(cursor, start);

    cursor.out = placePadded(cursor.out, found.target);
    cursor.copied = end;
    // Its position in the line as its group sees it: earlier hits of later groups have not
    // been made yet.
    pass.positions[group * bucketSize + pass.hitCount[group]++] =
        static_cast<std::uint32_t>(start - continuationsBefore + pass.growthUpTo[group] + 1) |
        static_cast<std::uint32_t>(form << formBit);
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        pass.growthUpTo[lane] += found.growthFor[form][lane];
    }
}

// The characters before a lead are counted as the bytes before it less the continuation
// bytes that the leads before it have, which in well-formed UTF-8 are exactly the
// continuation bytes before it. A lead is never the last byte of the line: it begins no
// character there, and the pass does not take it. A hit goes to take with its group, its
// form, where it starts and ends and the continuation bytes before it.
template <typename Take>
[[gnu::always_inline]] inline void takeLead(const Utf8OnePassWalk& walk, Utf8Cursor& cursor,
                                            std::size_t index, Take& take) {
    const std::size_t firstTwo = firstTwoBytes(cursor.in + index);
    const std::size_t continuationsBefore = cursor.continuations;
    cursor.continuations += continuationsAfterLead[firstTwo >> 8U];
    const std::size_t entry = walk.byFirstTwoBytes[firstTwo];
    if (entry == 0) {
        return;
    }
    if (entry < markEntry) {
        take(cursor, entry - 1, precomposedForm, index, index + 2, continuationsBefore);
        return;
    }
    if (entry < byCharacter) {
        const unsigned char letter = index == 0 ? 0x80 : cursor.in[index - 1];
        const std::size_t groupPlusOne =
            letter < 0x80 ? walk.groupOfLetter[entry - markEntry][letter] : 0;
        if (groupPlusOne != 0) {
            take(cursor, groupPlusOne - 1, decomposedForm, index - 1, index + 2,
                 continuationsBefore);
        }
        return;
    }
    const OnePassHit hit = hitByCharacter(walk, cursor, index, entry);
    if (hit.groupPlusOne != 0) {
        take(cursor, hit.groupPlusOne - 1, hit.form, hit.start, hit.end, continuationsBefore);
    }
}

// Fewer than eight bytes as the start of a word, the rest zero.
std::uint64_t shortWordAt(const unsigned char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t index = count; index-- > 0;) {
        word = (word << 8U) | bytes[index];
    }
    return word;
}

// Takes the leads among the fresh bytes of word, which starts at start: the bytes of 0x80
// or more whose next bit is set too.
template <typename Take>
[[gnu::always_inline]] inline void takeWord(const Utf8OnePassWalk& walk, Utf8Cursor& cursor,
                                            std::size_t start, std::uint64_t word,
                                            std::uint64_t fresh, Take& take) {
    const std::uint64_t leads = word & (word << 1U) & highBitOfEveryByte & fresh;
    for (std::uint64_t rest = leads; rest != 0; rest &= rest - 1) {
        takeLead(walk, cursor, start + static_cast<unsigned>(std::countr_zero(rest)) / 8, take);
    }
}

// Hands every hit of the line to take, in the order of the line, and counts the line's
// continuation bytes in cursor. Every word but the last goes whole; the last is the end of
// the last eight bytes (or the line, when it is shorter), without those already taken and
// without the line's last byte.
template <typename Take>
[[gnu::always_inline]] inline void forEachHit(const Utf8OnePassWalk& walk, Utf8Cursor& cursor,
                                              Take&& take) {
    const std::size_t size = cursor.size;
    std::size_t index = 0;
    for (; index + 8 < size; index += 8) {
        takeWord(walk, cursor, index, wordAt(cursor.in + index), ~std::uint64_t{0}, take);
    }
    if (size > 1) {
        const std::size_t start = size < 8 ? 0 : size - 8;
        const std::uint64_t word =
            size < 8 ? shortWordAt(cursor.in, size) : wordAt(cursor.in + start);
        const std::uint64_t taken = ~(~std::uint64_t{0} << (8 * (index - start)));
        const std::uint64_t last = std::uint64_t{0xFF} << (8 * (size - 1 - start));
        takeWord(walk, cursor, start, word, ~(taken | last), take);
    }
}

template <std::size_t Lanes>
void passOverLine(Utf8Pass& pass) {
    Utf8Cursor cursor = pass.cursor;
    forEachHit(pass.walk, cursor,
               [&pass](Utf8Cursor& at, std::size_t group, std::size_t form, std::size_t start,
                       std::size_t end, std::size_t continuationsBefore) {
                   takeHit<Lanes>(pass, at, group, form, start, end, continuationsBefore);
               });
    pass.cursor = cursor;
}

// Out of line, so that the pass gets the registers to itself.
[[gnu::noinline]] std::string_view walkLine(Console& console, std::string_view line,
                                            WalkScratch& scratch, const Utf8OnePassWalk& walk,
                                            const LineReporter& lineReporter) {
    const std::size_t size = line.size();
    prepareOnePassScratch(scratch, size, walk.longestTarget);
    Utf8Pass pass{walk};
    pass.cursor.in = reinterpret_cast<const unsigned char*>(line.data());
    pass.cursor.size = size;
    pass.cursor.out = scratch.line.data();
    pass.positions = scratch.positions.get();
    if (walk.groupCount <= umlautLanes) {
        passOverLine<umlautLanes>(pass);
    } else {
        passOverLine<largestGroupCount + 1>(pass);
    }
    std::string_view rewritten = line;
    const Utf8Cursor& cursor = pass.cursor;
    if (cursor.copied != 0) {
        std::memcpy(cursor.out, cursor.in + cursor.copied, size - cursor.copied);
        const char* const end = cursor.out + (size - cursor.copied);
        rewritten = {scratch.line.data(), static_cast<std::size_t>(end - scratch.line.data())};
    }
    reportLine(lineReporter, size - cursor.continuations);
    constexpr std::uint32_t positionBits = (std::uint32_t{1} << formBit) - 1;
    reportInOnePass(
        console, pass, [](char* at, const Utf8OnePassGroup& group, std::uint32_t position) {
            return placeHit(at, position & positionBits, group.reportEnd[position >> formBit]);
        });
    return rewritten;
}

// ---- Lines longer than a bucket --------------------------------------------------------

// What a line's hits make of it: how many each group has, and how long the rewritten line
// and the line as read are.
struct LineHits {
    std::array<std::size_t, largestGroupCount> byGroup{};
    std::size_t rewrittenSize = 0;
    std::size_t characters = 0;
};

LineHits countHits(const Utf8OnePassWalk& walk, std::string_view line) {
    LineHits hits;
    hits.rewrittenSize = line.size();
    Utf8Cursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size()};
    forEachHit(walk, cursor,
               [&](Utf8Cursor& /*at*/, std::size_t group, std::size_t /*form*/, std::size_t start,
                   std::size_t end, std::size_t /*continuationsBefore*/) {
                   ++hits.byGroup[group];
                   hits.rewrittenSize += walk.groups[group].target.size - (end - start);
               });
    hits.characters = line.size() - cursor.continuations;
    return hits;
}

// Builds the rewritten line of the line at cursor, from cursor.out on, which has room for
// it and for the padding of a piece and of a stretch behind it, and returns its end.
char* buildRewritten(const Utf8OnePassWalk& walk, Utf8Cursor cursor) {
    forEachHit(walk, cursor,
               [&walk](Utf8Cursor& at, std::size_t group, std::size_t /*form*/, std::size_t start,
                       std::size_t end, std::size_t /*continuationsBefore*/) {
                   copyStretch(at, start);
                   at.out = placePadded(at.out, walk.groups[group].target);
                   at.copied = end;
               });
    std::memcpy(cursor.out, cursor.in + cursor.copied, cursor.size - cursor.copied);
    return cursor.out + (cursor.size - cursor.copied);
}

// Reports the hits of one group in the order of the line, each at its character index plus
// what the hits before it of this group and of the earlier ones have added, then its
// backspaces.
void reportGroup(Console& console, const Utf8OnePassWalk& walk, std::size_t group,
                 std::string_view line, bool found) {
    const Utf8OnePassGroup& current = walk.groups[group];
    // Sign-extended, so that a negative growth adds up in the width of a position.
    std::size_t growth = 0;
    char* at = roomFor(console);
    char* const end = blockEnd(console);
    Utf8Cursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size()};
    forEachHit(walk, cursor,
               [&](Utf8Cursor& /*at*/, std::size_t hitGroup, std::size_t form, std::size_t start,
                   std::size_t /*end*/, std::size_t continuationsBefore) {
                   if (hitGroup == group) {
                       at = placeHit(at, start - continuationsBefore + growth + 1,
                                     current.reportEnd[form]);
                       if (at >= end) {
                           commit(console, at);
                           at = roomFor(console);
                       }
                   }
                   growth += static_cast<std::size_t>(
                       static_cast<std::int32_t>(walk.groups[hitGroup].growthFor[form][group]));
               });
    commit(console, placePadded(at, found ? current.found : current.missed));
}

// A pass that counts the hits, one that builds the rewritten line in room sized for it
// exactly, and one per group that reports the group's hits: nothing is held but the line
// as read and its rewritten form.
std::string_view walkLongLine(Console& console, std::string_view line, WalkScratch& scratch,
                              const Utf8OnePassWalk& walk, const LineReporter& lineReporter) {
    const LineHits hits = countHits(walk, line);
    std::string_view rewritten = line;
    if (std::ranges::any_of(hits.byGroup, [](std::size_t count) { return count != 0; })) {
        char* const out =
            roomForRewritten(scratch, hits.rewrittenSize + Piece::capacity + registerCopySize);
        const Utf8Cursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                                out};
        rewritten = {out, static_cast<std::size_t>(buildRewritten(walk, cursor) - out)};
    }
    reportLine(lineReporter, hits.characters);
    for (std::size_t group = 0; group < walk.groupCount; ++group) {
        reportGroup(console, walk, group, line, hits.byGroup[group] != 0);
    }
    return rewritten;
}

}  // namespace

bool walksUtf8InOnePass(int groupLimit, TargetKind kind) {
    return onePassWalkFor(groupLimit, kind).usable;
}

std::string_view walkUtf8InOnePass(Console& console, std::string_view line, WalkScratch& scratch,
                                   int groupLimit, TargetKind kind,
                                   const LineReporter& lineReporter) {
    const Utf8OnePassWalk& walk = onePassWalkFor(groupLimit, kind);
    if (!walk.usable) {
        reportLine(lineReporter, countCharacters(line));
        return walkStepByStep(console, line, scratch, groupLimit, kind, TextEncoding::utf8);
    }
    if (line.size() <= bucketLineLimit) [[likely]] {
        return walkLine(console, line, scratch, walk, lineReporter);
    }
    return walkLongLine(console, line, scratch, walk, lineReporter);
}

}  // namespace ryk
