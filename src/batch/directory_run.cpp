#include "batch/directory_run.h"

#include "batch/backup_cascade.h"
#include "batch/scratch_files.h"
#include "batch/target_directory.h"
#include "console/failure_report.h"
#include "convert/file_converter.h"

namespace ryk {

namespace {

constexpr std::string_view backupFailed =
    "  DAT-Datei konnnte nicht in Backup-Datei umbenannt werden!";
constexpr std::string_view notReplaced = "  DAT-Datei konnte nicht ersetzt werden!";
constexpr std::string_view keptUnchanged = "  DAT-Datei bleibt unveraendert!";

constexpr std::string_view folderBusy =
    " wird gerade von einem anderen Lauf bearbeitet und bleibt unveraendert!";

struct Run {
    Console& console;
    const platform::Folder& folder;
    const std::string& directory;  // as the messages show it
    ConversionOptions options;
    const platform::FileOperations& operations;
    ScratchNumbers numbers{};
    platform::Failure failure{};  // why the entry's text could not be put in place
};

// The text as it was read and the rewritten text as it was created: the rewritten text takes
// the name only while the name still holds that text, and only the file the run wrote does.
struct Conversion {
    std::string outputName;
    const platform::TextFile* input = nullptr;  // open while the output is created
    platform::FileStamp read{};
    platform::FileStamp written{};
};

// How putting the rewritten text in place ended.
enum class Outcome { placed, conversionFailed, textChanged, backupFailed, notReplaced };

// Keeps the cause of the failure at hand for the message, before the steps that undo what
// was done meet failures of their own.
Outcome failedAs(Run& run, Outcome outcome) {
    run.failure = platform::lastFailure();
    return outcome;
}

// The converter's report ends without a line end; the failure gets lines of its own (a failed
// conversion the converter has reported itself). The temporary file goes; the text stays
// where it was.
void giveUp(Run& run, const std::string& entryName, const std::string& outputName,
            Outcome outcome) {
    if (!outputName.empty()) {
        platform::discardEntry(run.folder, outputName);
    }
    if (outcome == Outcome::textChanged) {
        writeError(run.console,
                   "Die Datei " + entryName + " wurde waehrend der Umwandlung geaendert!");
    }
    endLine(run.console);
    if (outcome == Outcome::backupFailed) {
        writeFailureLineWithCause(run.console, backupFailed, run.failure);
    } else if (outcome == Outcome::notReplaced) {
        writeFailureLineWithCause(run.console, notReplaced, run.failure);
    }
    writeFailureLine(run.console, keptUnchanged);
}

// The text goes back to its name. Where a text saved meanwhile has taken it, the backup is
// the text before it and stays; where nothing has the name, the marker stays, and the next
// run tries again.
Outcome renameBack(Run& run, const std::string& entryName, const std::string& backupName,
                   const std::string& marker, Outcome outcome) {
    if (run.operations.rename(run.folder, backupName, entryName) ||
        platform::entryExists(run.folder, entryName)) {
        platform::discardEntry(run.folder, marker);
    }
    return outcome;
}

// A text that is gone is not changed: its backup then fails as it would for any vanished
// text.
bool changedSinceRead(const Run& run, const std::string& name, const Conversion& conversion) {
    const platform::FileStamp now = platform::stampOfEntry(run.folder, name);
    return now.known && now != conversion.read;
}

// A text that can neither take a second name nor lose its name to the rewritten text (on
// Windows a read-only text without hard links) is renamed to its backup, and for a moment it
// has no other name: the marker lets the next run give it back its name if the run stops
// right then. What is renamed cannot be checked in the same step, so the text is checked
// before it leaves its name and again under the backup's.
Outcome renameIntoPlace(Run& run, const std::string& entryName, const std::string& backupName,
                        const Conversion& conversion) {
    if (changedSinceRead(run, entryName, conversion)) {
        return Outcome::textChanged;
    }
    const std::string marker = writeMarker(run.folder, run.numbers, entryName);
    if (marker.empty() || !run.operations.rename(run.folder, entryName, backupName)) {
        const Outcome outcome = failedAs(run, Outcome::backupFailed);
        if (!marker.empty()) {
            platform::discardEntry(run.folder, marker);
        }
        return outcome;
    }
    if (changedSinceRead(run, backupName, conversion)) {
        return renameBack(run, entryName, backupName, marker, Outcome::textChanged);
    }
    if (!platform::sameFile(platform::stampOfEntry(run.folder, conversion.outputName),
                            conversion.written)) {
        platform::recordFailure(platform::FailureCause::notFound);  // the rewritten text is gone
    } else if (run.operations.rename(run.folder, conversion.outputName, entryName)) {
        platform::discardEntry(run.folder, marker);
        return Outcome::placed;
    }
    return renameBack(run, entryName, backupName, marker, failedAs(run, Outcome::notReplaced));
}

bool copyBytes(platform::TextFile& from, platform::TextFile& to) {
    constexpr std::size_t blockSize = std::size_t{64} << 10U;
    std::string block(blockSize, '\0');
    for (;;) {
        const std::ptrdiff_t count = platform::readBytes(from, block.data(), block.size());
        if (count <= 0) {
            return count == 0;
        }
        if (!platform::writeBytes(
                to, std::string_view(block.data(), static_cast<std::size_t>(count)))) {
            return false;
        }
    }
}

// Where the text cannot take a second name (FAT, exFAT), its backup is a copy of it, and the
// text keeps its name all the while: a file of the program's own is written whole, with the
// text's access, and only then takes the backup's name. Only the text that was read is
// copied; a text written into during the copy is told by the check before the replacement.
// Returns placed when the backup stands.
Outcome copyToBackup(Run& run, const std::string& entryName, const std::string& backupName,
                     const Conversion& conversion) {
    const platform::TextFileHandle text = platform::openEntryForReading(run.folder, entryName);
    if (!text) {
        return Outcome::backupFailed;
    }
    if (platform::stampOf(*text) != conversion.read) {
        return Outcome::textChanged;
    }
    std::string copyName;
    platform::TextFileHandle copy =
        createScratchFile(run.folder, run.numbers, temporarySuffix, copyName);
    if (!copy) {
        return Outcome::backupFailed;
    }
    platform::giveAccessOf(*text, *copy);
    const bool copied = copyBytes(*text, *copy);
    if (!platform::closeAfterWriting(copy) || !copied ||
        !run.operations.rename(run.folder, copyName, backupName)) {
        platform::discardEntry(run.folder, copyName);
        return Outcome::backupFailed;
    }
    return Outcome::placed;
}

// The text before it takes the backup's name: a second name of the text, or a copy of it.
// Returns placed when the backup stands.
Outcome makeBackup(Run& run, const std::string& entryName, const std::string& backupName,
                   const Conversion& conversion) {
    if (run.operations.link(run.folder, entryName, backupName)) {
        return Outcome::placed;
    }
    return copyToBackup(run, entryName, backupName, conversion);
}

// The complete rewritten text takes the entry's name and the text before it the backup's.
Outcome putInPlace(Run& run, const std::string& entryName, const std::string& backupName,
                   const Conversion& conversion) {
    if (!run.operations.replaceable(run.folder, entryName)) {
        return renameIntoPlace(run, entryName, backupName, conversion);
    }
    const Outcome backup = makeBackup(run, entryName, backupName, conversion);
    if (backup != Outcome::placed) {
        return backup;
    }
    const platform::Placement placement = run.operations.replace(
        run.folder, conversion.outputName, conversion.written, entryName, conversion.read);
    if (placement == platform::Placement::placed) {
        return Outcome::placed;
    }
    const Outcome outcome = placement == platform::Placement::changed
                                ? Outcome::textChanged
                                : failedAs(run, Outcome::notReplaced);
    // A backup that is a second name of the text would change with every later edit of it;
    // and a text saved meanwhile leaves no backup of the text before it (nor does a copy).
    platform::discardEntry(run.folder, backupName);
    return outcome;
}

// The text is read and the rewritten text created in the folder; the rewritten text gets
// who may read and write the text from its start. Until the conversion is complete the
// text has no backup, so the messages name it by its own name.
FileOpeners openersOf(Run& run, const std::string& entryName, Conversion& conversion) {
    return {entryPath(run.directory, entryName),
            [&run, &entryName, &conversion] {
                platform::TextFileHandle input =
                    platform::openEntryForReading(run.folder, entryName);
                conversion.input = input.get();
                conversion.read = input ? platform::stampOf(*input) : platform::FileStamp{};
                return input;
            },
            entryName,
            [&run, &conversion] {
                platform::TextFileHandle output = createScratchFile(
                    run.folder, run.numbers, temporarySuffix, conversion.outputName);
                if (output && conversion.input != nullptr) {
                    conversion.written = platform::stampOf(*output);
                    platform::giveAccessOf(*conversion.input, *output);
                }
                return output;
            }};
}

// Returns whether the entry's text was converted and put in place.
bool convertEntry(Run& run, const std::string& entryName) {
    announceStep(run.console, entryName, " vom Typ .TXT in *.BAK umbenennen.");
    const std::string backupName = siblingName(entryName, ".BAK");
    // Never replaces: a backup left over from before keeps its text, and so does the entry.
    if (platform::entryExists(run.folder, backupName) ||
        !platform::entryExists(run.folder, entryName)) {
        platform::recordFailure(platform::entryExists(run.folder, backupName)
                                    ? platform::FailureCause::nameTaken
                                    : platform::FailureCause::notFound);
        writeFailureLineWithCause(run.console, backupFailed);
        return false;
    }
    // The text keeps its name until the whole rewritten text stands beside it, so a stop or a
    // failure at any moment leaves it where it was. Only a regular file is read.
    Conversion conversion;
    if (convertFile(run.console, run.options, openersOf(run, entryName, conversion),
                    run.operations.textFiles) != ConversionResult::completed) {
        giveUp(run, entryName, conversion.outputName, Outcome::conversionFailed);
        return false;
    }
    const Outcome outcome = putInPlace(run, entryName, backupName, conversion);
    if (outcome != Outcome::placed) {
        giveUp(run, entryName, conversion.outputName, outcome);
        return false;
    }
    return true;
}

}  // namespace

bool convertDirectory(Console& console, const std::string& targetDirectory,
                      const ConversionOptions& options,
                      const platform::FileOperations& operations) {
    // Resolved and opened once: the listings, the backups and the conversions all act on the
    // directory that was there at the start, also when it was given relative to where we
    // started or is renamed or replaced during the run.
    const std::string directory = platform::absolutePath(targetDirectory);
    const platform::FolderHandle folder = platform::openFolder(directory);
    // Two runs at once would take each other's files for a stopped run's leftovers.
    if (folder && !platform::lockFolder(*folder)) {
        cascadeBackups(console, nullptr, operations);
        writeError(console, "Das Verzeichnis " + directory + std::string(folderBusy));
        return false;
    }
    bool complete = cascadeBackups(console, folder.get(), operations).complete;
    if (!folder) {
        return false;
    }
    const platform::ListingHandle listing = enterDirectory(console, *folder, operations);
    if (!listing) {
        return false;
    }
    Run run{console, *folder, directory, options, operations};
    std::string entryName;
    while (nextEntry(console, *listing, entryName)) {
        if (suffixOf(entryName) == ".TXT" && !convertEntry(run, entryName)) {
            complete = false;
        }
    }
    // A text reported converted is under its name after a power loss too.
    platform::storeFolderOnDisk(*folder);
    return complete;
}

}  // namespace ryk
