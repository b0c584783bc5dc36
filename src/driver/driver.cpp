#include "driver/driver.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "batch/directory_run.h"
#include "convert/file_converter.h"
#include "driver/help_output.h"
#include "driver/info_box.h"
#include "platform/platform.h"

namespace ryk {

namespace {

constexpr std::string_view helpWords = "-? /? -h /h --help --hilfe";
// The version line names the program alike on every platform, whatever its file is called.
constexpr std::string_view versionLineName = "ryk ";
constexpr int failedStatus = 1;
constexpr int usageErrorStatus = 2;

// The standard stream is named "-"; any other name is a file, used as given.
SingleFile fileNamed(std::string_view value) {
    return value == "-" ? SingleFile{{}, true} : SingleFile{std::string(value)};
}

std::string missingNameError(std::string_view name) {
    std::string message = "Die Option ";
    message += name;
    message += " braucht einen Dateinamen: ";
    message += name;
    message += "=DATEI";
    return message;
}

// A long option of the program: its German name and its English alias, whether it takes a
// value (NAME=VALUE; one that does not is no option of the program with one), whether it
// names a file of single-file mode, which directory mode has none of, and what it sets: set
// takes the options, the value and the name as given, and returns the usage error it makes,
// or nothing.
struct LongOption {
    std::string_view name;
    std::string_view alias;
    bool takesValue = false;
    bool namesFile = false;
    std::string (*set)(RunOptions& options, std::string_view value, std::string_view given);
};

// Sets the file of single-file mode that the member names.
template <SingleFile RunOptions::*file>
std::string setFile(RunOptions& options, std::string_view value, std::string_view given) {
    if (value.empty()) {
        return missingNameError(given);
    }
    options.*file = fileNamed(value);
    return {};
}

constexpr std::array<LongOption, 6> longOptions{{
    {"--eingabe", "--input", true, true, setFile<&RunOptions::input>},
    {"--ausgabe", "--output", true, true, setFile<&RunOptions::output>},
    {"--leise", "--quiet", false, false,
     [](RunOptions& options, std::string_view /*value*/, std::string_view /*given*/) {
         options.quiet = true;
         return std::string{};
     }},
    {"--ss",
     {},
     false,
     false,
     [](RunOptions& options, std::string_view /*value*/, std::string_view /*given*/) {
         options.conversion.sharpS = SharpS::ss;
         options.conversion.capitalSharpS = true;
         return std::string{};
     }},
    {"--gemischt", "--mixed-case", false, false,
     [](RunOptions& options, std::string_view /*value*/, std::string_view /*given*/) {
         options.conversion.mixedCase = true;
         return std::string{};
     }},
    {"--alle", "--all", false, false,
     [](RunOptions& options, std::string_view /*value*/, std::string_view /*given*/) {
         options.conversion.groupLimit = replacementGroupCount;
         options.conversion.capitalSharpS = true;
         return std::string{};
     }},
}};

// An argument read as a long option: its name up to the first "=", and what follows it.
struct LongArgument {
    const LongOption* known = nullptr;  // nothing: no long option of the program
    std::string_view name;
    std::string_view value;
};

LongArgument readLongArgument(std::string_view argument) {
    const std::size_t equals = argument.find('=');
    const bool hasValue = equals != std::string_view::npos;
    LongArgument read;
    read.name = argument.substr(0, equals);
    if (hasValue) {
        read.value = argument.substr(equals + 1);
    }
    for (const LongOption& option : longOptions) {
        if ((option.name == read.name || option.alias == read.name) &&
            (option.takesValue || !hasValue)) {
            read.known = &option;
        }
    }
    return read;
}

// What a switch may act on besides the options.
struct SwitchContext {
    ProgramInfo& info;
    const std::vector<std::string>& arguments;
    char** environment;
};

// Prints what /h or /i print, on standard output in a quiet run too, since it was asked for.
template <typename Print>
void printAskedFor(Console& console, const Print& print) {
    if (!console.quiet) {
        print();
        return;
    }
    flush(console);  // drops what stands before: the switch message
    console.quiet = false;
    print();
    flush(console);
    console.quiet = true;
}

void handleSwitch(Console& console, RunOptions& options, const SwitchContext& context,
                  const std::string& argument) {
    switch (argument[1]) {
        case 'a':
            write(console, "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf ");
            options.conversion.groupLimit = umlautGroupLimit;
            writeNumber(console, options.conversion.groupLimit);
            write(console, '!');
            break;
        case 'd':
            write(console, "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. ");
            options.directoryMode = true;
            if (argument.size() > 2 && argument[2] == ':') {
                options.targetDirectory = argument.substr(3);
                write(console, "Es lautet: ");
                writeGiven(console, options.targetDirectory);
            }
            break;
        case 'e':
            write(console, "2. /e = Ersatz durch Entities wurde angegeben. ");
            options.conversion.target = TargetKind::entity;
            break;
        case 'h':
            write(console, "3. /H = Hilfe aufrufen.");
            endLine(console);
            printAskedFor(console, [&console, &context] {
                printEnvironmentAndParameters(console, static_cast<int>(context.arguments.size()),
                                              context.arguments, context.environment);
            });
            openHelpDocument(console, context.info.programFileName);
            break;
        case 'i':
            write(console, "4. /i = Informationen ausgeben.");
            endLine(console);
            printAskedFor(console, [&console, &context] { printInfoBox(console, context.info); });
            break;
        default:
            write(console, "5. /");
            writeGiven(console, std::string_view(argument).substr(1, 1));
            write(console, " = Unbekannter Parameter im Aufruf!");
            break;
    }
    endLine(console);
}

bool isSwitch(const std::string& argument) {
    return argument.size() >= 2 && (argument[0] == '-' || argument[0] == '/');
}

bool isDirectorySwitch(const std::string& argument) {
    return isSwitch(argument) && argument[1] == 'd';
}

// ---- The arguments of a run with a long option -------------------------------------
// Whoever uses a long option has asked for the common tools' conventions: every argument
// is a switch of its own two characters, /d: with a folder, a help word or a long option,
// and anything else is a usage error.

// A whole word of the help words, in any letter case, found where the help request finds
// it: after their very start, so "-?" never is one.
bool isHelpWord(std::string argument) {
    lowerCaseInPlace(argument);
    const std::size_t place = helpWords.find(argument);
    if (argument.empty() || place == std::string_view::npos || place == 0) {
        return false;
    }
    const std::size_t end = place + argument.size();
    return helpWords[place - 1] == ' ' && (end == helpWords.size() || helpWords[end] == ' ');
}

constexpr std::string_view switchLetters = "adehi";

bool isExactSwitch(const std::string& argument) {
    if (!isSwitch(argument)) {
        return false;
    }
    if (argument.size() == 2) {
        return switchLetters.find(argument[1]) != std::string_view::npos;
    }
    return argument[1] == 'd' && argument[2] == ':' && argument.size() > 3;
}

// The edits that turn one word into the other, each a letter inserted, deleted or replaced
// or two neighbouring letters swapped; more than limit counts as limit + 1.
std::size_t editsBetween(std::string_view one, std::string_view other, std::size_t limit) {
    if (std::max(one.size(), other.size()) - std::min(one.size(), other.size()) > limit) {
        return limit + 1;
    }
    const std::size_t columns = other.size() + 1;
    std::vector<std::size_t> edits((one.size() + 1) * columns);
    const auto at = [&edits, columns](std::size_t row, std::size_t column) -> std::size_t& {
        return edits[row * columns + column];
    };
    for (std::size_t row = 0; row <= one.size(); ++row) {
        for (std::size_t column = 0; column < columns; ++column) {
            if (row == 0 || column == 0) {
                at(row, column) = row + column;
                continue;
            }
            const bool same = one[row - 1] == other[column - 1];
            at(row, column) = std::min({at(row - 1, column) + 1, at(row, column - 1) + 1,
                                        at(row - 1, column - 1) + (same ? 0 : 1)});
            if (row > 1 && column > 1 && one[row - 1] == other[column - 2] &&
                one[row - 2] == other[column - 1]) {
                at(row, column) = std::min(at(row, column), at(row - 2, column - 2) + 1);
            }
        }
    }
    return std::min(at(one.size(), other.size()), limit + 1);
}

constexpr std::size_t suggestedWithinEdits = 2;

// The long option meant by an argument whose name, before any "=", is at most two edits
// from one, as it is written: with "=" when it takes a value; nothing when none is as near.
std::string meantLongOption(std::string_view argument) {
    const std::string_view typed = argument.substr(0, argument.find('='));
    std::size_t fewest = suggestedWithinEdits + 1;
    std::string meant;
    for (const LongOption& option : longOptions) {
        for (const std::string_view spelling : {option.name, option.alias}) {
            if (spelling.empty()) {
                continue;  // no alias
            }
            const std::size_t edits = editsBetween(typed, spelling, suggestedWithinEdits);
            if (edits < fewest) {
                fewest = edits;
                meant = std::string(spelling) + (option.takesValue ? "=" : "");
            }
        }
    }
    return meant;
}

std::string unknownOptionError(const std::string& argument) {
    std::string message = "Unbekannte Option ";
    message += argument;
    message += '!';
    if (const std::string meant = meantLongOption(argument); !meant.empty()) {
        message += " Gemeint ist wohl ";
        message += meant;
        message += '.';
    }
    return message;
}

std::string bareArgumentError(const std::string& argument) {
    return "Das Argument " + argument +
           " ist keine Option; eine Datei wird mit --eingabe=DATEI angegeben!";
}

// The usage error an argument other than a long option makes, or nothing. A path that begins
// with "/" (/home/u/brief.txt) is a name, not the switch its second character would make.
std::string usageErrorOf(const std::string& argument) {
    if (isHelpWord(argument) || isExactSwitch(argument)) {
        return {};
    }
    if (!isSwitch(argument) || (argument.starts_with('/') && platform::pathExists(argument))) {
        return bareArgumentError(argument);
    }
    return unknownOptionError(argument);
}

bool hasLongOption(const std::vector<std::string>& arguments) {
    return arguments.size() > 1 &&
           std::any_of(arguments.begin() + 1, arguments.end(),
                       [](const std::string& argument) { return isLongOption(argument); });
}

// A run whose converted text goes to standard output is quiet: the report would mix with it.
void quietenForStandardOutput(RunOptions& options) {
    options.quiet = options.quiet || options.output.isStandardStream;
}

bool convert(Console& console, const RunOptions& options) {
    if (options.directoryMode) {
        return convertDirectory(console, options.targetDirectory, options.conversion);
    }
    return convertFile(console, options.conversion, options.input, options.output) ==
           ConversionResult::completed;
}

int exitStatus(const RunOptions& options, bool completed) {
    return options.statusTold && !completed ? failedStatus : 0;
}

}  // namespace

std::string takeLongOptions(RunOptions& options, const std::vector<std::string>& arguments) {
    const bool conventional = hasLongOption(arguments);
    bool namesFiles = false;
    bool directorySwitch = false;
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        const std::string& argument = arguments[position];
        directorySwitch = directorySwitch || isDirectorySwitch(argument);
        const LongArgument read =
            argument.starts_with("--") ? readLongArgument(argument) : LongArgument{};
        if (read.known == nullptr) {
            if (std::string error = conventional ? usageErrorOf(argument) : std::string{};
                !error.empty()) {
                return error;
            }
            continue;
        }
        options.statusTold = true;
        namesFiles = namesFiles || read.known->namesFile;
        std::string error = read.known->set(options, read.value, read.name);
        if (!error.empty()) {
            return error;
        }
    }
    quietenForStandardOutput(options);
    if (namesFiles && directorySwitch) {
        return "Die Optionen --eingabe und --ausgabe gelten nicht im Verzeichnismodus!";
    }
    return {};
}

