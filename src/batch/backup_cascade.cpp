#include "batch/backup_cascade.h"

#include "batch/scratch_files.h"
#include "batch/target_directory.h"

namespace ryk {

namespace {

enum class Stage { deleteOldestBackups, shiftBackups };

void deleteOldestBackup(Console& console, const platform::Folder& folder,
                        const std::string& entryName, const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ .TMP loeschen.");
    if (!operations.remove(folder, entryName)) {
        writeLine(console, "  Datei nicht loeschbar!");
    }
}

bool shiftBackup(Console& console, const platform::Folder& folder, const std::string& entryName,
                 const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ *.BAK in *.TMP umbenennen.");
    if (operations.rename(folder, entryName, siblingName(entryName, ".TMP"))) {
        return true;
    }
    writeLine(console, "  Datei konnte nicht umbenannt werden!!");
    return false;
}

int runStage(Console& console, const platform::Folder& folder, platform::Listing& listing,
             Stage stage, const platform::FileOperations& operations) {
    int shifted = 0;
    platform::rewindListing(listing);
    std::string entryName;
    while (nextEntry(console, listing, entryName)) {
        const std::string suffix = suffixOf(entryName);
        if (stage == Stage::deleteOldestBackups) {
            if (suffix == ".TMP") {
                deleteOldestBackup(console, folder, entryName, operations);
            } else {
                repairLeftover(console, folder, entryName, operations);
            }
        } else if (suffix == ".BAK" && shiftBackup(console, folder, entryName, operations)) {
            ++shifted;
        }
    }
    return shifted;
}

// Both stages, in the folder itself; 0 when it cannot be listed or entered.
int shiftGenerations(Console& console, const platform::Folder* folder,
                     const platform::FileOperations& operations) {
    const platform::ListingHandle listing =
        folder != nullptr ? enterDirectory(console, *folder, operations) : nullptr;
    if (!listing) {
        return 0;
    }
    runStage(console, *folder, *listing, Stage::deleteOldestBackups, operations);
    return runStage(console, *folder, *listing, Stage::shiftBackups, operations);
}

}  // namespace

int cascadeBackups(Console& console, const platform::Folder* folder,
                   const platform::FileOperations& operations) {
    const int shifted = shiftGenerations(console, folder, operations);
    writeNumber(console, shifted);
    write(console, " Dateien durch die 2. stufige Kaskade gefuehrt!");
    return shifted;
}

}  // namespace ryk
