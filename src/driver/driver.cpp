#include "driver/driver.h"

#include <algorithm>
#include <string_view>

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
constexpr int alwaysAppliedGroups = 7;

// What a switch may act on besides the options.
struct SwitchContext {
    ProgramInfo& info;
    const std::vector<std::string>& arguments;
    char** environment;
};

void handleSwitch(Console& console, RunOptions& options, const SwitchContext& context,
                  const std::string& argument) {
    switch (argument[1]) {
        case 'a':
            write(console, "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf ");
            options.groupLimit = alwaysAppliedGroups;
            writeNumber(console, options.groupLimit);
            write(console, '!');
            break;
        case 'd':
            write(console, "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. ");
            options.directoryMode = true;
            if (argument.size() > 2 && argument[2] == ':') {
                options.targetDirectory = argument.substr(3);
                write(console, "Es lautet: ");
                write(console, options.targetDirectory);
            }
            break;
        case 'e':
            write(console, "2. /e = Ersatz durch Entities wurde angegeben. ");
            options.useEntities = true;
            break;
        case 'h':
            write(console, "3. /H = Hilfe aufrufen.");
            endLine(console);
            printEnvironmentAndParameters(console, static_cast<int>(context.arguments.size()),
                                          context.arguments, context.environment);
            openHelpDocument(context.info.programFileName);
            break;
        case 'i':
            write(console, "4. /i = Informationen ausgeben.");
            endLine(console);
            printInfoBox(console, context.info);
            break;
        default:
            write(console, "5. /");
            write(console, argument[1]);
            write(console, " = Unbekannter Parameter im Aufruf!");
            break;
    }
    endLine(console);
}

bool isSwitch(const std::string& argument) {
    return argument.size() >= 2 && (argument[0] == '-' || argument[0] == '/');
}

}  // namespace

RunOptions startOptions() {
    return RunOptions{alwaysAppliedGroups, false, false, platform::defaultTargetDirectory()};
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
    write(console, fieldText(info.programFileName));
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
        if (isSwitch(arguments[position])) {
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
    const int helpPosition = findHelpSwitch(argumentCount, arguments);
    if (helpPosition > 0) {
        arguments[static_cast<std::size_t>(helpPosition)] = "-h";
    }
    printBanner(console, programInfo);
    handleSwitches(console, options, programInfo, arguments, environment);
    if (options.directoryMode) {
        convertDirectory(console, options.targetDirectory, options.groupLimit, options.useEntities);
    } else {
        // The report tells the user everything; single-file mode has nothing left to do.
        static_cast<void>(convertFile(console, options.groupLimit, options.useEntities,
                                      "UmlMit.TXT", "UmlOhne.TXT"));
    }
    // The conversion's output ends without a line end; on a terminal the shell's prompt
    // would stand on its last line. A pipe or a file gets the bytes as they are.
    if (console.flushEveryLine) {
        endLine(console);
    }
    flush(console);
    return 0;
}

}  // namespace ryk
