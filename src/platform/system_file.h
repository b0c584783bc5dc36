// Private to src/platform: what the directory listing, shared by both systems
// (directory_listing.cpp), needs from each system's implementation file.
#pragma once

#include <dirent.h>

#include <string>

#include "platform/platform.h"

namespace ryk::platform {

// A directory stream of its own on the folder, starting at its first entry; it never shares
// its position with another listing of the same folder. Null when it cannot be opened.
DIR* openDirectoryStream(const Folder& folder);

// The path the folder was opened with.
const std::string& folderPath(const Folder& folder);

}  // namespace ryk::platform
