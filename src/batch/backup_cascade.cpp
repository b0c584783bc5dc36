/*
 * Runs the backup cascade as two passes over one directory listing, which is rewound before each
 * pass. The first pass deletes .TMP files and hands every other entry to repairLeftover. The
 * second pass renames each .BAK file to its .TMP sibling and counts it. Deleting first frees the
 * .TMP names that the renames need. A failed step marks the result incomplete, but the pass goes
 * on, and cascadeBackups writes the count whether or not the folder could be entered.
 */
#include "batch/backup_cascade.h"

#include "batch/scratch_files.h"
#include "batch/target_directory.h"
#include "console/failure_report.h"

namespace ryk {

namespace {

enum class Stage { deleteOldestBackups, shiftBackups };

bool deleteOldestBackup(Console& console, const platform::Folder& folder,
                        const std::string& entryName, const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ .TMP loeschen.");
    if (operations.remove(folder, entryName)) {
        return true;
    }
    writeFailureLineWithCause(console, "  Datei nicht loeschbar!");
    return false;
}

bool shiftBackup(Console& console, const platform::Folder& folder, const std::string& entryName,
                 const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ *.BAK in *.TMP umbenennen.");
    if (operations.rename(folder, entryName, siblingName(entryName, ".TMP"))) {
        return true;
    }
    writeFailureLineWithCause(console, "  Datei konnte nicht umbenannt werden!!");
    return false;
}

// Whether the entry's step of the stage, if it has one, succeeded.
bool takeStep(Console& console, const platform::Folder& folder, const std::string& entryName,
              Stage stage, CascadeResult& result, const platform::FileOperations& operations) {
    const std::string suffix = suffixOf(entryName);
    if (stage == Stage::deleteOldestBackups) {
        if (suffix == ".TMP") {
            return deleteOldestBackup(console, folder, entryName, operations);
        }
        // Entries other than .TMP go to repairLeftover, and only Repair::failed counts as a failed
        // step.
        return repairLeftover(console, folder, entryName, operations) != Repair::failed;
    }
    // In the shift stage, entries other than .BAK have no step and count as succeeded.
    if (suffix != ".BAK") {
        return true;
    }
    if (!shiftBackup(console, folder, entryName, operations)) {
        return false;
    }
    // Only successful renames are counted, so shifted can fall short of the number of .BAK
    // entries.
    ++result.shifted;
    return true;
}

void runStage(Console& console, const platform::Folder& folder, platform::Listing& listing,
              Stage stage, CascadeResult& result, const platform::FileOperations& operations) {
    // Rewinding lets the second stage list the same entries again after the first stage has read
    // to the end.
    platform::rewindListing(listing);
    std::string entryName;
    while (nextEntry(console, listing, entryName)) {
        if (!takeStep(console, folder, entryName, stage, result, operations)) {
            result.complete = false;
        }
    }
}

// Both stages, in the folder itself; nothing shifted, and not complete, when it cannot be
// listed or entered.
CascadeResult shiftGenerations(Console& console, const platform::Folder* folder,
                               const platform::FileOperations& operations) {
    // A null folder skips enterDirectory, so the null listing yields {0, false}.
    const platform::ListingHandle listing =
        folder != nullptr ? enterDirectory(console, *folder, operations) : nullptr;
    if (!listing) {
        return {0, false};
    }
    CascadeResult result;
    runStage(console, *folder, *listing, Stage::deleteOldestBackups, result, operations);
    runStage(console, *folder, *listing, Stage::shiftBackups, result, operations);
    return result;
}

}  // namespace

CascadeResult cascadeBackups(Console& console, const platform::Folder* folder,
                             const platform::FileOperations& operations) {
    const CascadeResult result = shiftGenerations(console, folder, operations);
    // The count is written even when nothing could be listed, in which case it is 0.
    writeNumber(console, result.shifted);
    write(console, " Dateien durch die 2. stufige Kaskade gefuehrt!");
    return result;
}

}  // namespace ryk
