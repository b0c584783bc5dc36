// Each source of each group in turn is searched in the line as the sources before it
// rewrote it, and every hit is replaced and reported where it lies. The line is rewritten
// once per source that finds anything, into a second buffer, so that a line full of hits
// costs a copy per source and not one per hit.
#include "convert/replacement_walk.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "convert/encodings.h"

namespace ryk {

namespace {

constexpr std::size_t none = std::string_view::npos;

// The search for a source entry's hits in one line: its forms, and the next place of each
// form, searched again only once the search has passed it, so that the line is searched
// once per form and not once per hit.
struct FormSearch {
    std::array<std::string_view, 2> forms;
    std::array<std::size_t, 2> next{0, 0};
    std::array<bool, 2> searched{false, false};
};

struct Hit {
    std::size_t index = none;
    std::string_view form;
};

// The first place at or after from where a form stands in line.
Hit firstHit(FormSearch& search, std::string_view line, std::size_t from) {
    Hit first;
    for (std::size_t form = 0; form < search.forms.size(); ++form) {
        if (search.forms.at(form).empty()) {
            continue;
        }
        if (!search.searched.at(form) || search.next.at(form) < from) {
            search.next.at(form) = line.find(search.forms.at(form), from);
            search.searched.at(form) = true;
        }
        if (search.next.at(form) < first.index) {
            first = {search.next.at(form), search.forms.at(form)};
        }
    }
    return first;
}

void reportHit(std::string& report, std::size_t position, std::string_view source,
               std::string_view target) {
    report += "\n- an Position ";
    report += std::to_string(position);
    report += " [";
    report += source;
    report += " -> ";
    report += target;
    report += "], ";
}

// Replaces every hit of the entry at or after searchPosition by target, building the
// rewritten line in rewritten, and returns the search position that follows: the index
// behind the last inserted target, or the given one when nothing was found.
std::size_t replaceSource(std::string_view& line, const ReplacementEntry& entry,
                          std::string_view target, TextEncoding encoding,
                          std::size_t searchPosition, std::string& rewritten, std::string& report) {
    FormSearch search{{entry.text, entry.decomposed}};
    Hit hit = firstHit(search, line, searchPosition);
    if (hit.index == none) {
        return searchPosition;
    }
    rewritten.assign(line.substr(0, hit.index));
    std::size_t characters = reportedLength(rewritten, encoding);
    while (hit.index != none) {
        reportHit(report, characters + 1, hit.form, target);
        rewritten += target;
        characters += reportedLength(target, encoding);
        searchPosition = rewritten.size();
        const std::size_t rest = hit.index + hit.form.size();
        hit = firstHit(search, line, rest);
        const std::string_view stretch = line.substr(rest, hit.index - rest);
        rewritten += stretch;
        characters += reportedLength(stretch, encoding);
    }
    line = rewritten;
    return searchPosition;
}

}  // namespace

std::string_view walkStepByStep(std::string_view line, const ReplacementTableArray& table,
                                const ConversionOptions& options, TextEncoding encoding,
                                std::string& rewritten, std::string& spare, std::string& report) {
    const int limit = groupLimitIn(table, options.groupLimit);
    std::size_t entry = 0;
    while (table.at(entry).groupId != 0 && table.at(entry).groupId <= limit) {
        const std::int32_t group = table.at(entry).groupId;
        const std::string_view target = table.at(entry + indexOf(options.target)).text;
        entry += targetKinds.size();
        std::size_t searchPosition = 0;  // shared by the sources of the group
        for (; table.at(entry).groupId == group; ++entry) {
            // Into whichever buffer does not hold the line as it is.
            std::string& into = line.data() == rewritten.data() ? spare : rewritten;
            searchPosition = replaceSource(line, table.at(entry), target, encoding, searchPosition,
                                           into, report);
            report += searchPosition != 0 ? "\b\b" : "\b";
        }
    }
    return line;
}

}  // namespace ryk
