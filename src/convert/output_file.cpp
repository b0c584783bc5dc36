#include "convert/output_file.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace ryk {

namespace {

// Taken names beyond this many in a row mean that something else fills the folder.
constexpr unsigned long namesTriedAtMost = 100;

std::string scratchName(unsigned long number, std::string_view suffix) {
    std::string name(1, '.');
    name += std::to_string(number);
    name += suffix;
    return name;
}

// Only the exact form ".<number>.ryk-neu": anything else is a user's file.
bool isScratchFileName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(temporarySuffix)) {
        return false;
    }
    const std::string_view number =
        name.substr(1, name.size() - 1 - std::min(name.size() - 1, temporarySuffix.size()));
    return !number.empty() && std::ranges::all_of(number, [](char character) {
        return std::isdigit(static_cast<unsigned char>(character)) != 0;
    });
}

// A scratch file holds only a part of a text that never took a name.
void removeLeftovers(const platform::Folder& folder) {
    const platform::ListingHandle listing = platform::openListing(folder);
    std::string entryName;
    while (listing && platform::readEntry(*listing, entryName)) {
        if (isScratchFileName(entryName)) {
            platform::discardEntry(folder, entryName);
        }
    }
}

}  // namespace

platform::TextFileHandle createScratchFile(const platform::Folder& folder, ScratchNumbers& numbers,
                                           std::string_view suffix, std::string& name) {
    for (unsigned long tried = 0; tried < namesTriedAtMost; ++tried) {
        name = scratchName(numbers.next++, suffix);
        platform::TextFileHandle file = platform::createEntry(folder, name);
        if (file) {
            return file;
        }
        if (!platform::entryExists(folder, name)) {
            break;  // not a taken name: the folder takes no new file
        }
    }
    name.clear();
    return nullptr;
}

NamedOutput openNamedOutput(const std::string& path, const platform::TextFile& input) {
    platform::OutputPlace place = platform::findOutputPlace(path);
    NamedOutput output;
    if (place.kind == platform::OutputKind::inPlace) {
        output.file = platform::openForWriting(path);
    }
    if (place.kind != platform::OutputKind::wholeFile) {
        return output;
    }
    // Where another run holds the lock, its scratch files are its own.
    if (platform::lockFolder(*place.folder)) {
        removeLeftovers(*place.folder);
    }
    ScratchNumbers numbers;
    output.file = createScratchFile(*place.folder, numbers, temporarySuffix, output.scratchName);
    if (output.file) {
        platform::giveOutputAccess(*place.folder, place.name, &input, *output.file);
        output.folder = std::move(place.folder);
        output.name = std::move(place.name);
    }
    return output;
}

platform::Durability durabilityOf(const NamedOutput& output) {
    return output.folder ? platform::Durability::onDisk : platform::Durability::cached;
}

bool finishNamedOutput(NamedOutput& output, bool complete) {
    if (!output.folder) {
        return complete;
    }
    const bool placed =
        complete && platform::replaceEntry(*output.folder, output.scratchName, output.name);
    if (placed) {
        platform::storeFolderOnDisk(*output.folder);
    } else {
        output.failure = platform::lastFailure();
        platform::discardEntry(*output.folder, output.scratchName);
    }
    output.folder.reset();
    return placed;
}

}  // namespace ryk
