/*
 * Builds every replacement table at compile time from the one Windows-1252 table. The UTF-8 table
 * and the two UTF-16 tables, one per byte order, re-encode each entry into fixed arrays, and their
 * views point into those arrays. For each encoding a family of four tables is then made: the sharp
 * s spelled "sz" or "ss", each with or without the capital sharp s as an extra group. Every array
 * that a view points into is a namespace-scope or static constexpr object and is built before the
 * tables that view it. Static asserts check the layout of each table. At run time the functions
 * only select tables and adjust group limits.
 */
#include "convert/replacement_table.h"

#include <cstddef>
#include <string_view>
#include <tuple>

#include "convert/text_encoding.h"

namespace ryk {

namespace {

using Table = ReplacementTableArray;

// Source bytes are Windows-1252 characters.
constexpr Table windows1252Table{{
    {1, "AE"},   {1, "&Auml;"},        {1, "\xC4"},  {1, "\xC4"},  //
    {2, "ae"},   {2, "&auml;"},        {2, "\xE4"},  {2, "\xE4"},  //
    {3, "OE"},   {3, "&Ouml;"},        {3, "\xD6"},                //
    {4, "oe"},   {4, "&ouml;"},        {4, "\xF6"},                //
    {5, "UE"},   {5, "&Uuml;"},        {5, "\xDC"},                //
    {6, "ue"},   {6, "&uuml;"},        {6, "\xFC"},                //
    {7, "sz"},   {7, "&szlig;"},       {7, "\xDF"},                //
    {8, "Euro"}, {8, "&euro;"},        {8, "\x80"},                //
    {9, "^2"},   {9, "<sup>2</sup>"},  {9, "\xB2"},                //
    {10, "^3"},  {10, "<sup>3</sup>"}, {10, "\xB3"},               //
    {11, "'"},   {11, "&apos;"},       {11, "'"},                  //
    {12, "'"},   {12, "&lsquo;"},      {12, "\xB4"},               //
    {13, "'"},   {13, "&rsquo;"},      {13, "`"},                  //
    {14, "\""},  {14, "&ldquo;"},      {14, "\x84"},               //
    {15, "\""},  {15, "&rdquo;"},      {15, "\x93"},               //
    {16, " < "}, {16, " &lt; "},       {16, " < "},                //
    {17, " > "}, {17, " &gt; "},       {17, " > "},                //
    {18, "<<"},  {18, "&laquo;"},      {18, "\xAB"},               //
    {19, ">>"},  {19, "&raquo;"},      {19, "\xBB"},               //
    {0, ""},
}};

// No text is longer than replacementTextCapacity; groups are numbered 1, 2, 3 ... up to
// replacementGroupCount, or one more with the capital sharp s, without gaps, each holds its
// two targets and at least one source, no source is empty (it would match everywhere), and
// the table ends with the empty end marker, behind which every entry is empty too. A table
// with the capital sharp s fills the array up to its end marker.
// UTF-16 texts take two bytes a character: capacity is the longest text in bytes.
constexpr bool isWellFormed(const Table& table, std::size_t capacity = replacementTextCapacity) {
    std::size_t index = 0;
    std::int32_t group = 1;
    // The outer loop ends at the first entry with id 0. In each round the inner loop takes the run
    // of entries numbered group. An id that skips, goes back or repeats a number ends that run
    // early: ids 1,1,1,3 leave group 2 with no entries.
    for (; table[index].groupId != 0; ++group) {
        std::size_t placeInGroup = 0;
        for (; table[index].groupId == group; ++index, ++placeInGroup) {
            const std::string_view text = table[index].text;
            // Both texts are measured, because a decomposed form can be longer than the
            // precomposed one. Only sources, from place 2 on, are tested for being empty.
            if (text.size() > capacity || table[index].decomposed.size() > capacity ||
                (placeInGroup >= 2 && text.empty())) {
                return false;
            }
        }
        // Fewer than three entries means a missing target or no source. A gap is caught here too,
        // because its group takes zero entries.
        if (placeInGroup < 3) {
            return false;
        }
    }
    // The loop starts at index, so the end marker itself is checked as well: everything from it on
    // must have id 0 and empty text.
    for (std::size_t rest = index; rest < table.size(); ++rest) {
        if (table[rest].groupId != 0 || !table[rest].text.empty()) {
            return false;
        }
    }
    // After the last group the counter is one past it, which is 20 for a table of 19 groups. A
    // table of 20 groups must also have its end marker in the last slot, index 62, which is where
    // withCapitalSharpS puts it.
    return group == replacementGroupCount + 1 ||
           (group == largestTableGroupCount + 1 && index + 1 == table.size());
}

static_assert(isWellFormed(windows1252Table), "a table must be laid out group by group");

// The letter of each umlaut, by its Windows-1252 byte: decomposed, the letter is followed by
// U+0308 COMBINING DIAERESIS.
constexpr char letterOfUmlaut(unsigned char byte) {
    // Only these six bytes map to a letter. The '\0' returned for any other byte tells the callers
    // to build no decomposed form.
    switch (byte) {
        case 0xC4:
            return 'A';
        case 0xE4:
            return 'a';
        case 0xD6:
            return 'O';
        case 0xF6:
            return 'o';
        case 0xDC:
            return 'U';
        case 0xFC:
            return 'u';
        default:
            return '\0';
    }
}
// Appended after the base letter to make a UTF-8 decomposed form.
constexpr std::string_view combiningDiaeresis = "\xCC\x88";

// The bytes of an entry's texts in UTF-8, for the table's views to show.
struct Utf8Texts {
    // The table's string_views point into these arrays, so the arrays must live as long as the
    // table; they are kept in the constexpr utf8Texts.
    std::array<char, replacementTextCapacity> text{};
    std::size_t textSize = 0;
    std::array<char, replacementTextCapacity> decomposed{};
    std::size_t decomposedSize = 0;
};

// Uses at() so that a text too long for the array stops the build. In these constant evaluations
// the throw from at() is not allowed, so the build fails instead of writing out of bounds.
constexpr void append(std::array<char, replacementTextCapacity>& bytes, std::size_t& size,
                      std::string_view text) {
    for (const char byte : text) {
        bytes.at(size++) = byte;
    }
}

// An entry is a source when the entry two places before it is in the same group, so from the third
// place of its group on. Index 2, a group-1 source, qualifies. Index 4, the plain target of group
// 2 two places after a group-1 source, does not.
constexpr bool isSourceEntry(const Table& table, std::size_t index) {
    return index >= 2 && table.at(index).groupId == table.at(index - 2).groupId;
}

constexpr std::array<Utf8Texts, std::tuple_size_v<Table>> utf8Texts = [] {
    std::array<Utf8Texts, std::tuple_size_v<Table>> texts{};
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const std::string_view text = windows1252Table.at(index).text;
        Utf8Texts& utf8 = texts.at(index);
        // Targets are copied unchanged. Sources are re-encoded byte by byte through
        // utf8FormsOfWindows1252, so a one-byte source can become several bytes.
        if (!isSourceEntry(windows1252Table, index)) {
            append(utf8.text, utf8.textSize, text);  // the targets are ASCII
            continue;
        }
        for (const char byte : text) {
            append(utf8.text, utf8.textSize,
                   utf8FormsOfWindows1252.at(static_cast<unsigned char>(byte)).text());
        }
        // Only a one-byte source can be an umlaut. For example, source 0xE4 gets the decomposed
        // form 'a' followed by the diaeresis. Longer sources keep an empty decomposed form.
        const char letter =
            text.size() == 1 ? letterOfUmlaut(static_cast<unsigned char>(text[0])) : '\0';
        if (letter != '\0') {
            append(utf8.decomposed, utf8.decomposedSize, {&letter, 1});
            append(utf8.decomposed, utf8.decomposedSize, combiningDiaeresis);
        }
    }
    return texts;
}();

// Built after utf8Texts, whose arrays its views point into. Group ids are copied, so this table
// matches the Windows-1252 table entry by entry.
constexpr Table utf8Table = [] {
    Table table{};
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Utf8Texts& texts = utf8Texts.at(index);
        table.at(index) = {windows1252Table.at(index).groupId,
                           {texts.text.data(), texts.textSize},
                           {texts.decomposed.data(), texts.decomposedSize}};
    }
    return table;
}();

