/*
 * Splits entry names at their last four bytes to tell their kind and name their siblings, and
 * writes the report lines the directory passes show: the directory found, each entry listed, each
 * step taken.
 */
#include "batch/target_directory.h"

#include <cctype>

namespace ryk {

namespace {

constexpr std::size_t suffixLength = 4;

void announceDirectory(Console& console, const platform::Listing& listing) {
    write(console, "Verzeichnis ");
    writeGiven(console, platform::searchPattern(listing));
    write(console, " existiert, wird aufgesucht und Inhalt kann gelesen werden!");
    endLine(console);
}

}  // namespace

// Compares case-blind on the last four bytes, dot included: "notes.txt" gives ".TXT", while
// "A.TX", only four bytes long, gives nothing.
std::string suffixOf(std::string_view entryName) {
    if (entryName.size() <= suffixLength) {
        return {};
    }
    std::string suffix(entryName.substr(entryName.size() - suffixLength));
    for (char& character : suffix) {
        // The cast keeps bytes above 127, negative as char, inside the range toupper accepts.
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return suffix;
}

std::string_view baseNameOf(std::string_view entryName) {
    return entryName.substr(0, entryName.size() - suffixLength);
}

// Counts bytes, not characters: "REPORT.TXT" with ".BAK" gives "REPORT.BAK".
std::string siblingName(std::string_view entryName, std::string_view suffix) {
    std::string name(baseNameOf(entryName));
    name += suffix;
    return name;
}

std::string entryPath(const std::string& directory, std::string_view name) {
    std::string path = directory + platform::pathSeparator();
    path += name;
    return path;
}

platform::ListingHandle enterDirectory(Console& console, const platform::Folder& folder,
                                       const platform::FileOperations& operations) {
    platform::ListingHandle listing = platform::openListing(folder);
    if (!listing) {
        return nullptr;
    }
    // The announcement comes before entering, so a folder that lists but cannot be entered still
    // has its line written before the failure.
    announceDirectory(console, *listing);
    if (!operations.enter(folder)) {
        return nullptr;
    }
    return listing;
}

bool nextEntry(Console& console, platform::Listing& listing, std::string& entryName) {
    if (!platform::readEntry(listing, entryName)) {
        return false;
    }
    writeGiven(console, entryName);
    endLine(console);
    return true;
}

void announceStep(Console& console, std::string_view entryName, std::string_view step) {
    write(console, "- Datei ");
    writeGiven(console, entryName);
    write(console, step);
    endLine(console);
}

void announceRepair(Console& console, std::string_view entryName, std::string_view step) {
    // Built as one string, so that a quiet run sends the whole line, name included, to standard
    // error as a single message.
    std::string line = "- Datei ";
    line += entryName;
    line += step;
    writeFailureLine(console, line);
}

}  // namespace ryk
