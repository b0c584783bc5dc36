// What the engine's instances share.
#include "convert/walk_engine.h"

#include <bit>
#include <cassert>
#include <memory>

namespace ryk {

Piece pieceOf(std::initializer_list<std::string_view> parts) {
    Piece piece;
    for (const std::string_view part : parts) {
        assert(piece.size + part.size() <= Piece::capacity);
        part.copy(piece.bytes.data() + piece.size, part.size());
        piece.size += part.size();
    }
    return piece;
}

void allocateHitReports(WalkScratch& scratch, std::size_t size) {
    // A power of two, so that lines that grow one by one allocate a few times only.
    scratch.hitReportsSize = std::bit_ceil(size);
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    scratch.hitReports = std::make_unique_for_overwrite<char[]>(scratch.hitReportsSize);
}

}  // namespace ryk
