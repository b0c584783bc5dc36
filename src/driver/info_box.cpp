#include "driver/info_box.h"

#include <string>

namespace ryk {

namespace {

constexpr std::size_t noticeLineLength = 76;
constexpr std::size_t noticeLineCount = 5;

// Fixed text for a box of 76 columns: it does not follow the record's width.
constexpr std::string_view builtInNotice =
    "* Ryk - ersetzt Umlaute und scharfes s in Windows-1252, UTF-8 und UTF-16.  *\n"
    "* Copyright (c) 2022-2026 Die Ryk-Autoren. Lizenz: MIT, siehe LICENSE.     *\n"
    "* Ohne Gewaehr. Die Sicherungen .BAK und .TMP bleiben zwei Laeufe lang.    *\n"
    "* Fehler und Wuensche bitte im Fehlerverfolger des Projekts Ryk melden,    *\n"
    "* mit dem Aufruf, allen Meldungen und einer kleinen Beispieldatei.         *\n";

// Five lines of 76 characters that continue the frame, each with its line feed.
constexpr bool continuesTheFrame(std::string_view block) {
    if (block.size() != noticeLineCount * (noticeLineLength + 1)) {
        return false;
    }
    for (std::size_t start = 0; start < block.size(); start += noticeLineLength + 1) {
        const std::string_view line = block.substr(start, noticeLineLength + 1);
        if (!line.starts_with("* ") || !line.ends_with(" *\n")) {
            return false;
        }
    }
    return true;
}

static_assert(continuesTheFrame(builtInNotice),
              "the notice must be five framed lines of 76 characters and a line feed each");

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
    write(console, text);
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
