// The engine of the replacement walk, one for every encoding; private to src/convert/.
//
// 1. It writes what the walk step by step writes (replacement_walk.h), which searches each
//    source of each group in turn in the line as the groups before rewrote it, from one look
//    at the line as read. It takes a table where that gives the same bytes: every group's
//    sources are one source entry (or that entry repeated), no target of an earlier group
//    holds a later source, and the encoding's policy finds each source's forms in the line as
//    read. Each group then finds exactly the occurrences of its forms there, in order.
// 2. A hit's position in the line as its group sees it is its character index plus what the
//    earlier hits of its own group and of the earlier groups have added. The growth lanes
//    keep that for every group at once: a hit grows the line for its own group and the later
//    ones, not for the earlier ones, which ran before it. One pass finds every position.
//    "Größe" under the limit 7 with plain targets: ö (group 4) stands at character 2, ß
//    (group 7) at character 3, and every lane starts at 1, as positions count from 1. ö is
//    at 2 + 1 = 3; "oe" grows the line by one for groups 4 to 7, whose lanes become 2. ß is
//    at 3 + 2 = 5, where group 7 finds it in "Groeße". The line becomes "Groesze".
// 3. Most lines of a text hold no source at all: a word list, a letter, a manual page. The
//    policy tells such a line from one look at its bytes, a block at a time (block_scans.h),
//    and the engine passes it on as it is, with a report of one copy: the backspaces of all
//    its groups, which find nothing.
// 4. A line of at most onePassLineLimit bytes is walked in one pass over a copy with room
//    behind it. The pass builds the rewritten line and writes each hit's report as it finds
//    it into its group's part of the scratch (a group lists its hits in the order of the
//    line), and keeps a bit for every group that found something. The line's report is one
//    copy of each such part, with the backspaces of the groups between as one run, each run
//    one addition. The pieces of a hit's report ("\n- an Position " and " [source -> target],
//    ") and every target are formatted once per walk and placed as whole register copies;
//    only the position is formatted per hit, below 1000 from a table of digits (placeCount).
// 5. A longer line, whose hit reports would take too much room, is walked in passes over the
//    line as read: one counts the hits and sizes the rewritten line, one builds it, and the
//    report takes one pass per group that has hits. Nothing is held but the line and its
//    rewritten form.
// 6. The passes and the reports of lines with hits are out of line, so that the common case
//    is handed on without setting up their frames; the converter's loop over a text's lines
//    is made for the engine of the text's encoding (line_walkers.h), which inlines it there.
// 7. What differs between encodings is a policy (EncodingPolicy below). The engine is
//    prepared once for every group limit and kind of target, when first asked for.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/console.h"
#include "console/output_block.h"
#include "convert/conversion_options.h"
#include "convert/line_walk.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"

