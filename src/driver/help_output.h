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

// Cuts the program file name at its last "." (in place), then opens the first of name.PDF
// and name.TXT in the current directory, the same beside the program and the installed help
// document that is a regular file (or a link to one) that can be read, else name.TXT. The
// probe never waits. When the opener cannot show it (no desktop), a terminal on standard
// output shows it through a pager; where there is none, or no pager can be started, standard
// error gets the line "Hilfe: " and the document's absolute path. Else writes nothing.
void openHelpDocument(Console& console, std::array<char, 16>& programFileName,
                      const platform::DocumentOperations& operations = {});

}  // namespace ryk
