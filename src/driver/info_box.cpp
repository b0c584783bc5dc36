#include "driver/info_box.h"

#include <algorithm>
#include <array>
#include <string>

namespace ryk {

namespace {

constexpr std::size_t noticeLineLength = 76;
constexpr std::size_t noticeLineCount = 5;
constexpr std::size_t noticeSize = noticeLineCount * (noticeLineLength + 1);

// Where the license text lies and where faults are reported depend on how the program was
// built and installed; the build names both.
constexpr std::array<std::string_view, noticeLineCount> noticeLines = {
    "Ryk - ersetzt Umlaute und scharfes s in Windows-1252, UTF-8 und UTF-16.",
    "Copyright (c) 2022-2026 Die Ryk-Autoren. Ohne Gewaehr.",
    "Lizenz: MIT, der Text in " RYK_LICENSE_TEXT_PLACE,
    "Fehler bitte mit Aufruf, Meldungen und kleiner Beispieldatei melden an:",
    RYK_ISSUE_TRACKER,
};

constexpr std::size_t noticeTextRoom = noticeLineLength - 4;

static_assert(std::ranges::all_of(noticeLines,
                                  [](std::string_view text) {
                                      return text.size() <= noticeTextRoom;
                                  }),
              "every line of the notice must fit the frame of 76 columns");

// Fixed text for a box of 76 columns: it does not follow the record's width.
constexpr std::array<char, noticeSize> framedNotice() {
    std::array<char, noticeSize> block{};
    char* next = block.data();
    for (const std::string_view text : noticeLines) {
        next = std::ranges::copy(std::string_view("* "), next).out;
        next = std::ranges::copy(text, next).out;
        next = std::fill_n(next, noticeTextRoom - text.size(), ' ');
        next = std::ranges::copy(std::string_view(" *\n"), next).out;
    }
    return block;
}

constexpr std::array<char, noticeSize> noticeBlock = framedNotice();
constexpr std::string_view builtInNotice(noticeBlock.data(), noticeBlock.size());

void writeBorder(Console& console, std::int16_t width) {
    if (width > 0) {
        write(console, std::string(static_cast<std::size_t>(width), '*'));
    }
    write(console, '\n');
}

void writeRule(Console& console, std::int16_t width) {
    write(console, "* ");
    if (width > 4) {
        write(console, std::string(static_cast<std::size_t>(width - 4), '='));
    }
    write(console, " *\n");
}

template <std::size_t Width>
void capField(std::array<char, Width>& field) {
    field.back() = '\0';
}

void capTextFields(ProgramInfo& info) {
    capField(info.editedFrom);
    capField(info.description);
    capField(info.editedTo);
    capField(info.programFileName);
    capField(info.copyrightBlock);
    capField(info.initials);
    capField(info.version);
}

std::string editLine(const ProgramInfo& info) {
    std::string line = "Edit ";
    line += fieldText(info.version);
    line += " from ";
    line += fieldText(info.editedFrom);
    line += " to ";
    line += fieldText(info.editedTo);
    line += " by ";
    line += fieldText(info.initials);
    return line;
}

}  // namespace

void writeFramedLine(Console& console, std::int16_t width, std::string_view text) {
    write(console, "* ");
    writeGiven(console, text);  // the program's file name among them
    const long room = static_cast<long>(width) - static_cast<long>(2 + text.size());
    if (room > 1) {
        write(console, std::string(static_cast<std::size_t>(room - 1), ' '));
    }
    write(console, "*\n");
}

void printInfoBox(Console& console, ProgramInfo& info) {
    writeBorder(console, info.width);
    capTextFields(info);
    writeFramedLine(console, info.width, fieldText(info.programFileName));
    writeFramedLine(console, info.width, fieldText(info.description));
    writeRule(console, info.width);
    if (info.copyrightBlock.front() == '\0') {
        setFieldText(info.copyrightBlock, builtInNotice);
    }
    write(console, fieldText(info.copyrightBlock));
    writeFramedLine(console, info.width, editLine(info));
    writeBorder(console, info.width);
}

}  // namespace ryk
