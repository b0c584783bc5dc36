// The program's entry and control flow: fills the program record, normalises a help
// request, prints the banner, walks the switches and runs the conversion of the chosen mode.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "convert/conversion_options.h"
#include "convert/file_converter.h"
#include "driver/program_info.h"

namespace ryk {

struct RunOptions {
    ConversionOptions conversion;
    bool directoryMode = false;
    std::string targetDirectory;
    SingleFile input{"UmlMit.TXT"};
    SingleFile output{"UmlOhne.TXT"};
    bool quiet = false;  // nothing on standard output but what /h and /i print
    // A long option was given: the exit status tells a script how the run went.
    bool statusTold = false;
};

// The options before any switch: group limit 7, plain texts, single-file mode and the
// platform's default target directory.
RunOptions startOptions();

// Takes the long options from the arguments after the program's name, a later one of a kind
// replacing an earlier one: --eingabe=DATEI (--input=DATEI) and --ausgabe=DATEI
// (--output=DATEI) name the files of single-file mode, "-" the standard stream, which makes
// the run quiet as the output; --leise (--quiet) makes it quiet. Returns the usage error
// they make, as its message, or nothing: a file option without a name, or one together with
// a switch of directory mode; and, beside a long option, the first other argument that is no
// switch of exactly its two characters, /d: with a folder or help word ("Unbekannte Option
// ARG!", with the long option meant when one is at most two edits away, or "Das Argument ARG
// ist keine Option; ..." for a name, also one that begins with "/" and exists).
std::string takeLongOptions(RunOptions& options, const std::vector<std::string>& arguments);

// Whether an argument is one of the long options, which has no switch message.
bool isLongOption(const std::string& argument);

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
// options; /h and /i print their output at their place in the order. A quiet run prints
// what /h and /i print alone; the long options print nothing.
void handleSwitches(Console& console, RunOptions& options, ProgramInfo& info,
                    const std::vector<std::string>& arguments, char** environment);

// The whole run: the version line alone when asked for, else the banner, the switches and
// the conversion; a usage error alone, on standard error, when the long options make one.
// Returns the exit status: 0, unless a long option was given: then 2 for a usage error, 1
// when the conversion did not wholly succeed.
int runProgram(Console& console, int argumentCount, char** argumentVector, char** environment);

}  // namespace ryk
