#include "driver/help_output.h"

#include "driver/program_info.h"

namespace ryk {

namespace {

void listEnvironment(Console& console, char** environment) {
    write(console, "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n");
    long count = 0;
    for (char** slot = environment; slot != nullptr && *slot != nullptr; ++slot) {
        writeNumber(console, ++count);
        write(console, ". Adresse: ");
        writeAddress(console, slot);
        write(console, " = Wert: ");
        write(console, *slot);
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
    return static_cast<bool>(platform::openForReading(document));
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
