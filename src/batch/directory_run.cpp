#include "batch/directory_run.h"

#include "batch/backup_cascade.h"
#include "batch/target_directory.h"
#include "convert/file_converter.h"

namespace ryk {

namespace {

void convertEntry(Console& console, const std::string& targetDirectory,
                  const std::string& entryName, int groupLimit, bool useEntities,
                  const platform::FileOperations& operations) {
    announceStep(console, entryName, " vom Typ .TXT in *.BAK umbenennen.");
    const std::string backupName = siblingPath(targetDirectory, entryName, ".BAK");
    // Never replaces: a backup left over from before keeps its text, and so does the entry.
    if (!operations.rename(entryName, backupName)) {
        write(console, "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!");
        endLine(console);
        return;
    }
    // The text is safe in the backup now; the entry's name comes back only with the whole
    // rewritten text, never with a part of it when the run is stopped or the disk is full.
    // Only a regular file is read: a named pipe or a device would hold up the whole run.
    static_cast<void>(convertFile(console, groupLimit, useEntities, backupName, entryName,
                                  OutputMode::createWhole, platform::InputKind::regularFile));
}

}  // namespace

void convertDirectory(Console& console, const std::string& targetDirectory, int groupLimit,
                      bool useEntities, const platform::FileOperations& operations) {
    // Resolved once, so that the listings, the change of directory and the backup names all
    // designate the same directory, also when it was given relative to where we started.
    const std::string directory = platform::absolutePath(targetDirectory);
    cascadeBackups(console, directory, operations);
    const platform::ListingHandle listing = enterDirectory(console, directory, operations);
    if (!listing) {
        return;  // bare entry names would act on the wrong directory
    }
    std::string entryName;
    while (nextEntry(console, *listing, entryName)) {
        if (suffixOf(entryName) == ".TXT") {
            convertEntry(console, directory, entryName, groupLimit, useEntities, operations);
        }
    }
}

}  // namespace ryk
