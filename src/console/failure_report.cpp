/*
 * Writes a failure's message and then, when the console's tellsCauses is set, a line giving its
 * cause. labelOf picks the line's prefix from the file role. wordsFor turns the platform cause
 * into fixed German words, or falls back to the system's text. causeLine joins the two into one
 * string.
 */
#include "console/failure_report.h"

namespace ryk {

namespace {

std::string_view labelOf(FileRole role) {
    switch (role) {
        case FileRole::input:
            return "  Grund (Eingabe): ";
        case FileRole::output:
            return "  Grund (Ausgabe): ";
        // Both none and any role value outside the enum get the plain label after the switch.
        case FileRole::none:
            break;
    }
    return "  Grund: ";
}

std::string_view wordsFor(const platform::Failure& failure) {
    switch (failure.cause) {
        case platform::FailureCause::notFound:
            return "Datei oder Verzeichnis nicht gefunden";
        case platform::FailureCause::pathNotFound:
            return "Pfad nicht gefunden";
        case platform::FailureCause::accessDenied:
            return "Zugriff verweigert";
        case platform::FailureCause::isDirectory:
            return "ist ein Verzeichnis";
        case platform::FailureCause::noSpace:
            return "kein Platz auf dem Datentraeger";
        case platform::FailureCause::heldOpen:
            return "von einem anderen Programm geoeffnet";
        case platform::FailureCause::notRegularFile:
            return "keine gewoehnliche Datei";
        // These causes have no German wording, so the system's own text is shown for them.
        case platform::FailureCause::nameTaken:
        case platform::FailureCause::outOfMemory:
        case platform::FailureCause::other:
            break;
    }
    // The view may point into failure, so causeLine copies it straight away.
    return failure.systemText;
}

}  // namespace

std::string causeLine(const platform::Failure& failure, FileRole role) {
    std::string line(labelOf(role));
    line += wordsFor(failure);
    return line;
}

void reportFailure(Console& console, std::string_view message, const platform::Failure& failure,
                   FileRole role) {
    writeError(console, message);
    if (!console.tellsCauses) {
        return;
    }
    if (!console.quiet) {
        writeErrorLine(console, "");  // ends the message's line
    }
    writeErrorLine(console, causeLine(failure, role));
}

void writeFailureLineWithCause(Console& console, std::string_view text,
                               const platform::Failure& failure) {
    writeFailureLine(console, text);
    if (console.tellsCauses) {
        writeErrorLine(console, causeLine(failure, FileRole::none));
    }
}

}  // namespace ryk
