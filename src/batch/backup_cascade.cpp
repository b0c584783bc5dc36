#include "batch/backup_cascade.h"

#include <cctype>

namespace ryk {

namespace {

constexpr std::size_t suffixLength = 4;

enum class Stage { deleteOldestBackups, shiftBackups };

void deleteOldestBackup(Console& console, const std::string& entryName,
                        const platform::FileOperations& operations) {
    write(console, "- Datei ");
    write(console, entryName);
    write(console, " vom Typ .TMP loeschen.");
    endLine(console);
    if (!operations.remove(entryName)) {
        write(console, "  Datei nicht loeschbar!");
        endLine(console);
    }
}

bool shiftBackup(Console& console, const std::string& cascadePath, const std::string& entryName,
                 const platform::FileOperations& operations) {
    write(console, "- Datei ");
    write(console, entryName);
    write(console, " vom Typ *.BAK in *.TMP umbenennen.");
    endLine(console);
    const std::string newName = cascadePath + std::string(baseNameOf(entryName)) + ".TMP";
    if (operations.rename(entryName, newName)) {
        return true;
    }
    write(console, "  Datei konnte nicht umbenannt werden!!");
    endLine(console);
    return false;
}

int runStage(Console& console, platform::Listing& listing, Stage stage,
             const std::string& cascadePath, const platform::FileOperations& operations) {
    int shifted = 0;
    platform::rewindListing(listing);
    std::string entryName;
    while (platform::readEntry(listing, entryName)) {
        write(console, entryName);
        endLine(console);
        const std::string suffix = suffixOf(entryName);
        if (stage == Stage::deleteOldestBackups && suffix == ".TMP") {
            deleteOldestBackup(console, entryName, operations);
        } else if (stage == Stage::shiftBackups && suffix == ".BAK" &&
                   shiftBackup(console, cascadePath, entryName, operations)) {
            ++shifted;
        }
    }
    return shifted;
}

// Both stages, in the directory itself; 0 when it cannot be listed or entered, since
// every entry is deleted and renamed by its bare name.
int shiftGenerations(Console& console, const std::string& targetDirectory,
                     const platform::FileOperations& operations) {
    if (targetDirectory.empty()) {
        return 0;  // never the root of the drive
    }
    const std::string cascadePath = targetDirectory + platform::pathSeparator();
    const platform::ListingHandle listing = platform::openListing(cascadePath);
    if (!listing) {
        return 0;
    }
    announceDirectory(console, *listing);
    if (!operations.changeDirectory(cascadePath)) {
        return 0;
    }
    runStage(console, *listing, Stage::deleteOldestBackups, cascadePath, operations);
    return runStage(console, *listing, Stage::shiftBackups, cascadePath, operations);
}

}  // namespace

void announceDirectory(Console& console, const platform::Listing& listing) {
    write(console, "Verzeichnis ");
    write(console, platform::searchPattern(listing));
    write(console, " existiert, wird aufgesucht und Inhalt kann gelesen werden!");
    endLine(console);
}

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

int cascadeBackups(Console& console, const std::string& targetDirectory,
                   const platform::FileOperations& operations) {
    const int shifted = shiftGenerations(console, targetDirectory, operations);
    writeNumber(console, shifted);
    write(console, " Dateien durch die 2. stufige Kaskade gefuehrt!");
    return shifted;
}

}  // namespace ryk
