// The file a converted text is written to when it takes the place of a file as a whole: a
// scratch file of the program's own beside that file, which takes the file's name only once
// the whole text is in it and on the disk. A stop or a failure at any moment leaves the file
// as it was, and at worst the scratch file, which the next run with that output removes.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

namespace ryk {

// The suffix of a scratch file. Its names are "." + a number + the suffix, at most 30 bytes,
// so that they fit any folder whatever its entries' names.
inline constexpr std::string_view temporarySuffix = ".ryk-neu";

// The numbers of one run's own files; each run counts from 1, whatever its process id.
struct ScratchNumbers {
    unsigned long next = 1;
};

// Creates a new file of the program's own in the folder, named "." + the next number whose
// name is free + suffix: it never replaces or removes a file. Sets name and returns the file,
// or returns none when no file can be created.
platform::TextFileHandle createScratchFile(const platform::Folder& folder, ScratchNumbers& numbers,
                                           std::string_view suffix, std::string& name);

// A named output while it is written: a scratch file in the output's folder, or, for a file
// that is written in place (a named pipe, a device), that file itself.
struct NamedOutput {
    platform::TextFileHandle file;  // none when the output could not be opened
    platform::FolderHandle folder;  // none when the output is written in place
    std::string name;               // the output's entry in the folder
    std::string scratchName;
    platform::Failure failure{};  // why the scratch file could not take the output's name
};

// Opens the output path for the text read from input (platform::findOutputPlace tells
// where it goes). The scratch file gets the access the output is to have
// (platform::giveOutputAccess). While the folder's lock can be had, scratch files that runs
// stopped before left in it are removed first, and the lock is held until the output is
// finished, so that no other run takes this one's scratch file for a leftover.
NamedOutput openNamedOutput(const std::string& path, const platform::TextFile& input);

// The durability a named output is to be closed with: a scratch file's text must be on the
// disk before the file takes the output's name.
platform::Durability durabilityOf(const NamedOutput& output);

// Ends a named output whose file has been closed: when complete, the scratch file takes the
// output's name and the folder is stored on disk; otherwise, and when that fails, the
// scratch file is removed and the output keeps what it held. Returns whether the output
// holds the whole text.
bool finishNamedOutput(NamedOutput& output, bool complete);

}  // namespace ryk
