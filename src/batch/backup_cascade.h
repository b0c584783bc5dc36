// Makes room for a new generation of backups in a directory: every .TMP file is deleted,
// then every .BAK file becomes the .TMP file of the same base name. Whatever a stopped run
// left is put right on the way.
#pragma once

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// How the cascade went: the number of renamed backups, and whether every step it took
// succeeded (the folder listed and entered, every deletion, rename and repair done).
struct CascadeResult {
    int shifted = 0;
    bool complete = true;
};

// Lists the folder twice, reporting every entry it passes: the first pass deletes every
// .TMP file and puts right what a stopped run left (scratch_files.h), the second renames
// every .BAK file to base.TMP. Makes the folder the current directory. The number of renamed
// backups is also shown by the closing message (left without a line end). Does nothing but
// write that message when folder is null (the target directory could not be opened) or the
// folder cannot be listed or entered.
CascadeResult cascadeBackups(Console& console, const platform::Folder* folder,
                             const platform::FileOperations& operations = {});

}  // namespace ryk
