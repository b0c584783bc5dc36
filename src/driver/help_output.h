// The help request: a listing of the environment and the parameters, and the help document.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// Lists every environment entry with a running number and the address of its slot in the
// array, the number of entries, then every argument with its index, and an empty line. The
// value of a variable whose name holds, in any letter case, API, AUTH, COOKIE, CREDENTIAL,
// KEY, PASS, SECRET, SIGNATURE or TOKEN, or DSN, PAT or PWD as a word of its own (between
// underscores or the name's ends; PWD itself, the shell's folder, is no secret), is shown as
// "********", and so is the password of every URL's user part in any other value
// ("postgres://app:********@db/x").
void printEnvironmentAndParameters(Console& console, int argumentCount,
                                   const std::vector<std::string>& arguments, char** environment);

// Cuts the program file name at its last "." (in place), then opens name.PDF when it is a
// regular file (or a link to one) that can be read and name.TXT otherwise, both in the
// current directory; when neither can be read, the installed help document if there is one
// that can. The probe never waits. Writes nothing.
void openHelpDocument(std::array<char, 16>& programFileName,
                      const platform::DocumentOperations& operations = {});

}  // namespace ryk
