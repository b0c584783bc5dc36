#include "driver/help_output.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "driver/program_info.h"

namespace ryk {

namespace {

// Names that mark a variable as holding a secret, in upper case.
constexpr std::array<std::string_view, 9> secretMarks{
    "API", "AUTH", "COOKIE", "CREDENTIAL", "KEY", "PASS", "SECRET", "SIGNATURE", "TOKEN"};
constexpr std::string_view hiddenValue = "********";

bool namesSecret(std::string_view name) {
    std::string upper(name);
    for (char& character : upper) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    return std::any_of(secretMarks.begin(), secretMarks.end(), [&upper](std::string_view mark) {
        return upper.find(mark) != std::string::npos;
    });
}

// A listing pasted into a forum must not pass on a password or a token: the value of a
// variable whose name marks it as a secret is hidden, its name and equals sign are shown.
void writeEntry(Console& console, std::string_view entry) {
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos && namesSecret(entry.substr(0, equals))) {
        write(console, entry.substr(0, equals + 1), hiddenValue);
    } else {
        write(console, entry);
    }
}

void listEnvironment(Console& console, char** environment) {
    write(console, "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n");
    long count = 0;
    for (char** slot = environment; slot != nullptr && *slot != nullptr; ++slot) {
        writeNumber(console, ++count);
        write(console, ". Adresse: ");
        writeAddress(console, slot);
        write(console, " = Wert: ");
        writeEntry(console, *slot);
        endLine(console);
    }
    writeNumber(console, count);
    write(console, " Stueck.\n");
}

void listParameters(Console& console, int argumentCount,
                    const std::vector<std::string>& arguments) {
    write(console, "\nAnzahl der an das Programm ubergebenen Parameter: ");
    writeNumber(console, argumentCount);
    endLine(console);
    for (int index = 0; index < argumentCount; ++index) {
        writeNumber(console, index);
        write(console, ". Parameter: ");
        write(console, arguments[static_cast<std::size_t>(index)]);
        endLine(console);
    }
}

bool canBeRead(const std::string& document) {
    return static_cast<bool>(platform::openRegularFileForReading(document));
}

}  // namespace

void printEnvironmentAndParameters(Console& console, int argumentCount,
                                   const std::vector<std::string>& arguments, char** environment) {
    listEnvironment(console, environment);
    listParameters(console, argumentCount, arguments);
    endLine(console);
}

void openHelpDocument(std::array<char, 16>& programFileName,
                      const platform::DocumentOperations& operations) {
    const std::size_t extension = fieldText(programFileName).rfind('.');
    if (extension != std::string_view::npos) {
        programFileName[extension] = '\0';
    }
    const std::string name(fieldText(programFileName));
    if (canBeRead(name + ".PDF")) {
        operations.open(name + ".PDF");
    } else if (canBeRead(name + ".TXT") || operations.installed.empty() ||
               !canBeRead(operations.installed)) {
        operations.open(name + ".TXT");
    } else {
        // Neither is here: the document the program was installed with rather than nothing.
        operations.open(operations.installed);
    }
}

}  // namespace ryk
