// What the backup cascade and the directory run share: the way into the target directory,
// and how an entry's name tells its kind and names its backups.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// The last four characters of an entry name in upper case (only a-z change), or nothing
// when the name has four characters or fewer.
std::string suffixOf(std::string_view entryName);

// The entry name without its last four characters, its letters unchanged.
std::string_view baseNameOf(std::string_view entryName);

// The name of the entry's sibling of the same base name with another suffix.
std::string siblingName(std::string_view entryName, std::string_view suffix);

// The path of an entry of directory, as the messages show it.
std::string entryPath(const std::string& directory, std::string_view name);

// Lists the folder, writes that it was found and can be read, naming it as the listing
// searches it, and makes it the current directory. Returns the listing, or none when the
// folder cannot be listed (nothing written) or cannot be entered (after the message).
platform::ListingHandle enterDirectory(Console& console, const platform::Folder& folder,
                                       const platform::FileOperations& operations);

// Reads the next entry name and writes it on a line of its own, as every entry of every
// pass is shown before anything is done with it. Returns false once the listing is exhausted.
bool nextEntry(Console& console, platform::Listing& listing, std::string& entryName);

// Writes the line that announces what is done with an entry: "- Datei ", its name, the step.
void announceStep(Console& console, std::string_view entryName, std::string_view step);

// The same line for a step that puts right what a stopped run left: a repair, which a quiet
// run reports on standard error.
void announceRepair(Console& console, std::string_view entryName, std::string_view step);

}  // namespace ryk
