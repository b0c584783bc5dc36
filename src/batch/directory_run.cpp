#include "batch/directory_run.h"

#include "batch/backup_cascade.h"
#include "batch/scratch_files.h"
#include "batch/target_directory.h"
#include "convert/file_converter.h"

namespace ryk {

namespace {

constexpr std::string_view backupFailed =
    "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!";
constexpr std::string_view notReplaced = "  DAT-Datei konnte nicht ersetzt werden!";
constexpr std::string_view keptUnchanged = "  DAT-Datei bleibt unveraendert!";

struct Run {
    Console& console;
    const platform::Folder& folder;
    const std::string& directory;  // as the messages show it
    int groupLimit = 0;
    bool useEntities = false;
    const platform::FileOperations& operations;
    ScratchNumbers numbers{};
};

// The converter's report ends without a line end; the failure gets lines of its own. The
// temporary file goes; the text stays where it was.
void giveUp(Run& run, const std::string& outputName, std::string_view problem) {
    if (!outputName.empty()) {
        platform::discardEntry(run.folder, outputName);
    }
    endLine(run.console);
    if (!problem.empty()) {
        writeLine(run.console, problem);
    }
    writeLine(run.console, keptUnchanged);
}

// Without hard links the text is renamed to its backup, and for a moment it has no other
// name: the marker lets the next run give it back its name if the run stops right then.
std::string_view renameIntoPlace(Run& run, const std::string& entryName,
                                 const std::string& backupName, const std::string& outputName) {
    const std::string marker = writeMarker(run.folder, run.numbers, entryName);
    if (marker.empty() || !run.operations.rename(run.folder, entryName, backupName)) {
        if (!marker.empty()) {
            platform::discardEntry(run.folder, marker);
        }
        return backupFailed;
    }
    if (run.operations.rename(run.folder, outputName, entryName)) {
        platform::discardEntry(run.folder, marker);
        return {};
    }
    // Where not even that works, the marker stays, and the next run tries again.
    if (run.operations.rename(run.folder, backupName, entryName)) {
        platform::discardEntry(run.folder, marker);
    }
    return notReplaced;
}

// The complete rewritten text takes the entry's name and the text before it the backup's.
// Returns what failed, or nothing.
std::string_view putInPlace(Run& run, const std::string& entryName, const std::string& backupName,
                            const std::string& outputName) {
    if (!run.operations.link(run.folder, entryName, backupName)) {
        return renameIntoPlace(run, entryName, backupName, outputName);
    }
    if (run.operations.replace(run.folder, outputName, entryName)) {
        return {};
    }
    // A backup that is a second name of the text would change with every later edit of it.
    platform::discardEntry(run.folder, backupName);
    return notReplaced;
}

void convertEntry(Run& run, const std::string& entryName) {
    announceStep(run.console, entryName, " vom Typ .TXT in *.BAK umbenennen.");
    const std::string backupName = siblingName(entryName, ".BAK");
    // Never replaces: a backup left over from before keeps its text, and so does the entry.
    if (platform::entryExists(run.folder, backupName) ||
        !platform::entryExists(run.folder, entryName)) {
        writeLine(run.console, backupFailed);
        return;
    }
    // The text keeps its name until the whole rewritten text stands beside it, so a stop or a
    // failure at any moment leaves it where it was. Only a regular file is read.
    std::string outputName;
    const FileOpeners files{
        entryPath(run.directory, backupName),
        [&run, &entryName] { return platform::openEntryForReading(run.folder, entryName); },
        entryName,
        [&run, &outputName] {
            return createScratchFile(run.folder, run.numbers, temporarySuffix, outputName);
        }};
    if (convertFile(run.console, run.groupLimit, run.useEntities, files) !=
        ConversionResult::completed) {
        giveUp(run, outputName, {});  // the converter has said what failed
        return;
    }
    const std::string_view problem = putInPlace(run, entryName, backupName, outputName);
    if (!problem.empty()) {
        giveUp(run, outputName, problem);
    }
}

}  // namespace

void convertDirectory(Console& console, const std::string& targetDirectory, int groupLimit,
                      bool useEntities, const platform::FileOperations& operations) {
    // Resolved and opened once: the listings, the backups and the conversions all act on the
    // directory that was there at the start, also when it was given relative to where we
    // started or is renamed or replaced during the run.
    const std::string directory = platform::absolutePath(targetDirectory);
    const platform::FolderHandle folder = platform::openFolder(directory);
    cascadeBackups(console, folder.get(), operations);
    if (!folder) {
        return;
    }
    const platform::ListingHandle listing = enterDirectory(console, *folder, operations);
    if (!listing) {
        return;
    }
    Run run{console, *folder, directory, groupLimit, useEntities, operations};
    std::string entryName;
    while (nextEntry(console, *listing, entryName)) {
        if (suffixOf(entryName) == ".TXT") {
            convertEntry(run, entryName);
        }
    }
}

}  // namespace ryk