namespace ryk {

// The bytes one vector register moves: a copy of a fixed multiple of this size is a few
// moves, whatever part of it is used.
inline constexpr std::size_t registerCopySize = 16;

// The end of a hit's report: " [source -> target], ".
inline constexpr std::string_view reportEndOpening = " [";
inline constexpr std::string_view reportEndArrow = " -> ";
inline constexpr std::string_view reportEndClosing = "], ";

// A piece of the report, padded so that a hit costs a few block copies instead of a copy
// per piece: two register copies, which hold the report end of every group the engine
// takes (the longest, that of the superscript two of a UTF-8 text with its two bytes and
// the target "<sup>2</sup>", has 23 bytes). The engine does not take a group whose report
// end would be longer.
using Piece = PaddedText<2 * registerCopySize>;

// The parts one after the other; together they must not exceed Piece::capacity.
Piece pieceOf(std::initializer_list<std::string_view> parts);

// The opening of a hit's report, in one register: copied from memory as one move rather than
// built from immediate values, which would hold two registers through the report's loop.
inline constexpr PaddedText<registerCopySize> hitOpening = [] {
    constexpr std::string_view text = "\n- an Position ";
    PaddedText<registerCopySize> opening;
    text.copy(opening.bytes.data(), text.size());
    opening.size = text.size();
    return opening;
}();

// Places "\n- an Position <position> [source -> target], " and returns its end.
[[gnu::always_inline]] inline char* placeHit(char* at, std::size_t position,
                                             const Piece& reportEnd) {
    at = placePadded(at, hitOpening);
    at = placeCount(at, position);
    return placePadded(at, reportEnd);
}

// Each source entry of a group writes one backspace into the report when the group finds
// nothing and two when it finds something. The backspaces of the groups between two groups
// that find something, and of a line without a hit, are one run, placed from a row of
// backspaces longer than any run: two for every entry of a table.
inline constexpr std::size_t backspaceRowSize = 2 * std::tuple_size_v<ReplacementTableArray>;
inline constexpr std::array<char, backspaceRowSize> backspaceRow = [] {
    std::array<char, backspaceRowSize> row{};
    row.fill('\b');
    return row;
}();
static_assert(backspaceRowSize <= outputRoomLimit, "a run of backspaces must fit roomFor");

// A run as long as that of a line without a hit under the limit 7, and more, is one copy.
inline constexpr std::size_t shortBackspaceRun = 2 * registerCopySize;

// A run of backspaces and a hit's report are placed from one roomFor: the run, the opening,
// the position and a whole piece.
static_assert(backspaceRowSize + registerCopySize + numberRoom + Piece::capacity <= outputRoomLimit,
              "a run of backspaces and a hit's report must fit the room of roomFor");

// Places count backspaces, at most a row of them, and returns their end.
[[gnu::always_inline]] inline char* placeBackspaces(char* at, std::size_t count) {
    assert(count <= backspaceRowSize);
    std::memcpy(at, backspaceRow.data(), shortBackspaceRun);
    if (count > shortBackspaceRun) [[unlikely]] {
        std::memcpy(at, backspaceRow.data(), backspaceRowSize);
    }
    return at + count;
}

// The most room a target takes in a rewritten line: a text of a table, twice as long in
// UTF-16, in whole register copies.
inline constexpr std::size_t largestTargetRoom =
    (2 * replacementTextCapacity + registerCopySize - 1) / registerCopySize * registerCopySize;

// The longest line walked in one pass; a longer line is walked in passes over the line as
// read, without the hit reports of its groups.
inline constexpr std::size_t onePassLineLimit = std::size_t{1} << 16;

// The most digits of a position in a line walked in one pass, where every byte may have
// become the longest target.
inline constexpr std::size_t positionDigits = [] {
    std::size_t digits = 1;
    for (std::size_t rest = onePassLineLimit * largestTargetRoom + 1; rest >= 10; rest /= 10) {
        ++digits;
    }
    return digits;
}();

inline constexpr auto largestGroupCount = static_cast<std::size_t>(largestTableGroupCount);

// The umlauts and the sharp s are seven groups: eight lanes are one or two vector additions.
inline constexpr std::size_t umlautLanes = 8;
inline constexpr std::size_t allLanes = largestGroupCount + 1;

// A source entry's forms, as its table holds them: its text and, in UTF-8, the same letter
// decomposed; an empty form is none.
inline constexpr std::size_t largestFormCount = 2;
using SourceForms = std::array<std::string_view, largestFormCount>;
inline constexpr std::size_t precomposedForm = 0;
inline constexpr std::size_t decomposedForm = 1;

// What a policy's index holds for the first bytes of a character: of a character of UTF-8
// by its first two bytes, of a code unit of UTF-16 by the unit.
enum class LeadKind : std::uint8_t {
    none,
    source,  // a character whose first bytes are all of it, a group's source: place is the group's
    mark,    // such a character, a mark of decomposed letters: place is the mark's
    character,  // a longer character, or one of them: place is that of the first of them
};

struct LeadEntry {
    LeadKind kind = LeadKind::none;
    std::uint8_t place = 0;
};

// A place among the groups, the marks or the characters of a walk, or none, in a byte.
struct MaybePlace {
    std::uint8_t placeAfterNone = 0;  // 0: none

