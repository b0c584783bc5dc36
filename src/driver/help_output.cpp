#include "driver/help_output.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "driver/program_info.h"

namespace ryk {

namespace {

// Names that mark a variable as holding a secret wherever they stand in it, in upper case.
constexpr std::array<std::string_view, 9> secretMarks{
    "API", "AUTH", "COOKIE", "CREDENTIAL", "KEY", "PASS", "SECRET", "SIGNATURE", "TOKEN"};
// Short marks that tell a secret only as a word of their own in a name, between underscores or
// the name's ends (MYSQL_PWD, GH_PAT, SENTRY_DSN): inside a word they are other words (PATH).
constexpr std::array<std::string_view, 3> secretWords{"DSN", "PAT", "PWD"};
// The shell's current folder, a word of the marks but no password.
constexpr std::string_view shellFolder = "PWD";
constexpr std::string_view hiddenValue = "********";

bool holdsWord(std::string_view name, std::string_view word) {
    for (std::size_t at = name.find(word); at != std::string_view::npos;
         at = name.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || name[at - 1] == '_') && (end == name.size() || name[end] == '_')) {
            return true;
        }
    }
    return false;
}

bool namesSecret(std::string_view name) {
    std::string upper(name);
    for (char& character : upper) {
        character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
    }
    const auto holds = [&upper](std::string_view mark) {
        return upper.find(mark) != std::string::npos;
    };
    const auto holdsAsWord = [&upper](std::string_view word) { return holdsWord(upper, word); };
    return std::any_of(secretMarks.begin(), secretMarks.end(), holds) ||
           (upper != shellFolder &&
            std::any_of(secretWords.begin(), secretWords.end(), holdsAsWord));
}

// Where the authority of a URL (user:password@host:port) ends.
constexpr std::string_view authorityEnds = "/?# \t";

// The value with the password of each URL's user part (scheme://user:password@host) hidden.
std::string withUrlPasswordsHidden(std::string_view value) {
    constexpr std::string_view schemeEnd = "://";
    std::string shown;
    std::size_t copied = 0;
    for (std::size_t scheme = value.find(schemeEnd); scheme != std::string_view::npos;
         scheme = value.find(schemeEnd, scheme + schemeEnd.size())) {
        const std::size_t authorityStart = scheme + schemeEnd.size();
        const std::string_view authority = value.substr(
            authorityStart, value.find_first_of(authorityEnds, authorityStart) - authorityStart);
        const std::size_t userEnd = authority.rfind('@');
        const std::size_t passwordStart = authority.find(':');
        if (userEnd != std::string_view::npos && passwordStart < userEnd) {
            shown += value.substr(copied, authorityStart + passwordStart + 1 - copied);
            shown += hiddenValue;
            copied = authorityStart + userEnd;
        }
    }
    shown += value.substr(copied);
    return shown;
}

// A listing pasted into a forum must not pass on a password or a token: the value of a
// variable whose name marks it as a secret is hidden, and in every other value the password
// of a URL; the name and the equals sign are shown.
void writeEntry(Console& console, std::string_view entry) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
        writeGiven(console, entry);
        return;
    }
    const std::string_view name = entry.substr(0, equals + 1);
    writeGiven(console, name);
    if (namesSecret(name.substr(0, equals))) {
        write(console, hiddenValue);
    } else {
        writeGiven(console, withUrlPasswordsHidden(entry.substr(equals + 1)));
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
        writeGiven(console, arguments[static_cast<std::size_t>(index)]);
        endLine(console);
    }
}

bool canBeRead(const std::string& document) {
    return static_cast<bool>(platform::openRegularFileForReading(document));
}

// The documents of the current directory, then those beside the program (the zip puts them
// there), then the one the program was installed with rather than nothing; name.TXT when
// none can be read, as the opener may still find what the probe could not read.
std::string helpDocument(const std::string& name, const platform::DocumentOperations& operations) {
    std::vector<std::string> places{name};
    if (!operations.besideProgram.empty()) {
        places.push_back(operations.besideProgram + platform::pathSeparator() + name);
    }
    for (const std::string& place : places) {
        for (const char* extension : {".PDF", ".TXT"}) {
            if (canBeRead(place + extension)) {
                return place + extension;
            }
        }
    }
    if (!operations.installed.empty() && canBeRead(operations.installed)) {
        return operations.installed;
    }
    return name + ".TXT";
}

}  // namespace

void printEnvironmentAndParameters(Console& console, int argumentCount,
                                   const std::vector<std::string>& arguments, char** environment) {
    listEnvironment(console, environment);
    listParameters(console, argumentCount, arguments);
    endLine(console);
}

void openHelpDocument(Console& console, std::array<char, 16>& programFileName,
                      const platform::DocumentOperations& operations) {
    const std::size_t extension = fieldText(programFileName).rfind('.');
    if (extension != std::string_view::npos) {
        programFileName[extension] = '\0';
    }
    const std::string document = helpDocument(std::string(fieldText(programFileName)), operations);
    if (operations.open(document)) {
        return;
    }
    if (operations.toTerminal) {
        flush(console);  // the listing comes before the document
        if (operations.page(document)) {
            return;
        }
    }
    writeErrorLine(console, "Hilfe: " + platform::absolutePath(document));
}

}  // namespace ryk
