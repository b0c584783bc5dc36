// Builds the converter's expected console texts, so that tests state a report piece by piece.
#pragma once

#include <string>
#include <string_view>

namespace ryk::test {

inline constexpr std::string_view converterHeading =
    "\nDatei mit Umlaute als 1. und Neu und ohne als 2. oeffenen!\n"
    "----------------------------------------------------------\n";
inline constexpr std::string_view columnHeader =
    "Zeile(Laenge): an Position ... Austausch [Von -> Zu], ...\n";

// A source entry that ends with the search position at 0, and one that does not.
inline constexpr std::string_view miss = "\b";
inline constexpr std::string_view after = "\b\b";

inline std::string hit(std::size_t position, std::string_view source, std::string_view target) {
    return "\n- an Position " + std::to_string(position) + " [" + std::string(source) + " -> " +
           std::string(target) + "], ";
}

inline std::string lineReport(int number, std::string_view line) {
    return "\n" + std::to_string(number) + "(" + std::to_string(line.size()) + "): " +
           std::string(line) + ": ";
}

// The nine single backspaces of a line in which the seven umlaut groups find nothing.
inline std::string nothingFound() { return std::string(9, '\b'); }

inline std::string notOpened(std::string_view path) {
    return "Die Datei " + std::string(path) + " wurde NICHT erfolgreich geoeffnet!";
}

}  // namespace ryk::test
