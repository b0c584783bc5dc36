// Directory mode: converts every .TXT file of a directory in place, keeping the text as it
// was before as the .BAK backup beside it.
#pragma once

#include <string>

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// Resolves targetDirectory against the current directory once, shifts its old backups
// (cascadeBackups), then for every .TXT entry renames it to targetDirectory/base.BAK and
// converts that backup into the entry's own name. Reports every entry on the console.
// Leaves the target directory as the current directory.
void convertDirectory(Console& console, const std::string& targetDirectory, int groupLimit,
                      bool useEntities, const platform::FileOperations& operations = {});

}  // namespace ryk