    [[nodiscard]] constexpr bool isNone() const { return placeAfterNone == 0; }
    [[nodiscard]] constexpr std::size_t place() const { return placeAfterNone - 1U; }
    static constexpr MaybePlace of(std::size_t place) {
        return {static_cast<std::uint8_t>(place + 1)};
    }
};

// Where a pass over a line stands: the line as read, the rewritten line as far as it is
// built, and what the policy counts on the way to count characters.
struct LineCursor {
    const unsigned char* in = nullptr;
    std::size_t size = 0;
    std::size_t readable = 0;  // bytes that may be read from in: size, or more behind a copy
    char* out = nullptr;
    std::size_t copied = 0;      // bytes of the line copied or replaced so far
    std::size_t notCounted = 0;  // bytes passed so far that the report does not count
};

// A hit in the line as read: where it starts and ends, of which group (its place among the
// walk's groups) and form, and how many characters stand before it.
struct LineHit {
    std::size_t group = 0;
    std::size_t form = 0;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t charactersBefore = 0;
};

// What a policy hands every hit to, to state its requirements.
struct HitTaker {
    void operator()(LineCursor& /*cursor*/, const LineHit& /*hit*/) const {}
};

// What the engine needs of an encoding.
template <typename Policy>
concept EncodingPolicy = requires(typename Policy::Index& index,
                                  const typename Policy::Index& found, const SourceForms& forms,
                                  std::size_t place,
                                  std::span<const std::string_view> earlierTargets,
                                  LineCursor& cursor, const LineCursor& passed, HitTaker take) {
    // The encoding whose texts it walks, and its tables.
    requires std::same_as<decltype(Policy::encoding), const TextEncoding>;
    { Policy::tableOf(TableChoice{}) } -> std::same_as<const ReplacementTableArray&>;
    // The table at whose places the report finds what it shows of the entries, and the
    // length the report gives a text of that table: in the encoding's own, but UTF-8 for
    // UTF-16, bytes in Windows-1252 and characters otherwise.
    { Policy::reportTableOf(TableChoice{}) } -> std::same_as<const ReplacementTableArray&>;
    { Policy::reportedLength(std::string_view{}) } -> std::same_as<std::size_t>;
    // How many forms a source has: one, or two for a letter precomposed and decomposed.
    requires Policy::formCount >= 1 && Policy::formCount <= largestFormCount;
    // The room a target takes in the rewritten line: its longest, in whole register copies.
    requires Policy::targetRoom % registerCopySize == 0;
    // Index finds the sources' forms in a line and is built group by group: takeGroup adds
    // the forms of the group at place, given the targets of the earlier groups, or tells
    // that the engine cannot take the group.
    { Policy::takeGroup(index, forms, place, earlierTargets) } -> std::same_as<bool>;
    // Ends the building: false when the engine cannot take the table.
    { Policy::finishIndex(index) } -> std::same_as<bool>;
    // Hands every hit of the line at cursor (its in, size and readable set) to take, in the
    // order of the line, and counts on the way what charactersOf needs.
    { Policy::forEachHit(found, cursor, take) } -> std::same_as<void>;
    // The characters of the line that a pass of forEachHit has passed, as the report counts
    // them.
    { Policy::charactersOf(passed) } -> std::same_as<std::size_t>;
    // From a look at the line's bytes a block at a time: true only when the line surely
    // holds no source and each of its bytes is a character.
    { Policy::holdsNoSource(found, std::string_view{}) } -> std::same_as<bool>;
};

// ---- Preparation --------------------------------------------------------------------

// Whether a target of an earlier group holds text: the step-by-step walk would find a
// source in it that the engine, looking at the line as read, cannot.
inline bool anyHolds(std::span<const std::string_view> targets, std::string_view text) {
    return std::ranges::any_of(targets, [text](std::string_view target) {
        return target.find(text) != std::string_view::npos;
    });
}

// Whether a target of an earlier group ends in the letter, which would make a decomposed
// letter of a mark behind it.
inline bool anyEndsIn(std::span<const std::string_view> targets, std::string_view letter) {
    return std::ranges::any_of(
        targets, [letter](std::string_view target) { return target.ends_with(letter); });
}

template <typename Policy>
struct EngineGroup {
    static constexpr std::size_t formCount = Policy::formCount;
    PaddedText<Policy::targetRoom> target;
    std::array<Piece, formCount> reportEnd;  // " [form -> target], ", by form
    // What a hit of each form adds to the growth that each group sees: its growth for
    // itself and every later group, nothing for the earlier ones. Unsigned, so that a
    // target shorter than its source grows the line by a negative amount that the
    // additions still get right.
    std::array<std::array<std::uint32_t, allLanes>, formCount> growthFor{};
};

template <typename Policy>
struct PreparedWalk {
    static_assert(EncodingPolicy<Policy>);
    bool usable = true;
    std::size_t longestTarget = 1;
    // The most room a hit's report takes among the hit reports of its group: the opening,
    // the most digits and the longest end.
    std::size_t hitReportRoom = 0;
    typename Policy::Index index{};
    std::array<EngineGroup<Policy>, largestGroupCount> groups{};
    std::size_t groupCount = 0;
    // The source entries of the groups before each group, and of all of them at
    // groupCount: the backspaces of the groups that find nothing, counted at once, and
    // those of each group.
    std::array<std::uint32_t, allLanes> sourcesBefore{};
    // The run of backspaces between a group p that found something and the next one g that
    // does is p's entries twice and the entries between them once: sourcesBefore[g] plus
    // runAfterHits[p], which is sourcesBefore[p + 1] - 2 * sourcesBefore[p] (modulo 2^32), so
    // that each run is one addition.
    std::array<std::uint32_t, allLanes> runAfterHits{};
};

// The group of the table whose plain entry is at plainEntry as the place-th group of walk;
// false when the engine cannot take it.
template <EncodingPolicy Policy>
bool addGroup(PreparedWalk<Policy>& walk, std::size_t plainEntry, TargetKind kind,
              TableChoice choice, std::vector<std::string_view>& earlierTargets) {
    const ReplacementTableArray& table = Policy::tableOf(choice);
    const std::string_view target = table.at(plainEntry + indexOf(kind)).text;
    const ReplacementEntry& source = table.at(plainEntry + targetKinds.size());
    std::size_t sources = 0;
    for (std::size_t at = plainEntry + targetKinds.size(); table.at(at).groupId == source.groupId;
         ++at, ++sources) {
        if (table.at(at).text != source.text || table.at(at).decomposed != source.decomposed) {
            return false;  // the sources of the group would see each other's targets
        }
    }
    const SourceForms forms{source.text, source.decomposed};
    const std::size_t place = walk.groupCount;
    if (target.size() > Policy::targetRoom ||
        !Policy::takeGroup(walk.index, forms, place, earlierTargets)) {
        return false;
    }
    const ReplacementTableArray& shown = Policy::reportTableOf(choice);
    const std::string_view shownTarget = shown.at(plainEntry + indexOf(kind)).text;
    const ReplacementEntry& shownSource = shown.at(plainEntry + targetKinds.size());
    const SourceForms shownForms{shownSource.text, shownSource.decomposed};
    for (const std::string_view form : shownForms) {
        if (reportEndOpening.size() + form.size() + reportEndArrow.size() + shownTarget.size() +
                reportEndClosing.size() >
            Piece::capacity) {
            return false;
        }
    }
    EngineGroup<Policy>& group = walk.groups.at(place);
    target.copy(group.target.bytes.data(), target.size());
    group.target.size = target.size();
    for (std::size_t form = 0; form < Policy::formCount; ++form) {
        group.reportEnd.at(form) = pieceOf(
            {reportEndOpening, shownForms.at(form), reportEndArrow, shownTarget, reportEndClosing});
        walk.hitReportRoom = std::max(
            walk.hitReportRoom, hitOpening.size + positionDigits + group.reportEnd.at(form).size);
        const auto growth = static_cast<std::uint32_t>(Policy::reportedLength(shownTarget) -
                                                       Policy::reportedLength(shownForms.at(form)));
        std::fill(group.growthFor.at(form).begin() + static_cast<std::ptrdiff_t>(place),
                  group.growthFor.at(form).end(), growth);
    }
    walk.longestTarget = std::max(walk.longestTarget, target.size());
    earlierTargets.push_back(target);
    ++walk.groupCount;
    walk.sourcesBefore.at(walk.groupCount) =
        walk.sourcesBefore.at(place) + static_cast<std::uint32_t>(sources);
    walk.runAfterHits.at(place) =
        walk.sourcesBefore.at(place + 1) - 2 * walk.sourcesBefore.at(place);
    return true;
}

template <EncodingPolicy Policy>
PreparedWalk<Policy> prepareWalk(int groupLimit, TargetKind kind, TableChoice choice) {
    PreparedWalk<Policy> walk;
    std::vector<std::string_view> earlierTargets;
    const ReplacementTableArray& table = Policy::tableOf(choice);
    const int limit = groupLimitIn(table, groupLimit);
    for (std::size_t entry = 0; table.at(entry).groupId != 0 && table.at(entry).groupId <= limit;
         ++entry) {
        if (entry == 0 || table.at(entry).groupId != table.at(entry - 1).groupId) {
            walk.usable = walk.usable && addGroup(walk, entry, kind, choice, earlierTargets);
        }
    }
    walk.usable = walk.usable && Policy::finishIndex(walk.index);
    return walk;
}

// The tables a walk may take: the sharp s spelled two ways, with or without the capital one.
inline constexpr std::size_t tableChoiceCount = 4;

constexpr std::size_t indexOf(TableChoice choice) {
    return 2 * static_cast<std::size_t>(choice.sharpS) + (choice.capitalSharpS ? 1 : 0);
}

// Prepared when first asked for, by group limit, kind of target and table: the index of a
// walk may be large. The array is constant-initialized, so that looking a walk up costs no
// test of whether the array is made.
template <EncodingPolicy Policy>
[[gnu::always_inline]] inline const PreparedWalk<Policy>& preparedWalk(int groupLimit,
                                                                       TargetKind kind,
                                                                       TableChoice choice) {
    constexpr std::size_t limits = replacementGroupCount + 1;
    static std::array<std::unique_ptr<const PreparedWalk<Policy>>,
                      limits * targetKinds.size() * tableChoiceCount>
        walks{};
    const int limit = std::clamp(groupLimit, 0, replacementGroupCount);
    auto& walk = walks[(static_cast<std::size_t>(limit) * targetKinds.size() + indexOf(kind)) *
                           tableChoiceCount +
                       indexOf(choice)];
    if (!walk) [[unlikely]] {
        walk =
            std::make_unique<const PreparedWalk<Policy>>(prepareWalk<Policy>(limit, kind, choice));
    }
    return *walk;
}

// ---- Lines walked in one pass ------------------------------------------------------

// Copies the bytes from where the last hit ended to index, or to the end of the line. A
// short stretch goes as one register copy: the line walked in one pass and the rewritten
// line have room behind them.
[[gnu::always_inline]] inline void copyStretch(LineCursor& cursor, std::size_t index) {
    assert(cursor.copied <= index && index <= cursor.size);
    assert(cursor.copied + registerCopySize <= cursor.readable);
    const std::size_t count = index - cursor.copied;
    if (count <= registerCopySize) [[likely]] {
        std::memcpy(cursor.out, cursor.in + cursor.copied, registerCopySize);
    } else {
        copyText(cursor.out, reinterpret_cast<const char*>(cursor.in) + cursor.copied, count);
    }
    cursor.out += count;
}

// The reports of every group's hits as a pass writes them: group g's up to ends[g], from
// g * groupReportRoom on in the scratch's hit reports; and a bit for every group that
// found something.
template <std::size_t Lanes>
struct HitReports {
    std::array<char*, std::min(Lanes, largestGroupCount)> ends{};
    std::uint32_t groupsHit = 0;
};

// For every group, one more than the growth that the hits so far have added as it sees it:
// the position of its next hit less its character index. Lanes: how many groups' growth to
// keep up to date, a fixed number so that it is a few vector additions.
template <std::size_t Lanes>
using GrowthLanes = std::array<std::uint32_t, Lanes>;

template <typename Policy, std::size_t Lanes>
[[gnu::always_inline]] inline void keepHit(HitReports<Lanes>& reports, GrowthLanes<Lanes>& growth,
                                           LineCursor& cursor, const EngineGroup<Policy>& group,
                                           const LineHit& hit) {
    copyStretch(cursor, hit.start);
    cursor.out = placePadded(cursor.out, group.target);
    cursor.copied = hit.end;
    // Its position in the line as its group sees it: earlier hits of later groups have not
    // been made yet.
    reports.groupsHit |= std::uint32_t{1} << hit.group;
    char*& end = reports.ends[hit.group];
    const auto position = static_cast<std::uint32_t>(hit.charactersBefore + growth[hit.group]);
    end = placeHit(end, position, group.reportEnd[hit.form]);
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
        growth[lane] += group.growthFor[hit.form][lane];
    }
}

