// The walk's steps, prepared once from the replacement table for every engine.
#include "convert/walk_engine.h"

namespace ryk {

namespace {

std::vector<WalkStep> prepareWalk() {
    std::vector<WalkStep> steps;
    std::size_t plainEntry = 0;
    for (std::size_t index = 0; ReplacementTable[index].groupId != 0; ++index) {
        const ReplacementEntry& entry = ReplacementTable[index];
        if (index == 0 || entry.groupId != ReplacementTable[index - 1].groupId) {
            plainEntry = index;
        }
        if (index < plainEntry + targetKinds.size()) {
            continue;  // the group's targets
        }
        WalkStep step;
        step.groupId = entry.groupId;
        step.startsGroup = index == plainEntry + targetKinds.size();
        step.repeatsSource = !step.startsGroup && entry.text == ReplacementTable[index - 1].text;
        step.source = entry.text;
        for (const TargetKind kind : targetKinds) {
            const std::string_view target = ReplacementTable[plainEntry + indexOf(kind)].text;
            step.replacements.at(indexOf(kind)) = {
                pieceOf({target}),
                pieceOf({reportEndOpening, entry.text, reportEndArrow, target, reportEndClosing}),
            };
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

const std::vector<WalkStep>& walkSteps() {
    static const std::vector<WalkStep> steps = prepareWalk();
    return steps;
}

}  // namespace ryk
