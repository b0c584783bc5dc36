// The built-in tables of what the converter replaces, group by group: one for Windows-1252
// texts, one for UTF-8 texts, one for UTF-16 texts in each byte order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ryk {

// One entry of a table. Within a group the first entry holds the plain transliteration,
// the second the HTML entity, and every further entry a byte sequence to search for.
struct ReplacementEntry {
    std::int32_t groupId;  // 1 to the table's count of groups; 0 marks the end of the table
    std::string_view text;
    // Of a source entry of the UTF-8 table: the same character decomposed, its base letter
    // followed by a combining mark, which is searched for as well. Empty everywhere else.
    std::string_view decomposed{};
};

inline constexpr std::int32_t replacementGroupCount = 19;

// The number of the sharp s's group, after which a table of a UTF-8 or UTF-16 text may hold
// the capital sharp s as a group of its own: the later groups are numbered one higher there.
inline constexpr std::int32_t sharpSGroup = 7;
inline constexpr std::int32_t largestTableGroupCount = replacementGroupCount + 1;

// The longest text of an entry. The walk prepares its report pieces for texts this long,
// so the table checks every text against it.
inline constexpr std::size_t replacementTextCapacity = 15;

// Which of a group's two targets replaces its sources: the first entry or the second.
enum class TargetKind : std::uint8_t { plain, entity };
inline constexpr std::array<TargetKind, 2> targetKinds{TargetKind::plain, TargetKind::entity};

// The target's place in its group, and in anything kept per kind.
constexpr std::size_t indexOf(TargetKind kind) { return static_cast<std::size_t>(kind); }

// A table: the groups in 59 entries, then the end marker and two empty entries; or, with
// the capital sharp s, in 62 entries, then the end marker.
using ReplacementTableArray = std::array<ReplacementEntry, 63>;

// How a table spells the sharp s: its plain target "sz" or "ss", and "SZ" or "SS" that of the
// capital sharp s.
enum class SharpS : std::uint8_t { sz, ss };

// Which of the built-in tables of an encoding a walk takes.
struct TableChoice {
    SharpS sharpS = SharpS::sz;
    // The capital sharp s a group of its own right after the sharp s; Windows-1252 has none.
    bool capitalSharpS = false;
};

// The number in table of the last group that groupLimit lets apply: the limit itself, but
// one more from the sharp s's group on in a table that holds the capital sharp s, so that a
// limit that takes the sharp s takes the capital one with it.
int groupLimitIn(const ReplacementTableArray& table, int groupLimit);

// Sources are Windows-1252 bytes.
extern const ReplacementTableArray ReplacementTable;  // NOLINT(readability-identifier-naming)

// The same groups, entries and targets for UTF-8 texts, made from the Windows-1252 table:
// every source is the UTF-8 form of the Windows-1252 source at its place, and those of the
// umlauts are found precomposed and decomposed.
extern const ReplacementTableArray Utf8ReplacementTable;  // NOLINT(readability-identifier-naming)

// The same again for UTF-16 texts, in little-endian and in big-endian code units: the
// texts twice as long as replacementTextCapacity at most. What the report of a UTF-16 text
// shows of an entry is the UTF-8 table's entry at the same place.
// NOLINTBEGIN(readability-identifier-naming)
extern const ReplacementTableArray Utf16LittleEndianReplacementTable;
extern const ReplacementTableArray Utf16BigEndianReplacementTable;
// NOLINTEND(readability-identifier-naming)

// The plain target of a capital umlaut before a lower-case letter, as a word spells it
// ("Aepfel"), for the plain target of group; empty for any other group.
std::string_view mixedCaseTargetOf(std::int32_t group, std::string_view plainTarget);

// The tables of each encoding by choice; the ones above are those of the default choice.
const ReplacementTableArray& windows1252TableOf(TableChoice choice);
const ReplacementTableArray& utf8TableOf(TableChoice choice);
const ReplacementTableArray& utf16TableOf(TableChoice choice, bool bigEndian);

}  // namespace ryk