static_assert(isWellFormed(utf8Table), "a table must be laid out group by group");

// The bytes of an entry's texts in UTF-16: two for every character of the Windows-1252
// entry, each in Basic Multilingual Plane.
struct Utf16Texts {
    // isWellFormed is called with this doubled capacity for the UTF-16 families.
    std::array<char, 2 * replacementTextCapacity> text{};
    std::size_t textSize = 0;
    std::array<char, 2 * replacementTextCapacity> decomposed{};
    std::size_t decomposedSize = 0;
};

// Writes the unit as two bytes, high byte first when bigEndian is set. For example, 0x0308 gives
// 0x03 0x08 in big-endian order and 0x08 0x03 in little-endian order. Bits above 16 are dropped,
// so only code points up to 0xFFFF may be passed.
constexpr void appendUnit(std::array<char, 2 * replacementTextCapacity>& bytes, std::size_t& size,
                          char32_t unit, bool bigEndian) {
    const auto high = static_cast<char>(unit >> 8U);
    const auto low = static_cast<char>(unit & 0xFFU);
    bytes.at(size++) = bigEndian ? high : low;
    bytes.at(size++) = bigEndian ? low : high;
}

constexpr std::array<Utf16Texts, std::tuple_size_v<Table>> utf16TextsOf(bool bigEndian) {
    std::array<Utf16Texts, std::tuple_size_v<Table>> texts{};
    for (std::size_t index = 0; index < texts.size(); ++index) {
        const std::string_view text = windows1252Table.at(index).text;
        Utf16Texts& utf16 = texts.at(index);
        // Unlike in the UTF-8 table, targets are converted here as well, because in UTF-16 an
        // ASCII target also takes two bytes per character: "ae" becomes four bytes.
        for (const char byte : text) {
            appendUnit(utf16.text, utf16.textSize,
                       codePointOfWindows1252(static_cast<unsigned char>(byte)), bigEndian);
        }
        // Targets also pass through this loop, and the isSourceEntry test keeps them from ever
        // getting a decomposed form.
        const char letter = isSourceEntry(windows1252Table, index) && text.size() == 1
                                ? letterOfUmlaut(static_cast<unsigned char>(text[0]))
                                : '\0';
        if (letter != '\0') {
            appendUnit(utf16.decomposed, utf16.decomposedSize, static_cast<char32_t>(letter),
                       bigEndian);
            appendUnit(utf16.decomposed, utf16.decomposedSize, 0x0308, bigEndian);
        }
    }
    return texts;
}