// What a pass hands every hit to: a type of its own rather than a lambda, so that the call
// is inlined into the policy's loop whatever else the compiler inlines there.
template <EncodingPolicy Policy, std::size_t Lanes>
struct HitKeeper {
    const PreparedWalk<Policy>& walk;
    HitReports<Lanes>& reports;
    GrowthLanes<Lanes>& growth;

    [[gnu::always_inline]] void operator()(LineCursor& at, const LineHit& hit) const {
        keepHit(reports, growth, at, walk.groups[hit.group], hit);
    }
};

// The cursor, the growth lanes and the ends of the hit reports are the pass's own, so that
// no store through the rewritten line or a report can change them.
template <EncodingPolicy Policy, std::size_t Lanes>
[[gnu::always_inline]] inline void passOverLine(const PreparedWalk<Policy>& walk,
                                                LineCursor& passed, WalkScratch& scratch) {
    LineCursor cursor = passed;
    HitReports<Lanes> reports;
    for (std::size_t group = 0; group < reports.ends.size(); ++group) {
        reports.ends[group] = scratch.hitReports.get() + group * scratch.groupReportRoom;
    }
    GrowthLanes<Lanes> growth;
    growth.fill(1);
    Policy::forEachHit(walk.index, cursor, HitKeeper<Policy, Lanes>{walk, reports, growth});
    scratch.groupsHit = reports.groupsHit;
    std::copy(reports.ends.begin(), reports.ends.end(), scratch.hitReportEnds.begin());
    passed = cursor;
}

