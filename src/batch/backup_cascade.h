// Makes room for a new generation of backups in a directory: every .TMP file is deleted,
// then every .BAK file becomes the .TMP file of the same base name.
#pragma once

#include <string>

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// Lists targetDirectory (an absolute path, as the run resolved it) twice, reporting every
// entry it passes: the first pass deletes every .TMP file, the second renames every .BAK
// file to targetDirectory/base.TMP. Makes targetDirectory the current directory. Returns the
// number of renamed backups, which the closing message (left without a line end) also
// shows. Does nothing but write that message when targetDirectory is empty, cannot be
// listed or cannot be entered.
int cascadeBackups(Console& console, const std::string& targetDirectory,
                   const platform::FileOperations& operations = {});

}  // namespace ryk
