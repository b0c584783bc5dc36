#include "convert/replacement_table.h"

#include <cstddef>

namespace ryk {

namespace {

// Source bytes are Windows-1252 characters.
constexpr std::array<ReplacementEntry, 60> table{{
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
// replacementGroupCount without gaps, each holds its two targets and at least one source,
// no source is empty (it would match everywhere), and the table ends with the empty end
// marker.
constexpr bool isWellFormed() {
    std::size_t index = 0;
    std::int32_t group = 1;
    for (; table[index].groupId != 0; ++group) {
        std::size_t placeInGroup = 0;
        for (; table[index].groupId == group; ++index, ++placeInGroup) {
            const std::string_view text = table[index].text;
            if (text.size() > replacementTextCapacity || (placeInGroup >= 2 && text.empty())) {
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

static_assert(isWellFormed(), "the replacement table must be laid out group by group");

}  // namespace

const std::array<ReplacementEntry, 60> ReplacementTable = table;

}  // namespace ryk
