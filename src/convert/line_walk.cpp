// The choice between the engine and the step-by-step walk, and what the engine's
// instances share.
#include "convert/line_walk.h"

#include <cassert>

#include "convert/replacement_walk.h"
#include "convert/utf16_policy.h"
#include "convert/utf8_policy.h"
#include "convert/walk_engine.h"
#include "convert/windows1252_policy.h"

namespace ryk {

namespace {

const ReplacementTableArray& tableOf(TextEncoding encoding) {
    return encoding == TextEncoding::utf8 ? Utf8ReplacementTable : ReplacementTable;
}

// A UTF-16 line step by step: in UTF-8, whose report is the line's, and back. An odd last
// byte does not come through UTF-8; it stays behind the rewritten line.
WalkedLine walkUtf16StepByStep(const LineWalk& walk, std::string_view line, WalkScratch& scratch) {
    const bool bigEndian = walk.encoding == TextEncoding::utf16BigEndian;
    scratch.utf8Line.clear();
    appendUtf16AsUtf8(scratch.utf8Line, line, bigEndian, Utf16Misfits::keptForTheWayBack);
    const std::string_view rewritten =
        walkStepByStep(scratch.utf8Line, Utf8ReplacementTable, walk.options, TextEncoding::utf8,
                       scratch.line, scratch.spare, scratch.report);
    const std::size_t oddBytes = line.size() % 2;
    const std::size_t characters = countCharacters(scratch.utf8Line) + oddBytes;
    if (rewritten.data() == scratch.utf8Line.data()) {
        return {line, characters};
    }
    scratch.utf16Line.clear();
    appendUtf8AsUtf16(scratch.utf16Line, rewritten, bigEndian);
    scratch.utf16Line.append(line.substr(line.size() - oddBytes));
    return {scratch.utf16Line, characters};
}

// Out of line, so that the engine's lines are handed on without setting up its frame.
[[gnu::noinline]] WalkedLine walkLineStepByStep(const LineWalk& walk, std::string_view line,
                                                WalkScratch& scratch) {
    scratch.report.clear();
    if (isUtf16(walk.encoding)) {
        return walkUtf16StepByStep(walk, line, scratch);
    }
    return {walkStepByStep(line, tableOf(walk.encoding), walk.options, walk.encoding, scratch.line,
                           scratch.spare, scratch.report),
            reportedLength(line, walk.encoding)};
}

[[gnu::noinline]] void writeReportOfStepByStep(Console& console, const WalkScratch& scratch) {
    write(console, scratch.report);
}

}  // namespace

LineWalk lineWalkFor(TextEncoding encoding, const ConversionOptions& options) {
    LineWalk walk = stepByStepWalkFor(encoding, options);
    switch (encoding) {
        case TextEncoding::utf8:
            walk.utf8 = engineWalkFor<Utf8Policy>(options);
            break;
        case TextEncoding::utf16LittleEndian:
            walk.utf16LittleEndian = engineWalkFor<Utf16Policy<false>>(options);
            break;
        case TextEncoding::utf16BigEndian:
            walk.utf16BigEndian = engineWalkFor<Utf16Policy<true>>(options);
            break;
        case TextEncoding::windows1252:
        case TextEncoding::utf32:
            walk.windows1252 = engineWalkFor<Windows1252Policy>(options);
            break;
    }
    return walk;
}

LineWalk stepByStepWalkFor(TextEncoding encoding, const ConversionOptions& options) {
    return {encoding, options};
}

WalkedLine walkLine(const LineWalk& walk, std::string_view line, WalkScratch& scratch) {
    assert(!liesInScratch(line, scratch));
    if (walk.windows1252 != nullptr) [[likely]] {
        return walkByEngine(*walk.windows1252, line, scratch);
    }
    if (walk.utf8 != nullptr) {
        return walkByEngine(*walk.utf8, line, scratch);
    }
    if (walk.utf16LittleEndian != nullptr) {
        return walkByEngine(*walk.utf16LittleEndian, line, scratch);
    }
    if (walk.utf16BigEndian != nullptr) {
        return walkByEngine(*walk.utf16BigEndian, line, scratch);
    }
    return walkLineStepByStep(walk, line, scratch);
}

void reportHits(Console& console, const LineWalk& walk, std::string_view line,
                const WalkScratch& scratch) {
    if (walk.windows1252 != nullptr) [[likely]] {
        reportByEngine(console, *walk.windows1252, line, scratch);
    } else if (walk.utf8 != nullptr) {
        reportByEngine(console, *walk.utf8, line, scratch);
    } else if (walk.utf16LittleEndian != nullptr) {
        reportByEngine(console, *walk.utf16LittleEndian, line, scratch);
    } else if (walk.utf16BigEndian != nullptr) {
        reportByEngine(console, *walk.utf16BigEndian, line, scratch);
    } else {
        writeReportOfStepByStep(console, scratch);
    }
}

}  // namespace ryk