// Room for a line of lineSize bytes in which every byte may become the longest target,
// with the padding of the last target and of the last stretch behind it.
inline char* roomForHits(WalkScratch& scratch, std::size_t lineSize, std::size_t longestTarget) {
    const std::size_t room = lineSize * longestTarget + largestTargetRoom + registerCopySize;
    if (scratch.line.size() < room) {
        scratch.line.resize(room);
    }
    return scratch.line.data();
}

// Room for the hit reports of groups groups of a line of lineSize bytes, in which every
// byte may begin a hit whose report takes hitReportRoom: allocated as the lines grow, never
// zero-filled, so that the system backs a page with memory only when a report is written
// there.
void allocateHitReports(WalkScratch& scratch, std::size_t size);

[[gnu::always_inline]] inline void roomForHitReports(WalkScratch& scratch, std::size_t groups,
                                                     std::size_t lineSize,
                                                     std::size_t hitReportRoom) {
    // Behind the last report of a group, the padding of its end.
    scratch.groupReportRoom = lineSize * hitReportRoom + Piece::capacity;
    const std::size_t size = groups * scratch.groupReportRoom;
    if (scratch.hitReportsSize < size) [[unlikely]] {
        allocateHitReports(scratch, size);
    }
}

// A line walked in one pass is walked from a copy with a register's room behind it, which
// a stretch, the line's end and the look at the marks of its last block may read whole.
[[gnu::always_inline]] inline const unsigned char* copyWithRoomBehind(WalkScratch& scratch,
                                                                      std::string_view line) {
    if (scratch.lineCopy.size() < line.size() + registerCopySize) [[unlikely]] {
        scratch.lineCopy.resize(line.size() + registerCopySize);
    }
    copyText(scratch.lineCopy.data(), line.data(), line.size());
    return reinterpret_cast<const unsigned char*>(scratch.lineCopy.data());
}

