// The program's entry and control flow: fills the program record, normalises a help
// request, prints the banner, walks the switches and runs the conversion of the chosen mode.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "driver/program_info.h"

namespace ryk {

struct RunOptions {
    int groupLimit = 7;
    bool useEntities = false;
    bool directoryMode = false;
    std::string targetDirectory;
};

// The options before any switch: group limit 7, plain texts, single-file mode and the
// platform's default target directory.
RunOptions startOptions();

// Turns A-Z and the bytes 132 and 195 into the bytes 32 higher; all other bytes stay.
void lowerCaseInPlace(std::string& text);

// The position of the last argument that, lower-cased, first occurs in the help words
// "-? /? -h /h --help --hilfe" after their very start; 0 when there is none. The program's
// name in position 0 is never chosen.
int findHelpSwitch(int count, const std::vector<std::string>& arguments);

void printBanner(Console& console, const ProgramInfo& info);

// Whether an argument after the program's name is exactly "--version".
bool asksForVersion(const std::vector<std::string>& arguments);

// The version line: "ryk", a blank and the record's version without its leading "v".
void printVersion(Console& console, const ProgramInfo& info);

// Walks the arguments from position 1 on, printing one line per switch and changing the
// options; /h and /i print their output at their place in the order.
void handleSwitches(Console& console, RunOptions& options, ProgramInfo& info,
                    const std::vector<std::string>& arguments, char** environment);

// The whole run: the version line alone when asked for, else the banner, the switches and
// the conversion. Returns the exit status, always 0.
int runProgram(Console& console, int argumentCount, char** argumentVector, char** environment);

}  // namespace ryk
