#include "batch/backup_cascade.h"

#include "batch/target_directory.h"

namespace ryk {

namespace {

enum class Stage { deleteOldestBackups, shiftBackups };

void deleteOldestBackup(Console& console, const std::string& entryName,
                        const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ .TMP loeschen.");
    if (!operations.remove(entryName)) {
        write(console, "  Datei nicht loeschbar!");
        endLine(console);
    }
}

bool shiftBackup(Console& console, const std::string& targetDirectory, const std::string& entryName,
                 const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ *.BAK in *.TMP umbenennen.");
    if (operations.rename(entryName, siblingPath(targetDirectory, entryName, ".TMP"))) {
        return true;
    }
    write(console, "  Datei konnte nicht umbenannt werden!!");
    endLine(console);
    return false;
}

int runStage(Console& console, platform::Listing& listing, Stage stage,
             const std::string& targetDirectory, const platform::FileOperations& operations) {
    int shifted = 0;
    platform::rewindListing(listing);
    std::string entryName;
    while (nextEntry(console, listing, entryName)) {
        const std::string suffix = suffixOf(entryName);
        if (stage == Stage::deleteOldestBackups && suffix == ".TMP") {
            deleteOldestBackup(console, entryName, operations);
        } else if (stage == Stage::shiftBackups && suffix == ".BAK" &&
                   shiftBackup(console, targetDirectory, entryName, operations)) {
            ++shifted;
        }
    }
    return shifted;
}

// Both stages, in the directory itself; 0 when it cannot be listed or entered, since
// every entry is deleted and renamed by its bare name.
int shiftGenerations(Console& console, const std::string& targetDirectory,
                     const platform::FileOperations& operations) {
    const platform::ListingHandle listing = enterDirectory(console, targetDirectory, operations);
    if (!listing) {
        return 0;
    }
    runStage(console, *listing, Stage::deleteOldestBackups, targetDirectory, operations);
    return runStage(console, *listing, Stage::shiftBackups, targetDirectory, operations);
}

}  // namespace

int cascadeBackups(Console& console, const std::string& targetDirectory,
                   const platform::FileOperations& operations) {
    const int shifted = shiftGenerations(console, targetDirectory, operations);
    writeNumber(console, shifted);
    write(console, " Dateien durch die 2. stufige Kaskade gefuehrt!");
    return shifted;
}

}  // namespace ryk
