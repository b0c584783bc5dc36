// Private to src/platform: what the system-independent part of the text files
// (whole_file.cpp) needs from each system's implementation file.
#pragma once

#include <string>

#include "platform/platform.h"

namespace ryk::platform {

// Where a file written whole goes once it is complete; both paths are empty for a file
// that is written under its own name.
struct Placement {
    std::string temporaryPath;
    std::string finalPath;
};

// The placement record every TextFile carries.
Placement& placementOf(TextFile& file);

// Creates a file for writing, in binary, that did not exist before: fails when anything
// of the name exists.
TextFileHandle createNewFile(const std::string& path);

// Flushes and closes the system's file. True when every byte written to it was stored.
// Requires a file opened for writing that is not closed yet.
bool closeStoringEverything(TextFile& file);

// The number of the running process.
long currentProcessId();

}  // namespace ryk::platform