constexpr std::array<Utf16Texts, std::tuple_size_v<Table>> utf16LittleEndianTexts =
    utf16TextsOf(false);
constexpr std::array<Utf16Texts, std::tuple_size_v<Table>> utf16BigEndianTexts = utf16TextsOf(true);

constexpr Table utf16TableOf(const std::array<Utf16Texts, std::tuple_size_v<Table>>& texts) {
    Table table{};
    for (std::size_t index = 0; index < table.size(); ++index) {
        const Utf16Texts& utf16 = texts.at(index);
        table.at(index) = {windows1252Table.at(index).groupId,
                           {utf16.text.data(), utf16.textSize},
                           {utf16.decomposed.data(), utf16.decomposedSize}};
    }
    return table;
}

constexpr Table utf16LittleEndianTable = utf16TableOf(utf16LittleEndianTexts);
constexpr Table utf16BigEndianTable = utf16TableOf(utf16BigEndianTexts);

// ---- The spellings of the sharp s -----------------------------------------------------

// What the choices of a table put in, in the table's encoding: the plain target "ss" of the
// sharp s, and the capital sharp s U+1E9E with its targets.
struct SharpSTexts {
    std::string_view ss;
    std::string_view capitalSz;
    std::string_view capitalSs;
    std::string_view capitalEntity;
    std::string_view capitalSource;
};

// The last view is the capital sharp s itself in UTF-8, the source of the capital group.
constexpr SharpSTexts utf8SharpSTexts{"ss", "SZ", "SS", "&#7838;", "\xE1\xBA\x9E"};

