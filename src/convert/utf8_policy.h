// The engine's policy for UTF-8 texts; private to src/convert/.
//
// A character is its bytes less its continuation bytes, and every source the engine takes
// is one character of two or more bytes, in its precomposed form, or in the decomposed
// form an ASCII letter and a mark of two or more bytes. The engine looks, sixteen bytes at a
// time, only at the bytes that begin a character of two or more bytes: the first two bytes
// of such a character find its source character or the mark of a decomposed letter in one
// table look-up. The characters before a lead are counted as the bytes before it less the
// continuation bytes that the leads before it have, which in well-formed UTF-8 are exactly
// the continuation bytes before it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "convert/block_scans.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"
#include "convert/walk_engine.h"

namespace ryk {

// The continuation bytes that follow each byte that begins a character of two or more.
inline constexpr std::array<std::uint8_t, 256> continuationsAfterLead = [] {
    std::array<std::uint8_t, 256> continuations{};
    for (std::size_t lead = 0xC0; lead < 0xF8; ++lead) {
        continuations.at(lead) = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    }
    return continuations;
}();

struct Utf8Policy {
    static constexpr TextEncoding encoding = TextEncoding::utf8;
    static const ReplacementTableArray& tableOf(TableChoice choice) { return utf8TableOf(choice); }
    static const ReplacementTableArray& reportTableOf(TableChoice choice) {
        return tableOf(choice);
    }
    static constexpr std::size_t formCount = 2;
    // A target is a text of the table, at most one register copy.
    static constexpr std::size_t targetRoom = registerCopySize;
    static constexpr std::size_t largestMarkCount = 2;
    static constexpr std::size_t largestPlace = UINT8_MAX;  // what a LeadEntry holds

    // A character of two or more bytes that a source is made of.
    struct SourceCharacter {
        std::string_view bytes;
        MaybePlace group;      // the group whose source it is alone
        MaybePlace mark;       // its place among the marks of decomposed letters
        MaybePlace nextAlike;  // another character with the same first two bytes
    };

    struct Index {
        // By the first two bytes of a character, the lead in the low byte.
        std::vector<LeadEntry> byFirstTwoBytes = std::vector<LeadEntry>(std::size_t{1} << 16U);
        std::vector<SourceCharacter> characters;
        // By mark and letter: the group whose source they are.
        std::array<std::array<MaybePlace, 128>, largestMarkCount> groupOfLetter{};
        std::size_t markCount = 0;
    };

    static bool isOneMultiByteCharacter(std::string_view text) {
        const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text.front());
        return continuationsAfterLead.at(lead) != 0 &&
               continuationsAfterLead.at(lead) + std::size_t{1} == text.size();
    }

    static SourceCharacter& characterOf(Index& index, std::string_view bytes) {
        for (SourceCharacter& character : index.characters) {
            if (character.bytes == bytes) {
                return character;
            }
        }
        return index.characters.emplace_back(SourceCharacter{bytes, {}, {}, {}});
    }

    static bool takePrecomposed(Index& index, std::string_view text, std::size_t place,
                                std::span<const std::string_view> earlierTargets) {
        if (!isOneMultiByteCharacter(text) || anyHolds(earlierTargets, text)) {
            return false;
        }
        SourceCharacter& character = characterOf(index, text);
        if (!character.group.isNone() || !character.mark.isNone()) {
            return false;
        }
        character.group = MaybePlace::of(place);
        return true;
    }

