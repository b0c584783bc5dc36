// Makes room for a new generation of backups in a directory: every .TMP file is deleted,
// then every .BAK file becomes the .TMP file of the same base name. Whatever a stopped run
// left is put right on the way.
#pragma once

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// Lists the folder twice, reporting every entry it passes: the first pass deletes every
// .TMP file and puts right what a stopped run left (scratch_files.h), the second renames
// every .BAK file to base.TMP. Makes the folder the current directory. Returns the number of
// renamed backups, which the closing message (left without a line end) also shows. Does
// nothing but write that message when folder is null (the target directory could not be
// opened) or the folder cannot be listed or entered.
int cascadeBackups(Console& console, const platform::Folder* folder,
                   const platform::FileOperations& operations = {});

}  // namespace ryk