// A text in UTF-16, from its code points, all in Basic Multilingual Plane.
struct Utf16Text {
    std::array<char, 2 * replacementTextCapacity> bytes{};
    std::size_t size = 0;

    [[nodiscard]] constexpr std::string_view view() const { return {bytes.data(), size}; }
};

constexpr Utf16Text utf16TextOf(std::u32string_view points, bool bigEndian) {
    Utf16Text text;
    for (const char32_t point : points) {
        appendUnit(text.bytes, text.size, point, bigEndian);
    }
    return text;
}

// The texts are static constexpr members so that the views in texts point into storage that lasts
// for the whole program. There is one instantiation per byte order.
template <bool BigEndian>
struct Utf16SharpS {
    static constexpr Utf16Text ss = utf16TextOf(U"ss", BigEndian);
    static constexpr Utf16Text capitalSz = utf16TextOf(U"SZ", BigEndian);
    static constexpr Utf16Text capitalSs = utf16TextOf(U"SS", BigEndian);
    static constexpr Utf16Text capitalEntity = utf16TextOf(U"&#7838;", BigEndian);
    static constexpr Utf16Text capitalSource = utf16TextOf(U"\u1E9E", BigEndian);
    static constexpr SharpSTexts texts{ss.view(), capitalSz.view(), capitalSs.view(),
                                       capitalEntity.view(), capitalSource.view()};
};

// The place of the first entry of group in table.
constexpr std::size_t firstEntryOf(const Table& table, std::int32_t group) {
    // A linear search from the start. The group must be in the table; if it is not, at() runs past
    // the end and, in these constant evaluations, the build fails.
    std::size_t index = 0;
    while (table.at(index).groupId != group) {
        ++index;
    }
    return index;
}

// The table is taken by value and only the copy is changed: the first entry of the sharp s's
// group, its plain target, is replaced, for example "sz" by "ss".
constexpr Table withSharpSAs(Table table, std::string_view plain) {
    table.at(firstEntryOf(table, sharpSGroup)).text = plain;
    return table;
}

// The table with the capital sharp s as the group after the sharp s's, the later groups
// numbered one higher.
constexpr Table withCapitalSharpS(const Table& table, std::string_view plain,
                                  const SharpSTexts& texts) {
    // The capital group goes where group sharpSGroup + 1 begins. That is index 23 in these tables:
    // two groups of four entries and five groups of three come before it.
    const std::size_t inserted = firstEntryOf(table, sharpSGroup + 1);
    // The capital group has one source and no decomposed form. Its plain target is the plain
    // argument, "SZ" or "SS".
    const std::array<ReplacementEntry, 3> capital{{{sharpSGroup + 1, plain},
                                                   {sharpSGroup + 1, texts.capitalEntity},
                                                   {sharpSGroup + 1, texts.capitalSource}}};
    Table with{};
    for (std::size_t index = 0; index < inserted; ++index) {
        with.at(index) = table.at(index);
    }
    for (std::size_t index = 0; index < capital.size(); ++index) {
        with.at(inserted + index) = capital.at(index);
    }
    // The remaining entries move three places on, and each nonzero id goes up by one. The loop
    // stops at index 59, so old entries 23 to 59 land at 26 to 62. The end marker keeps id 0 and
    // takes the last slot, and the old empty entries 60 to 62 are dropped.
    for (std::size_t index = inserted; index + capital.size() < with.size(); ++index) {
        ReplacementEntry entry = table.at(index);
        entry.groupId += entry.groupId != 0 ? 1 : 0;
        with.at(index + capital.size()) = entry;
    }
    return with;
}

// An encoding's tables by choice: the sharp s spelled "sz" or "ss", with or without the
// capital sharp s.
struct TableFamily {
    Table sz;
    Table ss;
    Table szWithCapital;
    Table ssWithCapital;
};

// The ss table is built once and is also the base of the ss table with the capital group, so that
// table pairs "ss" with "SS", while the sz variant pairs "sz" with "SZ".
constexpr TableFamily familyOf(const Table& table, const SharpSTexts& texts) {
    const Table ss = withSharpSAs(table, texts.ss);
    return {table, ss, withCapitalSharpS(table, texts.capitalSz, texts),
            withCapitalSharpS(ss, texts.capitalSs, texts)};
}