bool isLongOption(const std::string& argument) {
    return argument.starts_with("--") && readLongArgument(argument).known != nullptr;
}

RunOptions startOptions() {
    RunOptions options;
    options.targetDirectory = platform::defaultTargetDirectory();
    return options;
}

void lowerCaseInPlace(std::string& text) {
    constexpr char distance = 'a' - 'A';
    for (char& character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if ((byte >= 'A' && byte <= 'Z') || byte == 132 || byte == 195) {
            character = static_cast<char>(byte + distance);
        }
    }
}

int findHelpSwitch(int count, const std::vector<std::string>& arguments) {
    int found = 0;
    for (int position = 0; position < count; ++position) {
        std::string lowered = arguments[static_cast<std::size_t>(position)];
        lowerCaseInPlace(lowered);
        const std::size_t place = helpWords.find(lowered);
        if (place != std::string_view::npos && place > 0) {
            found = position;
        }
    }
    return found;
}

void printBanner(Console& console, const ProgramInfo& info) {
    write(console, '\n');
    writeGiven(console, fieldText(info.programFileName));
    write(console, " Basic ");
    write(console, fieldText(info.version));
    write(console, ": ");
    endLine(console);
}

bool asksForVersion(const std::vector<std::string>& arguments) {
    return arguments.size() > 1 &&
           std::find(arguments.begin() + 1, arguments.end(), "--version") != arguments.end();
}

