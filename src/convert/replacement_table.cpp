#include "convert/replacement_table.h"

#include <cstddef>

#include "convert/text_encoding.h"

namespace ryk {

namespace {

using Table = std::array<ReplacementEntry, 60>;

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

// The umlauts decomposed: the letter, then U+0308 COMBINING DIAERESIS.
// One line a group, which the formatter cannot keep with entries of two sizes.
// clang-format off
constexpr Table utf8Table{{
    {1, "AE"},   {1, "&Auml;"},        {1, "\xC3\x84", "A\xCC\x88"}, {1, "\xC3\x84", "A\xCC\x88"},
    {2, "ae"},   {2, "&auml;"},        {2, "\xC3\xA4", "a\xCC\x88"}, {2, "\xC3\xA4", "a\xCC\x88"},
    {3, "OE"},   {3, "&Ouml;"},        {3, "\xC3\x96", "O\xCC\x88"},
    {4, "oe"},   {4, "&ouml;"},        {4, "\xC3\xB6", "o\xCC\x88"},
    {5, "UE"},   {5, "&Uuml;"},        {5, "\xC3\x9C", "U\xCC\x88"},
    {6, "ue"},   {6, "&uuml;"},        {6, "\xC3\xBC", "u\xCC\x88"},
    {7, "sz"},   {7, "&szlig;"},       {7, "\xC3\x9F"},
    {8, "Euro"}, {8, "&euro;"},        {8, "\xE2\x82\xAC"},
    {9, "^2"},   {9, "<sup>2</sup>"},  {9, "\xC2\xB2"},
    {10, "^3"},  {10, "<sup>3</sup>"}, {10, "\xC2\xB3"},
    {11, "'"},   {11, "&apos;"},       {11, "'"},
    {12, "'"},   {12, "&lsquo;"},      {12, "\xC2\xB4"},
    {13, "'"},   {13, "&rsquo;"},      {13, "`"},
    {14, "\""},  {14, "&ldquo;"},      {14, "\xE2\x80\x9E"},
    {15, "\""},  {15, "&rdquo;"},      {15, "\xE2\x80\x9C"},
    {16, " < "}, {16, " &lt; "},       {16, " < "},
    {17, " > "}, {17, " &gt; "},       {17, " > "},
    {18, "<<"},  {18, "&laquo;"},      {18, "\xC2\xAB"},
    {19, ">>"},  {19, "&raquo;"},      {19, "\xC2\xBB"},
    {0, ""},
}};
// clang-format on

// No text is longer than replacementTextCapacity; groups are numbered 1, 2, 3 ... up to
// replacementGroupCount without gaps, each holds its two targets and at least one source,
// no source is empty (it would match everywhere), and the table ends with the empty end
// marker.
constexpr bool isWellFormed(const Table& table) {
    std::size_t index = 0;
    std::int32_t group = 1;
    for (; table[index].groupId != 0; ++group) {
        std::size_t placeInGroup = 0;
        for (; table[index].groupId == group; ++index, ++placeInGroup) {
            const std::string_view text = table[index].text;
            if (text.size() > replacementTextCapacity ||
                table[index].decomposed.size() > replacementTextCapacity ||
                (placeInGroup >= 2 && text.empty())) {
                return false;
            }
        }
        if (placeInGroup < 3) {
            return false;
        }
    }
    return group == replacementGroupCount + 1 && index + 1 == table.size() &&
           table[index].text.empty();
}

static_assert(isWellFormed(windows1252Table), "a table must be laid out group by group");
static_assert(isWellFormed(utf8Table), "a table must be laid out group by group");

constexpr bool isUtf8FormOf(std::string_view utf8, std::string_view windows1252) {
    std::size_t at = 0;
    for (const char byte : windows1252) {
        const std::string_view form =
            utf8FormsOfWindows1252.at(static_cast<unsigned char>(byte)).text();
        if (utf8.substr(at, form.size()) != form) {
            return false;
        }
        at += form.size();
    }
    return at == utf8.size();
}

// A base letter of ASCII followed by one combining mark, U+0300 to U+036F (CC 80 to CD AF).
constexpr bool isDecomposedLetter(std::string_view text) {
    return text.size() == 3 && static_cast<unsigned char>(text[0]) < 0x80 &&
           (text[1] == '\xCC' || (text[1] == '\xCD' && static_cast<unsigned char>(text[2]) < 0xB0));
}

// The UTF-8 table holds the Windows-1252 table's entries in UTF-8: the same groups and
// targets, and every source the UTF-8 form of the one at its place, its decomposed form, if
// any, a letter and a combining mark.
constexpr bool mirrorsInUtf8(const Table& utf8, const Table& windows1252) {
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const ReplacementEntry& ours = utf8[index];
        const ReplacementEntry& theirs = windows1252[index];
        const bool isTarget = index < 2 || ours.groupId != utf8[index - 2].groupId;
        const bool sameText =
            isTarget ? ours.text == theirs.text : isUtf8FormOf(ours.text, theirs.text);
        if (ours.groupId != theirs.groupId || !sameText || !theirs.decomposed.empty() ||
            (!ours.decomposed.empty() && (isTarget || !isDecomposedLetter(ours.decomposed)))) {
            return false;
        }
    }
    return true;
}

static_assert(mirrorsInUtf8(utf8Table, windows1252Table),
              "the UTF-8 table must hold the Windows-1252 table's entries in UTF-8");

}  // namespace

const Table ReplacementTable = windows1252Table;
const Table Utf8ReplacementTable = utf8Table;

}  // namespace ryk
