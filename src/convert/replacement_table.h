// The built-in table of what the converter replaces, group by group.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace ryk {

// One entry of the table. Within a group the first entry holds the plain transliteration,
// the second the HTML entity, and every further entry a byte sequence to search for.
struct ReplacementEntry {
    std::int32_t groupId;  // 1 to 19; 0 marks the end of the table
    std::string_view text;
};

// 19 groups in 59 entries, then the end marker.
extern const std::array<ReplacementEntry, 60>
    ReplacementTable;  // NOLINT(readability-identifier-naming)

}  // namespace ryk