// Out of line, so that the pass gets the registers to itself: inlined beside the choice of
// the walk, it keeps more of its state on the stack.
template <EncodingPolicy Policy>
[[gnu::noinline]] WalkedLine walkShortLine(const PreparedWalk<Policy>& walk, std::string_view line,
                                           WalkScratch& scratch) {
    LineCursor cursor{copyWithRoomBehind(scratch, line), line.size(),
                      line.size() + registerCopySize,
                      roomForHits(scratch, line.size(), walk.longestTarget)};
    if (walk.groupCount <= umlautLanes) {
        roomForHitReports(scratch, umlautLanes, line.size(), walk.hitReportRoom);
        passOverLine<Policy, umlautLanes>(walk, cursor, scratch);
    } else {
        roomForHitReports(scratch, largestGroupCount, line.size(), walk.hitReportRoom);
        passOverLine<Policy, allLanes>(walk, cursor, scratch);
    }
    const std::size_t characters = Policy::charactersOf(cursor);
    if (cursor.copied == 0) {
        return {line, characters};
    }
    copyStretch(cursor, line.size());
    return {{scratch.line.data(), static_cast<std::size_t>(cursor.out - scratch.line.data())},
            characters};
}

// The hit reports of the groups that found something, each group's after the backspaces of
// the groups before it, then the backspaces of the rest. The write position stays in a
// register; the console learns it when a block is full. Out of line, as the pass is.
template <EncodingPolicy Policy>
[[gnu::noinline]] void reportHitsOfOnePass(Console& console, const PreparedWalk<Policy>& walk,
                                           const WalkScratch& scratch) {
    char* at = roomFor(console);
    char* const end = blockEnd(console);
    // Taken once: a store through at could change them, as far as the compiler knows.
    const char* const reports = scratch.hitReports.get();
    const std::size_t groupReportRoom = scratch.groupReportRoom;
    const char* const* const reportEnds = scratch.hitReportEnds.data();
    const std::uint32_t* const sourcesBefore = walk.sourcesBefore.data();
    const std::uint32_t* const runAfterHits = walk.runAfterHits.data();
    std::uint32_t runAfterLastHits = 0;
    for (std::uint32_t rest = scratch.groupsHit; rest != 0; rest &= rest - 1) {
        const auto group = static_cast<std::size_t>(std::countr_zero(rest));
        at = placeBackspaces(at, sourcesBefore[group] + runAfterLastHits);
        const char* const hits = reports + group * groupReportRoom;
        const auto size = static_cast<std::size_t>(reportEnds[group] - hits);
        if (size < outputBlockSize) [[likely]] {
            copyText(at, hits, size);
            at += size;
        } else {
            commit(console, at);
            write(console, {hits, size});
            at = roomFor(console);
        }
        if (at >= end) [[unlikely]] {
            commit(console, at);
            at = roomFor(console);
        }
        runAfterLastHits = runAfterHits[group];
    }
    commit(console, placeBackspaces(at, sourcesBefore[walk.groupCount] + runAfterLastHits));
}

