// Directory mode: converts every .TXT file of a directory in place, keeping the text as it
// was before as the .BAK backup beside it.
#pragma once

#include <string>

#include "console/console.h"
#include "convert/conversion_options.h"
#include "platform/platform.h"

namespace ryk {

// Resolves targetDirectory against the current directory and opens it once; every step of
// the run acts on the folder so opened. Shifts its old backups (cascadeBackups), then for
// every .TXT entry writes the rewritten text to a temporary file and, once that is complete,
// gives the text before it the backup name base.BAK and the rewritten text the entry's name.
// An entry whose conversion does not complete keeps its text under its own name. Reports
// every entry on the console. Leaves the target directory as the current directory. Returns
// whether the whole run succeeded: the folder opened, listed and entered, every step of the
// cascade taken and every .TXT entry converted and put in place.
bool convertDirectory(Console& console, const std::string& targetDirectory,
                      const ConversionOptions& options,
                      const platform::FileOperations& operations = {});

}  // namespace ryk
