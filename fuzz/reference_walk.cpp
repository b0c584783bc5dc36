/*
 * Rewrites a line by walking a replacement table group by group, as a plain reference. The line is
 * decoded into code points; Windows-1252 takes each byte's value as one code point, and other
 * encodings go through the plain UTF-8 decoder, which must accept the text. Each group's sources
 * are found and replaced one hit at a time by findFirst and replaceEveryHit, and each hit and each
 * source entry adds to a report string. The table's layout is read from its entries: a plain
 * target, then an entity target, then the sources that share their group id.
 */
#include "reference_walk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/replacement_table.h"
#include "expect.h"
#include "support/plain_utf8.h"

namespace ryk::fuzz {

namespace {

using Characters = std::u32string;

Characters decoded(std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::windows1252) {
        Characters characters;
        for (const char byte : text) {
            characters += static_cast<char32_t>(static_cast<unsigned char>(byte));
        }
        return characters;
    }
    const std::optional<Characters> characters = test::decodeUtf8(text);
    expect(characters.has_value(), "the reference walk was given ill-formed UTF-8");
    return *characters;
}

// Anything other than UTF-8 is written back one byte per code point, which keeps exactly the bytes
// that decoded read as Windows-1252.
std::string encoded(const Characters& characters, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) {
        return test::encodeUtf8(characters);
    }
    std::string bytes;
    for (const char32_t character : characters) {
        bytes += static_cast<char>(character);
    }
    return bytes;
}

// A group id of 0 or an entry with empty text marks the end of the table, and the walk also stops
// at the first group whose id exceeds groupLimit.
bool endsTheWalk(const ReplacementEntry& plainEntry, int groupLimit) {
    return plainEntry.groupId == 0 || plainEntry.text.empty() || plainEntry.groupId > groupLimit;
}

std::string hitReport(std::size_t index, const std::string& source, const std::string& target) {
    // Positions are 1-based counts of code points, not bytes: a hit at index 0 is reported as
    // position 1.
    return "\n- an Position " + std::to_string(index + 1) + " [" + source + " -> " + target + "], ";
}

// The place of whichever form comes first at or after from, and which form it is.
struct Found {
    std::size_t index = Characters::npos;
    const Characters* form = nullptr;
};

Found findFirst(const Characters& line, const std::vector<Characters>& forms, std::size_t from) {
    Found first;
    for (const Characters& form : forms) {
        const std::size_t index = line.find(form, from);
        // The strict less-than keeps the earlier form on a tie, so an entry's text wins over its
        // decomposed form at the same place. With no hit, index stays npos and form stays null.
        if (index < first.index) {
            first = {index, &form};
        }
    }
    return first;
}

// Replaces every hit of any form from searchPosition on, one at a time, and moves
// searchPosition behind each inserted target.
void replaceEveryHit(Characters& line, std::string& report, const std::vector<Characters>& forms,
                     const Characters& target, std::size_t& searchPosition, TextEncoding encoding) {
    for (Found hit = findFirst(line, forms, searchPosition); hit.form != nullptr;
         hit = findFirst(line, forms, searchPosition)) {
        report += hitReport(hit.index, encoded(*hit.form, encoding), encoded(target, encoding));
        line.replace(hit.index, hit.form->size(), target);
        // Searching on from behind the inserted target keeps a target that contains a source from
        // being found again, which would otherwise loop forever.
        searchPosition = hit.index + target.size();
    }
}

std::vector<Characters> formsOf(const ReplacementEntry& entry, TextEncoding encoding) {
    std::vector<Characters> forms{decoded(entry.text, encoding)};
    if (!entry.decomposed.empty()) {
        forms.push_back(decoded(entry.decomposed, encoding));
    }
    return forms;
}

}  // namespace

// at() throws, and so aborts the run, should the walk ever leave the table.
std::string walkInPlace(std::string& line, int groupLimit, bool useEntities,
                        TextEncoding encoding) {
    const auto& table = encoding == TextEncoding::utf8 ? Utf8ReplacementTable : ReplacementTable;
    Characters characters = decoded(line, encoding);
    std::string report;
    std::size_t index = 0;
    while (!endsTheWalk(table.at(index), groupLimit)) {
        const std::int32_t group = table.at(index).groupId;
        // Each group starts with its plain target, followed by its entity target; useEntities
        // picks the second one.
        const Characters target = decoded(table.at(useEntities ? index + 1 : index).text, encoding);
        index += 2;
        std::size_t searchPosition = 0;
        // searchPosition carries over all of the group's sources, so a later source is only sought
        // behind the last target inserted in this group.
        for (; table.at(index).groupId == group; ++index) {
            replaceEveryHit(characters, report, formsOf(table.at(index), encoding), target,
                            searchPosition, encoding);
            // Two backspaces are added once a hit has moved searchPosition off zero, and one
            // before that.
            report += searchPosition != 0 ? "\b\b" : "\b";
        }
    }
    line = encoded(characters, encoding);
    return report;
}

}  // namespace ryk::fuzz
