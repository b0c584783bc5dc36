// The walk's steps, prepared once from each table for every engine, and what the walks in
// one pass share: their groups and their report.
#include "convert/walk_engine.h"

#include <algorithm>
#include <memory>
#include <string>

namespace ryk {

namespace {

std::size_t anchorOf(std::string_view text) {
    const auto* high = std::find_if(text.begin(), text.end(), [](char byte) {
        return static_cast<unsigned char>(byte) >= 0x80;
    });
    return high == text.end() ? 0 : static_cast<std::size_t>(high - text.begin());
}

SourceForm formOf(std::string_view text,
                  const std::array<std::string_view, targetKinds.size()>& targets,
                  TextEncoding encoding) {
    SourceForm form;
    form.text = text;
    form.anchor = anchorOf(text);
    form.length = reportedLength(text, encoding);
    for (const TargetKind kind : targetKinds) {
        form.reportEnd.at(indexOf(kind)) = pieceOf(
            {reportEndOpening, text, reportEndArrow, targets.at(indexOf(kind)), reportEndClosing});
    }
    return form;
}

std::vector<WalkStep> prepareWalk(const std::array<ReplacementEntry, 60>& table,
                                  TextEncoding encoding) {
    std::vector<WalkStep> steps;
    std::size_t plainEntry = 0;
    for (std::size_t index = 0; table[index].groupId != 0; ++index) {
        const ReplacementEntry& entry = table[index];
        if (index == 0 || entry.groupId != table[index - 1].groupId) {
            plainEntry = index;
        }
        if (index < plainEntry + targetKinds.size()) {
            continue;  // the group's targets
        }
        std::array<std::string_view, targetKinds.size()> targets{};
        WalkStep step;
        for (const TargetKind kind : targetKinds) {
            targets.at(indexOf(kind)) = table[plainEntry + indexOf(kind)].text;
            step.target.at(indexOf(kind)) = pieceOf({targets.at(indexOf(kind))});
            step.length.at(indexOf(kind)) = reportedLength(targets.at(indexOf(kind)), encoding);
        }
        step.groupId = entry.groupId;
        step.startsGroup = index == plainEntry + targetKinds.size();
        step.repeatsSource = !step.startsGroup && entry.text == table[index - 1].text &&
                             entry.decomposed == table[index - 1].decomposed;
        step.forms.at(precomposedForm) = formOf(entry.text, targets, encoding);
        if (!entry.decomposed.empty()) {
            step.forms.at(decomposedForm) = formOf(entry.decomposed, targets, encoding);
        }
        steps.push_back(step);
    }
    return steps;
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

const std::vector<WalkStep>& walkSteps(TextEncoding encoding) {
    static const std::vector<WalkStep> windows1252Steps =
        prepareWalk(ReplacementTable, TextEncoding::windows1252);
    static const std::vector<WalkStep> utf8Steps =
        prepareWalk(Utf8ReplacementTable, TextEncoding::utf8);
    return encoding == TextEncoding::utf8 ? utf8Steps : windows1252Steps;
}

// One bucket of positions per group: 19 x 64 Ki entries cost address space, not memory.
// They are allocated once and never zero-filled, a line writes only as many entries as it
// has hits, at the front of each bucket, and the system backs a page with memory only when
// it is first written: what a run holds grows with the most hits of a group in one line,
// not with the buckets' size.
void allocatePositions(WalkScratch& scratch) {
    scratch.positions =
        // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
        std::make_unique_for_overwrite<std::uint32_t[]>(largestGroupCount * bucketSize);
}

}  // namespace ryk