// ---- Lines walked in passes --------------------------------------------------------

// Tells in scratch which groups find something and returns how long the rewritten line is
// and how many characters the line has.
template <EncodingPolicy Policy>
std::array<std::size_t, 2> countHits(const PreparedWalk<Policy>& walk, std::string_view line,
                                     WalkScratch& scratch) {
    std::size_t rewrittenSize = line.size();
    LineCursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                      line.size()};
    scratch.groupsHit = 0;
    Policy::forEachHit(walk.index, cursor, [&](LineCursor& /*at*/, const LineHit& hit) {
        scratch.groupsHit |= std::uint32_t{1} << hit.group;
        rewrittenSize += walk.groups[hit.group].target.size - (hit.end - hit.start);
    });
    return {rewrittenSize, Policy::charactersOf(cursor)};
}

// The rewritten line is sized before it is built, in room given back and taken anew when
// it is too small, so that the room of a shorter line and the new room are never held at
// once.
template <EncodingPolicy Policy>
[[gnu::noinline]] WalkedLine walkLongLine(const PreparedWalk<Policy>& walk, std::string_view line,
                                          WalkScratch& scratch) {
    const auto [rewrittenSize, characters] = countHits(walk, line, scratch);
    if (scratch.groupsHit == 0) {
        return {line, characters};
    }
    const std::size_t room = rewrittenSize + largestTargetRoom + registerCopySize;
    if (scratch.line.size() < room) {
        scratch.line.clear();
        scratch.line.shrink_to_fit();
        scratch.line.resize(room);
    }
    LineCursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size(), line.size(),
                      scratch.line.data()};
    Policy::forEachHit(walk.index, cursor, [&walk](LineCursor& at, const LineHit& hit) {
        const std::size_t stretch = hit.start - at.copied;
        copyText(at.out, reinterpret_cast<const char*>(at.in) + at.copied, stretch);
        at.out = placePadded(at.out + stretch, walk.groups[hit.group].target);
        at.copied = hit.end;
    });
    std::memcpy(cursor.out, cursor.in + cursor.copied, line.size() - cursor.copied);
    return {{scratch.line.data(), rewrittenSize}, characters};
}