void printVersion(Console& console, const ProgramInfo& info) {
    std::string_view version = fieldText(info.version);
    if (version.starts_with('v')) {
        version.remove_prefix(1);
    }
    write(console, versionLineName);
    write(console, version);
    endLine(console);
}

void handleSwitches(Console& console, RunOptions& options, ProgramInfo& info,
                    const std::vector<std::string>& arguments, char** environment) {
    const SwitchContext context{info, arguments, environment};
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        if (isSwitch(arguments[position]) && !isLongOption(arguments[position])) {
            handleSwitch(console, options, context, arguments[position]);
        }
    }
}

int runProgram(Console& console, int argumentCount, char** argumentVector, char** environment) {
    RunOptions options = startOptions();
    std::vector<std::string> arguments(argumentVector, argumentVector + argumentCount);
    fillProgramInfo(programInfo, arguments.empty() ? std::string_view{} : arguments.front());
    if (asksForVersion(arguments)) {
        printVersion(console, programInfo);
        flush(console);
        return 0;
    }
    const std::string usageError = takeLongOptions(options, arguments);
    if (!usageError.empty()) {
        console.quiet = true;  // a line of its own
        writeError(console, usageError);
        return usageErrorStatus;
    }
    const int helpPosition = findHelpSwitch(argumentCount, arguments);
    if (helpPosition > 0) {
        arguments[static_cast<std::size_t>(helpPosition)] = "-h";
    }
    console.quiet = options.quiet;
    console.tellsCauses = options.statusTold;
    // A quiet run's report goes nowhere: its lines need not be handed on one by one.
    console.flushEveryLine = console.flushEveryLine && !options.quiet;
    printBanner(console, programInfo);
    handleSwitches(console, options, programInfo, arguments, environment);
    const bool completed = convert(console, options);
    // The conversion's output ends without a line end; on a terminal the shell's prompt
    // would stand on its last line. A pipe or a file gets the bytes as they are.
    if (console.flushEveryLine) {
        endLine(console);
    }
    flush(console);
    return exitStatus(options, completed);
}

}  // namespace ryk
