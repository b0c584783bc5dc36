// Builds the converter's expected console texts, so that tests state a report piece by piece.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace ryk::test {

inline constexpr std::string_view converterHeading =
    "\nDatei mit Umlaute als 1. und Neu und ohne als 2. oeffenen!\n"
    "----------------------------------------------------------\n";
inline constexpr std::string_view columnHeader =
    "Zeile(Laenge): an Position ... Austausch [Von -> Zu], ...\n";

inline std::string repeat(std::string_view text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A source entry that ends with the search position at 0, and one that does not.
inline constexpr std::string_view miss = "\b";
inline constexpr std::string_view after = "\b\b";

inline std::string hit(std::size_t position, std::string_view source, std::string_view target) {
    return "\n- an Position " + std::to_string(position) + " [" + std::string(source) + " -> " +
           std::string(target) + "], ";
}

inline std::string lineReport(int number, std::string_view line) {
    return "\n" + std::to_string(number) + "(" + std::to_string(line.size()) +
           "): " + std::string(line) + ": ";
}

// The nine single backspaces of a line in which the seven umlaut groups find nothing.
inline std::string nothingFound() { return std::string(9, '\b'); }

inline std::string notOpened(std::string_view path) {
    return "Die Datei " + std::string(path) + " wurde NICHT erfolgreich geoeffnet!";
}

inline std::string sameFileRefused(std::string_view output, std::string_view input) {
    return "Die Datei " + std::string(output) + " ist dieselbe Datei wie " + std::string(input) +
           " und wurde NICHT geoeffnet!";
}

}  // namespace ryk::test

namespace ryk::test {

// The bytes a text written with line feeds has once the platform's text mode has stored it:
// on Windows every line feed on the console, and every bare line feed that ends a line of a
// converted file, becomes CR LF.
inline std::string inTextMode(std::string_view text) {
    std::string stored;
    for (const char character : text) {
        if (character == '\n') {
            stored += platform::systemLineEnd();
        } else {
            stored += character;
        }
    }
    return stored;
}

// The parts of text between the separators: one more than there are separators.
inline std::vector<std::string> splitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t end = text.find(separator); end != std::string_view::npos;
         start = end + 1, end = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, end - start));
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

// The lines of a console text, sorted, so that reports whose entries come in the
// platform's order can be compared.
inline std::vector<std::string> sortedLines(std::string_view text) {
    std::vector<std::string> lines = splitAt(text, '\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

inline std::vector<std::string> sortedLines(const std::vector<std::string>& lines) {
    std::vector<std::string> sorted = lines;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

inline std::string cascadeClosing(int count) {
    return std::to_string(count) + " Dateien durch die 2. stufige Kaskade gefuehrt!";
}

// The pattern the program lists an absolute directory with.
inline std::string searchPatternOf(const std::string& directory) {
    return directory + platform::pathSeparator() + "*";
}

inline std::string directoryOpened(const std::string& searchPattern) {
    return "Verzeichnis " + searchPattern +
           " existiert, wird aufgesucht und Inhalt kann gelesen werden!\n";
}

}  // namespace ryk::test