// Reports the hits of one group in the order of the line, each at its character index plus
// what the hits before it of this group and of the earlier ones have added, then its
// backspaces.
template <EncodingPolicy Policy>
void reportGroupOfLongLine(Console& console, const PreparedWalk<Policy>& walk, std::size_t group,
                           std::string_view line, bool found) {
    const EngineGroup<Policy>& current = walk.groups[group];
    // What a hit of each group and form adds to the positions this group sees,
    // sign-extended, so that a negative growth adds up in the width of a position.
    std::array<std::array<std::size_t, Policy::formCount>, largestGroupCount> growthOf{};
    for (std::size_t hitGroup = 0; hitGroup < walk.groupCount; ++hitGroup) {
        for (std::size_t form = 0; form < Policy::formCount; ++form) {
            growthOf.at(hitGroup).at(form) = static_cast<std::size_t>(
                static_cast<std::int32_t>(walk.groups.at(hitGroup).growthFor.at(form).at(group)));
        }
    }
    std::size_t growth = 0;
    char* at = roomFor(console);
    char* const end = blockEnd(console);
    LineCursor cursor{reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                      line.size()};
    Policy::forEachHit(walk.index, cursor, [&](LineCursor& /*at*/, const LineHit& hit) {
        if (hit.group == group) {
            at = placeHit(at, hit.charactersBefore + growth + 1, current.reportEnd[hit.form]);
            if (at >= end) {
                commit(console, at);
                at = roomFor(console);
            }
        }
        growth += growthOf[hit.group][Policy::formCount > 1 ? hit.form : 0];
    });
    const std::size_t sources = walk.sourcesBefore[group + 1] - walk.sourcesBefore[group];
    commit(console, placeBackspaces(at, (found ? 2 : 1) * sources));
}

// Out of line, so that the report of a short line keeps the registers for itself.
template <EncodingPolicy Policy>
[[gnu::noinline]] void reportLongLine(Console& console, const PreparedWalk<Policy>& walk,
                                      std::string_view line, const WalkScratch& scratch) {
    for (std::size_t group = 0; group < walk.groupCount; ++group) {
        reportGroupOfLongLine(console, walk, group, line,
                              (scratch.groupsHit & (std::uint32_t{1} << group)) != 0);
    }
}

// ---- The engine's entries -----------------------------------------------------------

// Whether text lies in room, in part or whole.
inline bool liesIn(std::string_view text, const std::string& room) {
    const std::less<> before;
    return !text.empty() && before(text.data(), room.data() + room.size()) &&
           before(room.data(), text.data() + text.size());
}

// A line the walk is given must not lie in the scratch, which the walk rewrites.
inline bool liesInScratch(std::string_view line, const WalkScratch& scratch) {
    return liesIn(line, scratch.line) || liesIn(line, scratch.lineCopy) ||
           liesIn(line, scratch.spare) || liesIn(line, scratch.report) ||
           liesIn(line, scratch.utf8Line) || liesIn(line, scratch.utf16Line);
}

// The engine's walk for the options, or none where the engine does not take them. A target
// that depends on the character after the hit is not the engine's: capital umlauts in mixed
// case go step by step.
template <EncodingPolicy Policy>
const PreparedWalk<Policy>* engineWalkFor(const ConversionOptions& options) {
    if (options.mixedCase && options.target == TargetKind::plain) {
        return nullptr;
    }
    const PreparedWalk<Policy>& walk =
        preparedWalk<Policy>(options.groupLimit, options.target, tableChoiceOf(options));
    return walk.usable ? &walk : nullptr;
}

// The engine's walkLine. A line that surely holds no source, the common case, costs the look
// at its bytes.
template <EncodingPolicy Policy>
[[gnu::always_inline]] inline WalkedLine walkByEngine(const PreparedWalk<Policy>& walk,
                                                      std::string_view line, WalkScratch& scratch) {
    assert(!liesInScratch(line, scratch));
    if (Policy::holdsNoSource(walk.index, line)) {
        scratch.groupsHit = 0;
        return {line, line.size()};
    }
    if (line.size() <= onePassLineLimit) [[likely]] {
        return walkShortLine(walk, line, scratch);
    }
    return walkLongLine(walk, line, scratch);
}

// The engine's reportHits. The report of a line without a hit is one run of backspaces.
template <EncodingPolicy Policy>
[[gnu::always_inline]] inline void reportByEngine(Console& console,
                                                  const PreparedWalk<Policy>& walk,
                                                  std::string_view line,
                                                  const WalkScratch& scratch) {
    if (scratch.groupsHit == 0) {
        commit(console, placeBackspaces(roomFor(console), walk.sourcesBefore[walk.groupCount]));
        return;
    }
    if (line.size() <= onePassLineLimit) [[likely]] {
        reportHitsOfOnePass(console, walk, scratch);
        return;
    }
    reportLongLine(console, walk, line, scratch);
}

}  // namespace ryk
