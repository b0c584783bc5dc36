#include "reference_walk.h"

#include <cstddef>

#include "convert/replacement_table.h"

namespace ryk::fuzz {

namespace {

bool endsTheWalk(const ReplacementEntry& plainEntry, int groupLimit) {
    return plainEntry.groupId == 0 || plainEntry.text.empty() || plainEntry.groupId > groupLimit;
}

std::string hitReport(std::size_t index, const std::string& source, const std::string& target) {
    return "\n- an Position " + std::to_string(index + 1) + " [" + source + " -> " + target + "], ";
}

// Replaces every hit of source from searchPosition on, one at a time, and moves
// searchPosition behind each inserted target.
void replaceEveryHit(std::string& line, std::string& report, const std::string& source,
                     const std::string& target, std::size_t& searchPosition) {
    for (std::size_t hit = line.find(source, searchPosition); hit != std::string::npos;
         hit = line.find(source, searchPosition)) {
        report += hitReport(hit, source, target);
        line.replace(hit, source.size(), target);
        searchPosition = hit + target.size();
    }
}

}  // namespace

// at() throws, and so aborts the run, should the walk ever leave the table.
std::string walkInPlace(std::string& line, int groupLimit, bool useEntities) {
    std::string report;
    std::size_t index = 0;
    while (!endsTheWalk(ReplacementTable.at(index), groupLimit)) {
        const std::int32_t group = ReplacementTable.at(index).groupId;
        const std::string target(ReplacementTable.at(useEntities ? index + 1 : index).text);
        index += 2;
        std::size_t searchPosition = 0;
        for (; ReplacementTable.at(index).groupId == group; ++index) {
            const std::string source(ReplacementTable.at(index).text);
            replaceEveryHit(line, report, source, target, searchPosition);
            report += searchPosition != 0 ? "\b\b" : "\b";
        }
    }
    return report;
}

}  // namespace ryk::fuzz
