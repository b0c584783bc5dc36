#include "console/console.h"

namespace ryk {

namespace {

void writeIn(Presentation presentation, std::ostream& out, std::string_view bytes) {
    if (presentation != nullptr) {
        presentation(out, bytes);
    } else {
        writeAsTheyAre(out, bytes);
    }
}

}  // namespace

char* placeLargeCount(char* at, std::size_t count) { return placeNumber(at, count); }

void writeAsTheyAre(std::ostream& out, std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void handToStandardOutput(Console& console, std::string_view bytes) {
    if (console.quiet) {
        return;
    }
    writeIn(console.presentation != nullptr ? console.presentation : console.ownTextOnOutput,
            console.out, bytes);
}

void presentStandardOutput(Console& console, Presentation presentation) {
    drain(console.pending, toStandardOutput(console));
    console.presentation = presentation;
}

void flush(Console& console) {
    drain(console.pending, toStandardOutput(console));
    console.out.flush();
}

void writeError(Console& console, std::string_view message) {
    flush(console);
    if (console.quiet) {
        std::string line(message);
        line += '\n';
        writeIn(console.ownTextOnError, console.err, line);
    } else {
        writeIn(console.ownTextOnError, console.err, message);
    }
    console.err.flush();
}

void writeFailureLine(Console& console, std::string_view text) {
    if (console.quiet) {
        writeError(console, text);
        return;
    }
    write(console, text);
    endLine(console);
}

}  // namespace ryk