constexpr bool isWellFormed(const TableFamily& family,
                            std::size_t capacity = replacementTextCapacity) {
    return isWellFormed(family.sz, capacity) && isWellFormed(family.ss, capacity) &&
           isWellFormed(family.szWithCapital, capacity) &&
           isWellFormed(family.ssWithCapital, capacity);
}

// The families are constexpr objects at namespace scope, so the returned reference stays valid.
const Table& tableIn(const TableFamily& family, TableChoice choice) {
    if (choice.capitalSharpS) {
        return choice.sharpS == SharpS::ss ? family.ssWithCapital : family.szWithCapital;
    }
    return choice.sharpS == SharpS::ss ? family.ss : family.sz;
}

// Windows-1252 has no capital sharp s: its family holds no table with it.
constexpr TableFamily windows1252Family = [] {
    // Both capital slots repeat the tables without the capital group, so for Windows-1252
    // choice.capitalSharpS changes nothing.
    const Table ss = withSharpSAs(windows1252Table, "ss");
    return TableFamily{windows1252Table, ss, windows1252Table, ss};
}();
constexpr TableFamily utf8Family = familyOf(utf8Table, utf8SharpSTexts);
constexpr TableFamily utf16LittleEndianFamily =
    familyOf(utf16LittleEndianTable, Utf16SharpS<false>::texts);
constexpr TableFamily utf16BigEndianFamily =
    familyOf(utf16BigEndianTable, Utf16SharpS<true>::texts);

static_assert(isWellFormed(windows1252Family) && isWellFormed(utf8Family) &&
                  isWellFormed(utf16LittleEndianFamily, 2 * replacementTextCapacity) &&
                  isWellFormed(utf16BigEndianFamily, 2 * replacementTextCapacity),
              "a table must be laid out group by group");

}  // namespace

// These are copies of the tables for the default choice: "sz" and no capital sharp s. Their views
// still point into the constexpr storage above.
const Table ReplacementTable = windows1252Table;
const Table Utf8ReplacementTable = utf8Table;
const Table Utf16LittleEndianReplacementTable = utf16LittleEndianTable;
const Table Utf16BigEndianReplacementTable = utf16BigEndianTable;

int groupLimitIn(const Table& table, int groupLimit) {
    // Only a table with the capital sharp s has a group-20 entry at index 61, just before its end
    // marker. In the other tables that slot is empty, with id 0.
    const bool holdsCapitalSharpS = table.at(table.size() - 2).groupId == largestTableGroupCount;
    if (!holdsCapitalSharpS || groupLimit < sharpSGroup) {
        return groupLimit;
    }
    // From the sharp s's group on, the limit moves up by one. Limit 7 gives 8, so the capital
    // group comes with the sharp s; limit 12 gives 13; any limit of 19 or more gives 20. Limits
    // below 7 pass through unchanged.
    return groupLimit >= replacementGroupCount ? largestTableGroupCount : groupLimit + 1;
}

std::string_view mixedCaseTargetOf(std::int32_t group, std::string_view plainTarget) {
    constexpr std::array<std::array<std::string_view, 2>, 3> capitalUmlauts{{
        {"AE", "Ae"},
        {"OE", "Oe"},
        {"UE", "Ue"},
    }};
    // Below the sharp s's group only the plain targets "AE", "OE" and "UE" match. The lower-case
    // umlaut groups, and any other spelling, get an empty result.
    if (group >= sharpSGroup) {
        return {};
    }
    for (const auto& [capital, mixed] : capitalUmlauts) {
        if (plainTarget == capital) {
            return mixed;
        }
    }
    return {};
}

const Table& windows1252TableOf(TableChoice choice) { return tableIn(windows1252Family, choice); }

const Table& utf8TableOf(TableChoice choice) { return tableIn(utf8Family, choice); }

const Table& utf16TableOf(TableChoice choice, bool bigEndian) {
    return tableIn(bigEndian ? utf16BigEndianFamily : utf16LittleEndianFamily, choice);
}

}  // namespace ryk
