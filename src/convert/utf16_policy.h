// The engine's policy for UTF-16 texts, in either byte order; private to src/convert/.
//
// A code unit is two bytes, and every source the engine takes is one code unit of U+0080
// or more outside the surrogates, precomposed, or in the decomposed form an ASCII letter
// and a mark of one such unit. The engine looks, eight code units at a time, only at the
// units of U+0080 or more: one table look-up by the unit finds its source or its mark. A
// character is a code unit, less the second half of each surrogate pair; an odd last byte
// is one character of its own, and no hit. What the report shows is UTF-8: the UTF-8 table
// holds, at the same places, what the entries are in UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "convert/block_scans.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"
#include "convert/walk_engine.h"

namespace ryk {

template <bool BigEndian>
struct Utf16Policy {
    static constexpr TextEncoding encoding =
        BigEndian ? TextEncoding::utf16BigEndian : TextEncoding::utf16LittleEndian;
    static const ReplacementTableArray& tableOf(TableChoice choice) {
        return utf16TableOf(choice, BigEndian);
    }
    static const ReplacementTableArray& reportTableOf(TableChoice choice) {
        return utf8TableOf(choice);
    }
    static constexpr std::size_t formCount = 2;
    // A target is a text of the table in code units of two bytes, at most two register
    // copies.
    static constexpr std::size_t targetRoom = 2 * registerCopySize;
    static constexpr std::size_t largestMarkCount = 2;
    static constexpr std::size_t unitSize = 2;

    struct Index {
        // By code unit: a source (place is its group's) or a mark (place is the mark's).
        std::vector<LeadEntry> byUnit = std::vector<LeadEntry>(std::size_t{1} << 16U);
        // By mark and letter: the group whose source they are.
        std::array<std::array<MaybePlace, 128>, largestMarkCount> groupOfLetter{};
        std::size_t markCount = 0;
    };

    static char16_t unitAt(const unsigned char* bytes) { return codeUnitAt(bytes, BigEndian); }

    static char16_t unitOf(std::string_view text, std::size_t place) {
        return unitAt(reinterpret_cast<const unsigned char*>(text.data()) + place * unitSize);
    }

    // A code unit that is a character of its own and not ASCII.
    static bool isNonAsciiCharacter(char16_t unit) {
        return unit >= 0x80 && !isHighSurrogate(unit) && !isLowSurrogate(unit);
    }

    static bool takePrecomposed(Index& index, std::string_view text, std::size_t place,
                                std::span<const std::string_view> earlierTargets) {
        if (text.size() != unitSize || !isNonAsciiCharacter(unitOf(text, 0)) ||
            anyHolds(earlierTargets, text)) {
            return false;
        }
        LeadEntry& entry = index.byUnit.at(unitOf(text, 0));
        if (entry.kind != LeadKind::none) {
            return false;
        }
        entry = {LeadKind::source, static_cast<std::uint8_t>(place)};
        return true;
    }

    static bool takeDecomposed(Index& index, std::string_view text, std::size_t place,
                               std::span<const std::string_view> earlierTargets) {
        if (text.empty()) {
            return true;
        }
        if (text.size() != 2 * unitSize) {
            return false;
        }
        const char16_t letter = unitOf(text, 0);
        const std::string_view mark = text.substr(unitSize);
        if (letter >= 0x80 || !isNonAsciiCharacter(unitOf(text, 1)) ||
            anyEndsIn(earlierTargets, text.substr(0, unitSize)) || anyHolds(earlierTargets, mark)) {
            return false;
        }
        LeadEntry& entry = index.byUnit.at(unitOf(text, 1));
        if (entry.kind == LeadKind::source) {
            return false;
        }
        if (entry.kind == LeadKind::none) {
            if (index.markCount == largestMarkCount) {
                return false;
            }
            entry = {LeadKind::mark, static_cast<std::uint8_t>(index.markCount++)};
        }
        MaybePlace& group = index.groupOfLetter.at(entry.place).at(letter);
        if (!group.isNone()) {
            return false;
        }
        group = MaybePlace::of(place);
        return true;
    }

    static bool takeGroup(Index& index, const SourceForms& forms, std::size_t place,
                          std::span<const std::string_view> earlierTargets) {
        return takePrecomposed(index, forms[precomposedForm], place, earlierTargets) &&
               takeDecomposed(index, forms[decomposedForm], place, earlierTargets);
    }

    static bool finishIndex(const Index& /*index*/) { return true; }

    // The code unit of U+0080 or more at at: a hit, or the second half of a surrogate pair,
    // which the characters do not count.
    template <typename Take>
    [[gnu::always_inline]] static void takeUnit(const Index& index, LineCursor& cursor,
                                                std::size_t at, Take& take) {
        const char16_t unit = unitAt(cursor.in + at);
        const std::size_t charactersBefore = at / unitSize - cursor.notCounted;
        const LeadEntry entry = index.byUnit[unit];
        switch (entry.kind) {
            case LeadKind::source:
                take(cursor,
                     LineHit{entry.place, precomposedForm, at, at + unitSize, charactersBefore});
                return;
            case LeadKind::mark: {
                const char16_t letter =
                    at == 0 ? char16_t{0x80} : unitAt(cursor.in + at - unitSize);
                const MaybePlace group =
                    letter < 0x80 ? index.groupOfLetter[entry.place][letter] : MaybePlace{};
                if (!group.isNone()) {
                    take(cursor, LineHit{group.place(), decomposedForm, at - unitSize,
                                         at + unitSize, charactersBefore - 1});
                }
                return;
            }
            case LeadKind::none:
            case LeadKind::character:
                if (isLowSurrogate(unit) && at != 0 &&
                    isHighSurrogate(unitAt(cursor.in + at - unitSize))) {
                    ++cursor.notCounted;
                }
                return;
        }
    }

    // The code units, an odd last byte left out.
    template <typename Take>
    [[gnu::always_inline]] static void forEachHit(const Index& index, LineCursor& cursor,
                                                  Take&& take) {
        forEachMarkedByte<NonAsciiUnits<BigEndian>>(
            cursor.in, cursor.size - cursor.size % unitSize,
            cursor.readable, [&](std::size_t at) __attribute__((always_inline)) {
                takeUnit(index, cursor, at, take);
            });
    }

    static std::size_t charactersOf(const LineCursor& cursor) {
        return cursor.size / unitSize - cursor.notCounted + cursor.size % unitSize;
    }

    // The report is UTF-8.
    static std::size_t reportedLength(std::string_view shown) { return countCharacters(shown); }

    // A line's bytes tell nothing of its code units without a look at each of them.
    static bool holdsNoSource(const Index& /*index*/, std::string_view /*line*/) { return false; }
};

static_assert(EncodingPolicy<Utf16Policy<false>>);
static_assert(EncodingPolicy<Utf16Policy<true>>);

}  // namespace ryk
