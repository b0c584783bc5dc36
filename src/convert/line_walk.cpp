// The choice between the engine and the step-by-step walk, and what the engine's
// instances share.
#include "convert/line_walk.h"

#include <memory>

#include "convert/replacement_walk.h"
#include "convert/utf8_policy.h"
#include "convert/walk_engine.h"
#include "convert/windows1252_policy.h"

namespace ryk {

namespace {

TargetKind kindOf(bool useEntities) { return useEntities ? TargetKind::entity : TargetKind::plain; }

const ReplacementTableArray& tableOf(TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? Utf8ReplacementTable : ReplacementTable;
}

}  // namespace

Piece pieceOf(std::initializer_list<std::string_view> parts) {
    Piece piece;
    for (const std::string_view part : parts) {
        part.copy(piece.bytes.data() + piece.size, part.size());
        piece.size += part.size();
    }
    return piece;
}

void allocateBuckets(WalkScratch& scratch, bool withForms) {
    constexpr std::size_t size = largestGroupCount * bucketSize;
    // NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    if (!scratch.hitPositions) {
        scratch.hitPositions = std::make_unique_for_overwrite<std::uint32_t[]>(size);
    }
    if (withForms && !scratch.hitForms) {
        scratch.hitForms = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    }
    // NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
}

LineWalk lineWalkFor(TextEncoding encoding, int groupLimit, bool useEntities) {
    LineWalk walk = stepByStepWalkFor(encoding, groupLimit, useEntities);
    if (encoding == TextEncoding::utf8) {
        walk.utf8 = engineWalkFor<Utf8Policy>(groupLimit, walk.kind);
    } else {
        walk.windows1252 = engineWalkFor<Windows1252Policy>(groupLimit, walk.kind);
    }
    return walk;
}

LineWalk stepByStepWalkFor(TextEncoding encoding, int groupLimit, bool useEntities) {
    return {encoding, groupLimit, kindOf(useEntities)};
}

WalkedLine walkLine(const LineWalk& walk, std::string_view line, WalkScratch& scratch) {
    if (walk.windows1252 != nullptr) [[likely]] {
        return walkByEngine(*walk.windows1252, line, scratch);
    }
    if (walk.utf8 != nullptr) {
        return walkByEngine(*walk.utf8, line, scratch);
    }
    scratch.report.clear();
    return {walkStepByStep(line, tableOf(walk.encoding), walk.groupLimit, walk.kind, walk.encoding,
                           scratch.line, scratch.spare, scratch.report),
            reportedLength(line, walk.encoding)};
}

void reportHits(Console& console, const LineWalk& walk, std::string_view line,
                const WalkScratch& scratch) {
    if (walk.windows1252 != nullptr) [[likely]] {
        reportByEngine(console, *walk.windows1252, line, scratch);
    } else if (walk.utf8 != nullptr) {
        reportByEngine(console, *walk.utf8, line, scratch);
    } else {
        write(console, scratch.report);
    }
}

}  // namespace ryk
