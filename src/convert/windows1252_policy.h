// The engine's policy for Windows-1252 texts; private to src/convert/.
//
// A byte is a character, and every source the engine takes is one byte: the engine looks up
// the group of every byte that may be a source, passing the bytes below 0x80 sixteen at a
// time while every source is 0x80 or more.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "convert/block_scans.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"
#include "convert/walk_engine.h"

namespace ryk {

struct Windows1252Policy {
    static constexpr TextEncoding encoding = TextEncoding::windows1252;
    static const ReplacementTableArray& tableOf(TableChoice choice) {
        return windows1252TableOf(choice);
    }
    static const ReplacementTableArray& reportTableOf(TableChoice choice) {
        return tableOf(choice);
    }
    static constexpr std::size_t formCount = 1;
    // A target is a text of the table, at most one register copy.
    static constexpr std::size_t targetRoom = registerCopySize;

    struct Index {
        std::array<MaybePlace, UCHAR_MAX + 1> groupOfByte{};
        bool sourcesAreHighBytes = true;
    };

    // A source of one byte that no earlier target holds.
    static bool takeGroup(Index& index, const SourceForms& forms, std::size_t place,
                          std::span<const std::string_view> earlierTargets) {
        const std::string_view source = forms[0];
        if (source.size() != 1 || !forms[1].empty() || anyHolds(earlierTargets, source)) {
            return false;
        }
        const auto byte = static_cast<unsigned char>(source.front());
        if (!index.groupOfByte.at(byte).isNone()) {
            return false;
        }
        index.groupOfByte.at(byte) = MaybePlace::of(place);
        index.sourcesAreHighBytes = index.sourcesAreHighBytes && byte >= 0x80;
        return true;
    }

    static bool finishIndex(const Index& /*index*/) { return true; }

    // A byte that may be a source: a hit where it is one.
    template <typename Take>
    [[gnu::always_inline]] static void takeCandidate(const Index& index, LineCursor& cursor,
                                                     std::size_t at, Take& take) {
        const MaybePlace group = index.groupOfByte[cursor.in[at]];
        if (!group.isNone()) {
            take(cursor, LineHit{group.place(), 0, at, at + 1, at});
        }
    }

    template <typename Take>
    [[gnu::always_inline]] static void forEachHit(const Index& index, LineCursor& cursor,
                                                  Take&& take) {
        const auto takeAt = [&](std::size_t at) __attribute__((always_inline)) {
            takeCandidate(index, cursor, at, take);
        };
        if (index.sourcesAreHighBytes) {
            // Only the bytes of 0x80 or more: the others are no source.
            forEachMarkedByte<HighBytes>(cursor.in, cursor.size, cursor.readable, takeAt);
        } else {
            for (std::size_t at = 0; at < cursor.size; ++at) {
                takeAt(at);
            }
        }
    }

    static std::size_t charactersOf(const LineCursor& cursor) { return cursor.size; }

    static std::size_t reportedLength(std::string_view shown) { return shown.size(); }

    // A line without a byte of 0x80 or more holds none of sources that are all such bytes.
    [[gnu::always_inline]] static bool holdsNoSource(const Index& index, std::string_view line) {
        return index.sourcesAreHighBytes &&
               allBelow0x80(reinterpret_cast<const unsigned char*>(line.data()), line.size());
    }
};

static_assert(EncodingPolicy<Windows1252Policy>);

}  // namespace ryk
