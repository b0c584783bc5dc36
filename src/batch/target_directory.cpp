#include "batch/target_directory.h"

#include <cctype>

namespace ryk {

namespace {

constexpr std::size_t suffixLength = 4;

void announceDirectory(Console& console, const platform::Listing& listing) {
    write(console, "Verzeichnis ");
    write(console, platform::searchPattern(listing));
    write(console, " existiert, wird aufgesucht und Inhalt kann gelesen werden!");
    endLine(console);
}

}  // namespace

std::string suffixOf(std::string_view entryName) {
    if (entryName.size() <= suffixLength) {
        return {};
    }
    std::string suffix(entryName.substr(entryName.size() - suffixLength));
    for (char& character : suffix) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return suffix;
}

std::string_view baseNameOf(std::string_view entryName) {
    return entryName.substr(0, entryName.size() - suffixLength);
}

std::string siblingPath(const std::string& directory, std::string_view entryName,
                        std::string_view suffix) {
    std::string path = directory + platform::pathSeparator();
    path += baseNameOf(entryName);
    path += suffix;
    return path;
}

platform::ListingHandle enterDirectory(Console& console, const std::string& directory,
                                       const platform::FileOperations& operations) {
    platform::ListingHandle listing = platform::openListing(directory);
    if (!listing) {
        return nullptr;
    }
    announceDirectory(console, *listing);
    if (!operations.changeDirectory(directory)) {
        return nullptr;
    }
    return listing;
}

bool nextEntry(Console& console, platform::Listing& listing, std::string& entryName) {
    if (!platform::readEntry(listing, entryName)) {
        return false;
    }
    write(console, entryName);
    endLine(console);
    return true;
}

void announceStep(Console& console, std::string_view entryName, std::string_view step) {
    write(console, "- Datei ");
    write(console, entryName);
    write(console, step);
    endLine(console);
}

}  // namespace ryk
