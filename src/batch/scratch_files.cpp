#include "batch/scratch_files.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "batch/target_directory.h"
#include "console/failure_report.h"

namespace ryk {

namespace {

// Ends a marker, so that a marker cut short by a stop is known as such.
constexpr char markerEnd = '\n';

// A marker holds one entry name; names are far shorter than this.
constexpr std::size_t markerLimit = 4096;

struct ScratchName {
    bool isScratch = false;
    bool isMarker = false;
    std::string_view namedEntry;  // the text of an earlier version's temporary file
};

bool allDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char character) {
        return std::isdigit(static_cast<unsigned char>(character)) != 0;
    });
}

static_assert(temporarySuffix.size() == markerSuffix.size());

// Only names of the program's own exact forms: ".<number><suffix>", and an earlier
// version's temporary file "NAME.TXT.<number>.ryk-neu", named after its text. Anything else
// of a like form (notes.2024.ryk-neu) is a user's file.
ScratchName readScratchName(std::string_view name) {
    ScratchName scratch;
    scratch.isMarker = name.ends_with(markerSuffix);
    if (!scratch.isMarker && !name.ends_with(temporarySuffix)) {
        return {};
    }
    name.remove_suffix(temporarySuffix.size());
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || !allDigits(name.substr(dot + 1))) {
        return {};
    }
    scratch.namedEntry = name.substr(0, dot);
    if (!scratch.namedEntry.empty() &&
        (scratch.isMarker || suffixOf(scratch.namedEntry) != ".TXT")) {
        return {};
    }
    scratch.isScratch = true;
    return scratch;
}

// A marker is only trusted to name a text of its own folder: a name that could lead anywhere
// else, or that is no text's, makes it a leftover like any other.
bool namesATextOfTheFolder(const std::string& entryName) {
    return platform::isBareEntryName(entryName) && suffixOf(entryName) == ".TXT";
}

struct MarkerContent {
    bool readable = false;
    std::string entryName;  // empty when the marker was cut short
};

// A marker that cannot be read is kept for a later run; one cut short by a stop was written
// before the text was renamed, so it names nothing that needs its name back.
MarkerContent readMarker(const platform::Folder& folder, const std::string& markerName) {
    const platform::TextFileHandle marker = platform::openEntryForReading(folder, markerName);
    std::array<char, markerLimit> content{};
    const std::ptrdiff_t count =
        marker ? platform::readBytes(*marker, content.data(), content.size()) : -1;
    if (count < 0) {
        return {};
    }
    if (count == 0 || content[static_cast<std::size_t>(count) - 1] != markerEnd) {
        return {true, {}};
    }
    return {true, std::string(content.data(), static_cast<std::size_t>(count) - 1)};
}

// When the text of entryName is under its backup's name only, it gets its own name back; a
// name that is no text of the folder gets nothing. Returns false when that is needed and
// fails.
bool restoreEntry(Console& console, const platform::Folder& folder, const std::string& entryName,
                  const platform::FileOperations& operations) {
    if (!namesATextOfTheFolder(entryName)) {
        return true;
    }
    const std::string backupName = siblingName(entryName, ".BAK");
    if (platform::entryExists(folder, entryName) || !platform::entryExists(folder, backupName)) {
        return true;
    }
    announceRepair(console, backupName, " wieder in " + entryName + " umbenennen.");
    if (operations.rename(folder, backupName, entryName)) {
        return true;
    }
    writeFailureLineWithCause(console, "  Datei konnte nicht umbenannt werden!!");
    return false;
}

// What the leftover tells is put right: true when it may go.
bool settleLeftover(Console& console, const platform::Folder& folder, const std::string& name,
                    const ScratchName& scratch, const platform::FileOperations& operations) {
    if (scratch.isMarker) {
        const MarkerContent content = readMarker(folder, name);
        return content.readable && restoreEntry(console, folder, content.entryName, operations);
    }
    return scratch.namedEntry.empty() ||
           restoreEntry(console, folder, std::string(scratch.namedEntry), operations);
}

}  // namespace

std::string writeMarker(const platform::Folder& folder, ScratchNumbers& numbers,
                        const std::string& entryName) {
    std::string name;
    platform::TextFileHandle marker = createScratchFile(folder, numbers, markerSuffix, name);
    if (!marker) {
        return {};
    }
    const bool written = platform::writeBytes(*marker, entryName + markerEnd);
    if (platform::closeAfterWriting(marker) && written) {
        return name;
    }
    platform::discardEntry(folder, name);
    return {};
}

Repair repairLeftover(Console& console, const platform::Folder& folder,
                      const std::string& entryName, const platform::FileOperations& operations) {
    const ScratchName scratch = readScratchName(entryName);
    if (!scratch.isScratch) {
        return Repair::notALeftover;
    }
    // A marker whose text could not get its name back stays for the next run.
    if (!settleLeftover(console, folder, entryName, scratch, operations)) {
        return Repair::failed;
    }
    announceRepair(console, entryName, " aus einem abgebrochenen Lauf loeschen.");
    if (!platform::discardEntry(folder, entryName)) {
        writeFailureLineWithCause(console, "  Datei nicht loeschbar!");
        return Repair::failed;
    }
    return Repair::repaired;
}

}  // namespace ryk
