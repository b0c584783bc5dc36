// The choice between the engine and the step-by-step walk.
#include "convert/line_walk.h"

#include <cassert>

#include "convert/encodings.h"
#include "convert/line_walkers.h"
#include "convert/replacement_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

namespace {

// A UTF-16 line step by step: in UTF-8, whose report is the line's, and back.
// An odd last byte does not come through UTF-8; it stays behind the rewritten
// line.
template <bool BigEndian>
WalkedLine walkUtf16StepByStep(const LineWalk& walk, std::string_view line, WalkScratch& scratch) {
    // The buffer is emptied because the conversion appends to it; the UTF-16 line is walked in its
    // UTF-8 form, and kept misfits let an unpaired surrogate come back unchanged.
    scratch.utf8Line.clear();
    appendUtf16AsUtf8(scratch.utf8Line, line, BigEndian, Utf16Misfits::keptForTheWayBack);
    const std::string_view rewritten =
        walkStepByStep(scratch.utf8Line, utf8TableOf(tableChoiceOf(walk.options)), walk.options,
                       TextEncoding::utf8, scratch.line, scratch.spare, scratch.report);
    // An odd last byte does not go through UTF-8, so it counts as one more character: a 7-byte
    // line has three code units and one odd byte.
    const std::size_t oddBytes = line.size() % 2;
    const std::size_t characters = countCharacters(scratch.utf8Line) + oddBytes;
    // When the walk hands back its own input, nothing was replaced, so the line as read is
    // returned without converting it back to UTF-16.
    if (rewritten.data() == scratch.utf8Line.data()) {
        return {line, characters};
    }
    scratch.utf16Line.clear();
    appendUtf8AsUtf16(scratch.utf16Line, rewritten, BigEndian);
    // This is empty for an even line; otherwise the odd byte is put back behind the rewritten code
    // units.
    scratch.utf16Line.append(line.substr(line.size() - oddBytes));
    return {scratch.utf16Line, characters};
}

// Out of line, so that the engine's lines are handed on without setting up its
// frame.
template <typename Text>
[[gnu::noinline]] WalkedLine walkLineStepByStep(const LineWalk& walk, std::string_view line,
                                                WalkScratch& scratch) {
    // The report is emptied first, so that reportHits writes only this line's hits.
    scratch.report.clear();
    if constexpr (Text::walkedStepByStepInUtf8) {
        return walkUtf16StepByStep<Text::bigEndian>(walk, line, scratch);
    } else {
        // For the other encodings, the characters are those the policy counts in the line as read.
        return {walkStepByStep(line, stepByStepTableOf(Text::encoding, walk.options), walk.options,
                               Text::encoding, scratch.line, scratch.spare, scratch.report),
                Text::Policy::reportedLength(line)};
    }
}

[[gnu::noinline]] void writeReportOfStepByStep(Console& console, const WalkScratch& scratch) {
    write(console, scratch.report);
}

}  // namespace

// The step-by-step walk is the base, and the engine pointer is added from the encoding's policy; a
// null pointer leaves the walk step by step.
LineWalk lineWalkFor(TextEncoding encoding, const ConversionOptions& options) {
    LineWalk walk = stepByStepWalkFor(encoding, options);
    walk.engine = withTextOf(encoding, [&options]<typename Text>(Text) -> const void* {
        return engineWalkFor<typename Text::Policy>(options);
    });
    return walk;
}

LineWalk stepByStepWalkFor(TextEncoding encoding, const ConversionOptions& options) {
    return {encoding, options};
}

const ReplacementTableArray& stepByStepTableOf(TextEncoding encoding,
                                               const ConversionOptions& options) {
    return *withTextOf(encoding, [&options]<typename Text>(Text) {
        return &Text::Policy::reportTableOf(tableChoiceOf(options));
    });
}

WalkedLine walkLine(const LineWalk& walk, std::string_view line, WalkScratch& scratch) {
    // The walk writes into the scratch buffers while it reads the line, so a line held there could
    // be overwritten under it.
    assert(!liesInScratch(line, scratch));
    return withTextOf(walk.encoding, [&]<typename Text>(Text) {
        // A non-null engine for the encoding's type wins; only otherwise does the step-by-step
        // walk run.
        if (const auto* engine = engineOf<Text>(walk)) [[likely]] {
            return walkByEngine(*engine, line, scratch);
        }
        return walkLineStepByStep<Text>(walk, line, scratch);
    });
}

void reportHits(Console& console, const LineWalk& walk, std::string_view line,
                const WalkScratch& scratch) {
    withTextOf(walk.encoding, [&]<typename Text>(Text) {
        // This makes the same choice walkLine made, because scratch.report holds a report only
        // when the line went step by step.
        if (const auto* engine = engineOf<Text>(walk)) [[likely]] {
            reportByEngine(console, *engine, line, scratch);
        } else {
            writeReportOfStepByStep(console, scratch);
        }
    });
}

}  // namespace ryk