    static bool takeDecomposed(Index& index, std::string_view text, std::size_t place,
                               std::span<const std::string_view> earlierTargets) {
        if (text.empty()) {
            return true;
        }
        const auto letter = static_cast<unsigned char>(text.front());
        const std::string_view mark = text.substr(1);
        if (letter >= 0x80 || !isOneMultiByteCharacter(mark) ||
            anyEndsIn(earlierTargets, text.substr(0, 1)) || anyHolds(earlierTargets, mark)) {
            return false;
        }
        SourceCharacter& character = characterOf(index, mark);
        if (!character.group.isNone()) {
            return false;
        }
        if (character.mark.isNone()) {
            if (index.markCount == largestMarkCount) {
                return false;
            }
            character.mark = MaybePlace::of(index.markCount++);
        }
        MaybePlace& group = index.groupOfLetter.at(character.mark.place()).at(letter);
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

    // A character of two bytes, a source alone or a mark, is its own entry, found by one
    // look-up; longer characters are chained by their first two bytes.
    static bool finishIndex(Index& index) {
        if (index.characters.size() > largestPlace) {
            return false;
        }
        for (std::size_t place = 0; place < index.characters.size(); ++place) {
            SourceCharacter& character = index.characters[place];
            LeadEntry& entry = index.byFirstTwoBytes.at(
                firstTwoBytes(reinterpret_cast<const unsigned char*>(character.bytes.data())));
            if (character.bytes.size() == 2 && !character.group.isNone()) {
                entry = {LeadKind::source, static_cast<std::uint8_t>(character.group.place())};
            } else if (character.bytes.size() == 2) {
                entry = {LeadKind::mark, static_cast<std::uint8_t>(character.mark.place())};
            } else {
                character.nextAlike =
                    entry.kind == LeadKind::character ? MaybePlace::of(entry.place) : MaybePlace{};
                entry = {LeadKind::character, static_cast<std::uint8_t>(place)};
            }
        }
        return true;
    }

    // The first two bytes of a character, the lead in the low byte: as one load of two
    // bytes reads them on a little-endian machine.
    [[gnu::always_inline]] static std::size_t firstTwoBytes(const unsigned char* bytes) {
        return bytes[0] | (std::size_t{bytes[1]} << 8U);
    }

    // The line as read, handed on by value, so that the pass's cursor never has its address
    // taken and stays in registers.
    using LineBytes = std::span<const unsigned char>;

    // Whether the bytes from at on are the character's, the first two being known to be.
    static bool standsAt(const SourceCharacter& character, LineBytes line, std::size_t at) {
        const std::string_view bytes = character.bytes;
        if (at + bytes.size() > line.size()) {
            return false;
        }
        for (std::size_t next = 2; next < bytes.size(); ++next) {
            if (static_cast<unsigned char>(bytes[next]) != line[at + next]) {
                return false;
            }
        }
        return true;
    }

    // The group of the decomposed letter whose mark stands at at, or none.
    [[gnu::always_inline]] static MaybePlace groupOfDecomposed(const Index& index,
                                                               const unsigned char* line,
                                                               std::size_t at, std::size_t mark) {
        const unsigned char letter = at == 0 ? 0x80 : line[at - 1];
        return letter < 0x80 ? index.groupOfLetter[mark][letter] : MaybePlace{};
    }

    // The hit at a lead whose first two bytes begin a longer source character or a mark of
    // one, with the characters before the lead.
    [[gnu::noinline]] static std::optional<LineHit> hitByCharacter(const Index& index,
                                                                   LineBytes line, std::size_t at,
                                                                   std::size_t first,
                                                                   std::size_t charactersBefore) {
        for (MaybePlace found = MaybePlace::of(first); !found.isNone();
             found = index.characters[found.place()].nextAlike) {
            const SourceCharacter& character = index.characters[found.place()];
            if (!standsAt(character, line, at)) {
                continue;
            }
            const std::size_t end = at + character.bytes.size();
            if (!character.group.isNone()) {
                return LineHit{character.group.place(), precomposedForm, at, end, charactersBefore};
            }
            const MaybePlace group =
                groupOfDecomposed(index, line.data(), at, character.mark.place());
            if (group.isNone()) {
                return std::nullopt;
            }
            return LineHit{group.place(), decomposedForm, at - 1, end, charactersBefore - 1};
        }
        return std::nullopt;
    }

    // A lead is never the last byte of the line: it begins no character there, and the pass
    // does not take it.
    template <typename Take>
    [[gnu::always_inline]] static void takeLead(const Index& index, LineCursor& cursor,
                                                std::size_t at, Take& take) {
        const std::size_t firstTwo = firstTwoBytes(cursor.in + at);
        const std::size_t charactersBefore = at - cursor.notCounted;
        cursor.notCounted += continuationsAfterLead[cursor.in[at]];
        const LeadEntry entry = index.byFirstTwoBytes[firstTwo];
        switch (entry.kind) {
            case LeadKind::none:
                return;
            case LeadKind::source:
                take(cursor, LineHit{entry.place, precomposedForm, at, at + 2, charactersBefore});
                return;
            case LeadKind::mark: {
                const MaybePlace group = groupOfDecomposed(index, cursor.in, at, entry.place);
                if (!group.isNone()) {
                    take(cursor, LineHit{group.place(), decomposedForm, at - 1, at + 2,
                                         charactersBefore - 1});
                }
                return;
            }
            case LeadKind::character:
                if (const std::optional<LineHit> hit = hitByCharacter(
                        index, {cursor.in, cursor.size}, at, entry.place, charactersBefore)) {
                    take(cursor, *hit);
                }
                return;
        }
    }

    // The line's last byte begins no character: its leads are those of the bytes before it.
    template <typename Take>
    [[gnu::always_inline]] static void forEachHit(const Index& index, LineCursor& cursor,
                                                  Take&& take) {
        if (cursor.size > 1) {
            forEachMarkedByte<Utf8Leads>(
                cursor.in, cursor.size - 1,
                cursor.readable, [&](std::size_t at) __attribute__((always_inline)) {
                    takeLead(index, cursor, at, take);
                });
        }
    }

    static std::size_t charactersOf(const LineCursor& cursor) {
        return cursor.size - cursor.notCounted;
    }

    static std::size_t reportedLength(std::string_view shown) { return countCharacters(shown); }

    // A line of ASCII alone holds no source: every source has a character of two or more
    // bytes.
    [[gnu::always_inline]] static bool holdsNoSource(const Index& /*index*/,
                                                     std::string_view line) {
        return allBelow0x80(reinterpret_cast<const unsigned char*>(line.data()), line.size());
    }
};

static_assert(EncodingPolicy<Utf8Policy>);

}  // namespace ryk
