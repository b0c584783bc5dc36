// Each source of each group in turn is searched in the line as the sources before it
// rewrote it, and every hit is replaced and reported where it lies. The line is rewritten
// once per source that finds anything, into a second buffer, so that a line full of hits
// costs a copy per source and not one per hit.
#include "convert/replacement_walk.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "convert/encodings.h"
#include "convert/unicode_categories.h"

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

// A character of a line: its code point and its bytes; a byte that begins no well-formed
// UTF-8 character is one of its own, of no code point.
struct Character {
    std::optional<char32_t> point;
    std::size_t size = 1;
};

Character utf8CharacterAt(std::string_view line, std::size_t index) {
    const auto lead = static_cast<unsigned char>(line[index]);
    if (lead < 0x80) {
        return {lead, 1};
    }
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (size == 0 || index + size > line.size()) {
        return {};
    }
    char32_t point = lead & (0x7FU >> size);
    for (std::size_t place = 1; place < size; ++place) {
        const auto continuation = static_cast<unsigned char>(line[index + place]);
        if ((continuation & 0xC0U) != 0x80) {
            return {};
        }
        point = (point << 6U) | (continuation & 0x3FU);
    }
    return {point, size};
}

Character characterAt(std::string_view line, std::size_t index, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        return utf8CharacterAt(line, index);
    }
    return {codePointOfWindows1252(static_cast<unsigned char>(line[index])), 1};
}

// Whether the first character at or after index that is no combining mark is a lower-case
// letter. The groups before a capital umlaut's are the other umlauts, whose targets begin
// with a letter of their own case, so the line as they rewrote it tells what the line as
// read tells.
bool lowerCaseLetterFollows(std::string_view line, std::size_t index, TextEncoding encoding) {
    while (index < line.size()) {
        const Character character = characterAt(line, index, encoding);
        if (!character.point || !isCombiningMark(*character.point)) {
            return character.point && isLowerCaseLetter(*character.point);
        }
        index += character.size;
    }
    return false;
}

// What a source's hits become: target, or beforeLowerCase where a lower-case letter follows
// the hit and beforeLowerCase is not empty.
struct Targets {
    std::string_view target;
    std::string_view beforeLowerCase;
};

std::string_view targetOfHit(const Targets& targets, std::string_view line, std::size_t rest,
                             TextEncoding encoding) {
    return !targets.beforeLowerCase.empty() && lowerCaseLetterFollows(line, rest, encoding)
               ? targets.beforeLowerCase
               : targets.target;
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
                          const Targets& targets, TextEncoding encoding, std::size_t searchPosition,
                          std::string& rewritten, std::string& report) {
    FormSearch search{{entry.text, entry.decomposed}};
    Hit hit = firstHit(search, line, searchPosition);
    if (hit.index == none) {
        return searchPosition;
    }
    rewritten.assign(line.substr(0, hit.index));
    std::size_t characters = reportedLength(rewritten, encoding);
    while (hit.index != none) {
        const std::size_t rest = hit.index + hit.form.size();
        const std::string_view target = targetOfHit(targets, line, rest, encoding);
        reportHit(report, characters + 1, hit.form, target);
        rewritten += target;
        characters += reportedLength(target, encoding);
        searchPosition = rewritten.size();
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
        const Targets targets{target, options.mixedCase && options.target == TargetKind::plain
                                          ? mixedCaseTargetOf(group, target)
                                          : std::string_view{}};
        entry += targetKinds.size();
        std::size_t searchPosition = 0;  // shared by the sources of the group
        for (; table.at(entry).groupId == group; ++entry) {
            // Into whichever buffer does not hold the line as it is.
            std::string& into = line.data() == rewritten.data() ? spare : rewritten;
            searchPosition = replaceSource(line, table.at(entry), targets, encoding, searchPosition,
                                           into, report);
            report += searchPosition != 0 ? "\b\b" : "\b";
        }
    }
    return line;
}

}  // namespace ryk
