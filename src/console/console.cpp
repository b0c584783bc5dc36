/*
 * Routes the report's bytes to the two streams: standard output goes through the pending block and
 * a presentation, standard error is written only after that block is drained, and failure lines
 * switch between the streams when the run is quiet.
 */
#include "console/console.h"

namespace ryk {

namespace {

// With no presentation, the bytes reach the stream unchanged.
void writeIn(Presentation presentation, std::ostream& out, std::string_view bytes) {
    if (presentation != nullptr) {
        presentation(out, bytes);
    } else {
        writeAsTheyAre(out, bytes);
    }
}

// A message as a stream that shows control characters, or not, is to show it.
std::string shownMessage(std::string_view message, bool controlsShown) {
    if (!controlsShown) {
        return std::string(message);
    }
    std::string shown;
    appendWithControlsShown(message, GivenBytes::utf8, shown);
    return shown;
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
    // A text's presentation, while it is set, takes the place of the form used for the program's
    // own texts.
    writeIn(console.presentation != nullptr ? console.presentation : console.ownTextOnOutput,
            console.out, bytes);
}

void presentStandardOutput(Console& console, Presentation presentation) {
    // Draining first hands on the bytes written so far in the old form, before the new
    // presentation takes effect.
    drain(console.pending, toStandardOutput(console));
    console.presentation = presentation;
}

void flush(Console& console) {
    drain(console.pending, toStandardOutput(console));
    console.out.flush();
}

void writeWithControlsShown(Console& console, std::string_view text, GivenBytes bytes,
                            std::string_view tail) {
    std::string shown;
    appendWithControlsShown(text, bytes, shown);
    write(console, shown, tail);
}

void writeError(Console& console, std::string_view message) {
    flush(console);
    std::string line = shownMessage(message, console.controlsShownOnError);
    if (console.quiet) {
        line += '\n';
    }
    writeIn(console.ownTextOnError, console.err, line);
    console.err.flush();
}

// The line end is the program's own, never a control character of the text.
void writeErrorLine(Console& console, std::string_view text) {
    flush(console);
    std::string line = shownMessage(text, console.controlsShownOnError);
    line += '\n';
    writeIn(console.ownTextOnError, console.err, line);
    console.err.flush();
}

void writeFailureLine(Console& console, std::string_view text) {
    // In a quiet run writeError adds the line end, so none is appended here.
    if (console.quiet) {
        writeError(console, text);
        return;
    }
    // Otherwise the whole line, its own words included, is written as a given text, so a terminal
    // sees its control characters in caret notation.
    writeGiven(console, text);
    endLine(console);
}

}  // namespace ryk
