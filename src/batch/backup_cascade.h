// Makes room for a new generation of backups in a directory: every .TMP file is deleted,
// then every .BAK file becomes the .TMP file of the same base name.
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

// Writes that the directory was found and can be read, naming it as the listing searches it.
void announceDirectory(Console& console, const platform::Listing& listing);

// Lists targetDirectory twice, reporting every entry it passes: the first pass deletes
// every .TMP file, the second renames every .BAK file to targetDirectory/base.TMP. Makes
// targetDirectory the current directory. Returns the number of renamed backups, which
// the closing message (left without a line end) also shows. Does nothing but write that
// message when targetDirectory is empty, cannot be listed or cannot be entered.
int cascadeBackups(Console& console, const std::string& targetDirectory,
                   const platform::FileOperations& operations = {});

}  // namespace ryk
