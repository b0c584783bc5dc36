// Runs the driver's switch handling on an argument list and checks that its whole output is
// made of the switch messages, in argument order, one per switch (the long options have
// none), and that the options end as the switches say; and that the long options choose the
// files, the quiet run and the usage error they name.
//
// Input: the arguments separated by NUL bytes; position 0 is the program's name.
//
// Arguments are echoed by /d:, by the parameter listing of /h and, for the program's name,
// by the box of /i, and they may hold line feeds, so the output cannot be split into lines
// soundly. It is read instead as a sequence of messages: which message comes next is read
// from the output itself and must agree with the next switch, and every text a message
// echoes is taken from the argument it echoes, so a line feed inside an argument is never
// taken for the end of a line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "captured_console.h"
#include "driver/driver.h"
#include "driver/program_info.h"
#include "expect.h"
#include "platform/platform.h"
#include "support/report.h"

namespace {

// Every /h lists every argument, so the output grows with the square of the input.
constexpr std::size_t largestInput = 1024;
constexpr std::size_t boxWidth = 76;
constexpr std::size_t programFileNameCapacity = 15;
constexpr int groupLimit = 7;
constexpr std::string_view helpWords = "-? /? -h /h --help --hilfe";

std::array<char, 4> environmentEntry{'A', '=', '1', '\0'};
std::array<char*, 2> environment{environmentEntry.data(), nullptr};

// The directory the program runs in and the descriptor of the one the fuzzer runs in.
struct Directories {
    std::string program;
    int fuzzer = -1;
};

Directories& directories() {
    static Directories places;
    return places;
}

void removeProgramDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(directories().program, ignored);
}

// ---- The reading of the output -----------------------------------------------------

struct Cursor {
    std::string_view rest;
};

void takeExactly(Cursor& cursor, std::string_view expected, std::string_view what) {
    ryk::fuzz::expectEqual(cursor.rest.substr(0, expected.size()), expected, what);
    cursor.rest.remove_prefix(expected.size());
}

bool isLowerHexDigit(char character) {
    return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
}

// "0x" and the address in lowercase hexadecimal without leading zeros.
void takeAddress(Cursor& cursor, const void* address) {
    takeExactly(cursor, "0x", "address prefix");
    std::size_t digits = 0;
    while (digits < cursor.rest.size() && isLowerHexDigit(cursor.rest[digits])) {
        ++digits;
    }
    ryk::fuzz::expect(digits > 0 && (digits == 1 || cursor.rest[0] != '0'),
                      "an address without digits or with leading zeros");
    std::uintptr_t value = 0;
    const auto [end, error] =
        std::from_chars(cursor.rest.data(), cursor.rest.data() + digits, value, 16);
    ryk::fuzz::expect(error == std::errc{} && end == cursor.rest.data() + digits &&
                          value == reinterpret_cast<std::uintptr_t>(address),
                      "the listed address is not the environment slot's");
    cursor.rest.remove_prefix(digits);
}

enum class SwitchKind { all, directory, entities, help, information, unknown };

struct MessageHead {
    SwitchKind kind;
    std::string_view text;
};

constexpr std::array<MessageHead, 5> fixedHeads{{
    {SwitchKind::all, "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf 7!"},
    {SwitchKind::directory, "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. "},
    {SwitchKind::entities, "2. /e = Ersatz durch Entities wurde angegeben. "},
    {SwitchKind::help, "3. /H = Hilfe aufrufen."},
    {SwitchKind::information, "4. /i = Informationen ausgeben."},
}};
constexpr std::string_view unknownStart = "5. /";
constexpr std::string_view unknownEnd = " = Unbekannter Parameter im Aufruf!";

struct Head {
    SwitchKind kind;
    char shownCharacter;  // the second character an unknown switch shows
};

// Reads which message starts at the cursor, from the output alone.
Head takeHead(Cursor& cursor) {
    for (const MessageHead& head : fixedHeads) {
        if (cursor.rest.starts_with(head.text)) {
            cursor.rest.remove_prefix(head.text.size());
            return {head.kind, '\0'};
        }
    }
    const std::size_t unknownLength = unknownStart.size() + 1 + unknownEnd.size();
    if (cursor.rest.starts_with(unknownStart) && cursor.rest.size() >= unknownLength &&
        cursor.rest.substr(unknownStart.size() + 1).starts_with(unknownEnd)) {
        const char shown = cursor.rest[unknownStart.size()];
        cursor.rest.remove_prefix(unknownLength);
        return {SwitchKind::unknown, shown};
    }
    ryk::fuzz::fail("the output holds something that is no switch message");
}

SwitchKind kindOf(const std::string& argument) {
    switch (argument[1]) {
        case 'a':
            return SwitchKind::all;
        case 'd':
            return SwitchKind::directory;
        case 'e':
            return SwitchKind::entities;
        case 'h':
            return SwitchKind::help;
        case 'i':
            return SwitchKind::information;
        default:
            return SwitchKind::unknown;
    }
}

// ---- What the output must hold ---------------------------------------------------

struct Expectations {
    const std::vector<std::string>& arguments;
    std::string programFileName;  // as the box shows it: /h cuts it at its last '.'
    std::string errors{};         // what the help requests write to standard error
};

// The program's directory holds no help document and PATH no opener: each help request
// names the document it would have opened, the installed one where it can be read.
std::string helpLine(const std::string& programFileName) {
    const std::string installed = ryk::platform::installedHelpDocument();
    const bool installedReadable =
        !installed.empty() && ryk::platform::openRegularFileForReading(installed) != nullptr;
    return "Hilfe: " +
           (installedReadable ? installed
                              : directories().program + "/" + programFileName + ".TXT") +
           "\n";
}

void takeEnvironmentListing(Cursor& cursor) {
    takeExactly(cursor, "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n", "environment title");
    takeExactly(cursor, "1. Adresse: ", "environment entry");
    takeAddress(cursor, environment.data());
    takeExactly(cursor, " = Wert: A=1\n", "environment value");
    takeExactly(cursor, "1 Stueck.\n", "environment count");
}

void takeParameterListing(Cursor& cursor, const std::vector<std::string>& arguments) {
    takeExactly(cursor,
                "\nAnzahl der an das Programm ubergebenen Parameter: " +
                    std::to_string(arguments.size()) + "\n",
                "parameter count");
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        takeExactly(cursor, std::to_string(index) + ". Parameter: " + arguments[index] + "\n",
                    "parameter line");
    }
    takeExactly(cursor, "\n", "empty line after the parameters");
}

void cutAtLastDot(std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
}

std::string framedLine(std::string_view text) {
    std::string line = "* ";
    line += text;
    if (line.size() < boxWidth - 1) {
        line.resize(boxWidth - 1, ' ');
    }
    return line + "*\n";
}

// Five lines of the built-in notice: framed, 76 columns, whatever they say.
void takeNoticeLines(Cursor& cursor) {
    for (int line = 0; line < 5; ++line) {
        const std::string_view text = cursor.rest.substr(0, boxWidth + 1);
        ryk::fuzz::expect(text.size() == boxWidth + 1 && text.starts_with("* ") &&
                              text.ends_with(" *\n") &&
                              text.substr(0, boxWidth).find('\n') == std::string_view::npos,
                          "a notice line that does not continue the frame");
        cursor.rest.remove_prefix(text.size());
    }
}

void takeInformationBox(Cursor& cursor, const std::string& programFileName) {
    const std::string border = std::string(boxWidth, '*') + "\n";
    takeExactly(cursor, border, "box top");
    takeExactly(cursor, framedLine(programFileName), "box program name");
    takeExactly(cursor, framedLine("Ryk = Dravolin."), "box description");
    takeExactly(cursor, "* " + std::string(boxWidth - 4, '=') + " *\n", "box rule");
    takeNoticeLines(cursor);
    takeExactly(cursor, framedLine("Edit v1.140 from 2022-08-17 to 2024-05-03 by Jtb"),
                "box edit line");
    takeExactly(cursor, border, "box bottom");
}

void takeMessageRest(Cursor& cursor, SwitchKind kind, const std::string& argument,
                     Expectations& expectations) {
    switch (kind) {
        case SwitchKind::directory:
            if (argument.size() > 2 && argument[2] == ':') {
                takeExactly(cursor, "Es lautet: " + argument.substr(3), "directory named");
            }
            break;
        case SwitchKind::help:
            takeExactly(cursor, "\n", "line end after the help message");
            takeEnvironmentListing(cursor);
            takeParameterListing(cursor, expectations.arguments);
            cutAtLastDot(expectations.programFileName);
            expectations.errors += helpLine(expectations.programFileName);
            break;
        case SwitchKind::information:
            takeExactly(cursor, "\n", "line end after the information message");
            takeInformationBox(cursor, expectations.programFileName);
            break;
        case SwitchKind::all:
        case SwitchKind::entities:
        case SwitchKind::unknown:
            break;
    }
    takeExactly(cursor, "\n", "line end of a switch message");
}

bool isSwitch(const std::string& argument) {
    return argument.size() >= 2 && (argument[0] == '-' || argument[0] == '/');
}

// ---- The long options --------------------------------------------------------------

constexpr std::array<std::string_view, 4> fileOptionNames{"--eingabe", "--input", "--ausgabe",
                                                          "--output"};
constexpr std::array<std::string_view, 2> quietOptionNames{"--leise", "--quiet"};
// The options of the conversion, none of which takes a value.
constexpr std::array<std::string_view, 1> sharpSOptionNames{"--ss"};
constexpr std::array<std::string_view, 2> everyGroupOptionNames{"--alle", "--all"};
constexpr std::array<std::string_view, 2> mixedCaseOptionNames{"--gemischt", "--mixed-case"};

bool isOneOf(std::string_view name, const auto& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string_view nameBeforeEquals(std::string_view argument) {
    return argument.substr(0, argument.find('='));
}

bool hasEquals(std::string_view argument) { return argument.find('=') != std::string_view::npos; }

bool isFileOption(std::string_view argument) {
    return isOneOf(nameBeforeEquals(argument), fileOptionNames);
}

bool isQuietOption(std::string_view argument) {
    return !hasEquals(argument) && isOneOf(argument, quietOptionNames);
}

bool isSharpSOption(std::string_view argument) {
    return !hasEquals(argument) && isOneOf(argument, sharpSOptionNames);
}

bool isMixedCaseOption(std::string_view argument) {
    return !hasEquals(argument) && isOneOf(argument, mixedCaseOptionNames);
}

bool isEveryGroupOption(std::string_view argument) {
    return !hasEquals(argument) && isOneOf(argument, everyGroupOptionNames);
}

// A long option prints no switch message: the switch loop passes over it.
bool isLongOption(std::string_view argument) {
    return isFileOption(argument) || isQuietOption(argument) || isSharpSOption(argument) ||
           isEveryGroupOption(argument) || isMixedCaseOption(argument);
}

std::string lowerCased(std::string text) {
    for (char& character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if ((byte >= 'A' && byte <= 'Z') || byte == 132 || byte == 195) {
            character = static_cast<char>(byte + 32);
        }
    }
    return text;
}

// Beside a long option: a switch of its two characters or /d: with a folder, or a help word
// whole. Letter case counts for the switches alone.
bool isConventional(const std::string& argument) {
    if (argument.size() == 2 && isSwitch(argument) &&
        std::string_view("adehi").find(argument[1]) != std::string_view::npos) {
        return true;
    }
    if (argument.size() > 3 && isSwitch(argument) && argument[1] == 'd' && argument[2] == ':') {
        return true;
    }
    const std::string lowered = lowerCased(argument);
    for (const std::string_view word : {"/?", "-h", "/h", "--help", "--hilfe"}) {
        if (lowered == word) {
            return true;
        }
    }
    return false;
}

// Whether one word becomes the other by at most edits insertions, deletions, replacements
// and swaps of two neighbouring letters, read from the front.
bool withinEdits(std::string_view one, std::string_view other, std::size_t edits) {
    if (one.empty() || other.empty()) {
        return std::max(one.size(), other.size()) <= edits;
    }
    if (one[0] == other[0] && withinEdits(one.substr(1), other.substr(1), edits)) {
        return true;
    }
    if (edits == 0) {
        return false;
    }
    const bool swapped = one.size() > 1 && other.size() > 1 && one[0] == other[1] &&
                         one[1] == other[0] &&
                         withinEdits(one.substr(2), other.substr(2), edits - 1);
    return swapped || withinEdits(one.substr(1), other, edits - 1) ||
           withinEdits(one, other.substr(1), edits - 1) ||
           withinEdits(one.substr(1), other.substr(1), edits - 1);
}

// The nearest long option in the table's order, its name before its alias, within two edits.
std::string meantOption(std::string_view argument) {
    constexpr std::array<std::string_view, 11> spellings{
        "--eingabe=", "--input=",   "--ausgabe=",   "--output=", "--leise", "--quiet",
        "--ss",       "--gemischt", "--mixed-case", "--alle",    "--all"};
    const std::string_view typed = nameBeforeEquals(argument);
    for (std::size_t edits = 0; edits <= 2; ++edits) {
        for (const std::string_view spelling : spellings) {
            if (withinEdits(typed, nameBeforeEquals(spelling), edits)) {
                return std::string(spelling);
            }
        }
    }
    return {};
}

std::string usageErrorOf(const std::string& argument) {
    if (isConventional(argument)) {
        return {};
    }
    std::error_code ignored;
    if (!isSwitch(argument) ||
        (argument.starts_with('/') &&
         std::filesystem::exists(std::filesystem::symlink_status(argument, ignored)))) {
        return "Das Argument " + argument +
               " ist keine Option; eine Datei wird mit --eingabe=DATEI angegeben!";
    }
    const std::string meant = meantOption(argument);
    return "Unbekannte Option " + argument + "!" +
           (meant.empty() ? std::string() : " Gemeint ist wohl " + meant + ".");
}

// What the long options of the arguments make of the options, and their usage error.
struct ExpectedLongOptions {
    std::string error;
    ryk::SingleFile input{"UmlMit.TXT"};
    ryk::SingleFile output{"UmlOhne.TXT"};
    bool quiet = false;
    bool statusTold = false;
    ryk::ConversionOptions conversion;
};

ExpectedLongOptions expectedLongOptions(const std::vector<std::string>& arguments) {
    ExpectedLongOptions expected;
    bool namesFiles = false;
    bool directory = false;
    const bool conventional =
        std::any_of(arguments.begin() + 1, arguments.end(),
                    [](const std::string& each) { return isLongOption(each); });
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        const std::string& argument = arguments[position];
        directory = directory || (isSwitch(argument) && argument[1] == 'd');
        if (!isLongOption(argument) && conventional) {
            expected.error = usageErrorOf(argument);
            if (!expected.error.empty()) {
                return expected;
            }
        }
        if (isQuietOption(argument)) {
            expected.quiet = true;
            expected.statusTold = true;
        } else if (isSharpSOption(argument)) {
            expected.conversion.sharpS = ryk::SharpS::ss;
            expected.conversion.capitalSharpS = true;
            expected.statusTold = true;
        } else if (isMixedCaseOption(argument)) {
            expected.conversion.mixedCase = true;
            expected.statusTold = true;
        } else if (isEveryGroupOption(argument)) {
            expected.conversion.groupLimit = ryk::replacementGroupCount;
            expected.conversion.capitalSharpS = true;
            expected.statusTold = true;
        } else if (isFileOption(argument)) {
            expected.statusTold = true;
            namesFiles = true;
            const std::string_view name = nameBeforeEquals(argument);
            const std::string value =
                hasEquals(argument) ? argument.substr(name.size() + 1) : std::string{};
            if (value.empty()) {
                expected.error = "Die Option " + std::string(name) +
                                 " braucht einen Dateinamen: " + std::string(name) + "=DATEI";
                return expected;
            }
            const bool isInput = name == "--eingabe" || name == "--input";
            ryk::SingleFile& file = isInput ? expected.input : expected.output;
            file = value == "-" ? ryk::SingleFile{{}, true} : ryk::SingleFile{value};
        }
    }
    expected.quiet = expected.quiet || expected.output.isStandardStream;
    if (namesFiles && directory) {
        expected.error = "Die Optionen --eingabe und --ausgabe gelten nicht im Verzeichnismodus!";
    }
    return expected;
}

void checkLongOptions(const std::vector<std::string>& arguments) {
    ryk::RunOptions options = ryk::startOptions();
    const std::string error = ryk::takeLongOptions(options, arguments);
    const ExpectedLongOptions expected = expectedLongOptions(arguments);
    ryk::fuzz::expectEqual(error, expected.error, "usage error");
    if (!error.empty()) {
        return;
    }
    ryk::fuzz::expectEqual(options.input.path, expected.input.path, "input");
    ryk::fuzz::expect(options.input.isStandardStream == expected.input.isStandardStream,
                      "standard input");
    ryk::fuzz::expectEqual(options.output.path, expected.output.path, "output");
    ryk::fuzz::expect(options.output.isStandardStream == expected.output.isStandardStream,
                      "standard output");
    ryk::fuzz::expect(options.quiet == expected.quiet, "quiet run");
    ryk::fuzz::expect(options.statusTold == expected.statusTold, "exit status told");
    ryk::fuzz::expect(options.conversion.groupLimit == expected.conversion.groupLimit,
                      "group limit of the long options");
    ryk::fuzz::expect(options.conversion.sharpS == expected.conversion.sharpS,
                      "spelling of the sharp s");
    ryk::fuzz::expect(options.conversion.capitalSharpS == expected.conversion.capitalSharpS,
                      "capital sharp s");
    ryk::fuzz::expect(options.conversion.mixedCase == expected.conversion.mixedCase,
                      "capital umlauts in mixed case");
}

std::vector<std::string> switchesOf(const std::vector<std::string>& arguments) {
    std::vector<std::string> switches;
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        if (isSwitch(arguments[position]) && !isLongOption(arguments[position])) {
            switches.push_back(arguments[position]);
        }
    }
    return switches;
}

// Returns what the help requests are to have written to standard error.
std::string checkOutput(std::string_view output, const std::vector<std::string>& arguments) {
    const std::vector<std::string> switches = switchesOf(arguments);
    const std::string_view startedAs = arguments.front();
    const std::size_t slash = startedAs.rfind('/');
    Expectations expectations{
        arguments, std::string(startedAs.substr(slash == std::string_view::npos ? 0 : slash + 1)
                                   .substr(0, programFileNameCapacity))};
    Cursor cursor{output};
    std::size_t messages = 0;
    while (!cursor.rest.empty()) {
        const Head head = takeHead(cursor);
        ryk::fuzz::expect(messages < switches.size(), "more switch messages than switches");
        const std::string& argument = switches[messages];
        ryk::fuzz::expect(head.kind == kindOf(argument), "a message for another switch");
        ryk::fuzz::expect(head.kind != SwitchKind::unknown || head.shownCharacter == argument[1],
                          "an unknown switch shown with another character");
        takeMessageRest(cursor, head.kind, argument, expectations);
        ++messages;
    }
    ryk::fuzz::expect(messages == switches.size(), "fewer switch messages than switches");
    return expectations.errors;
}

void checkOptions(const ryk::RunOptions& options, const std::vector<std::string>& arguments) {
    ryk::RunOptions expected = ryk::startOptions();
    for (const std::string& argument : switchesOf(arguments)) {
        if (argument[1] == 'e') {
            expected.conversion.target = ryk::TargetKind::entity;
        } else if (argument[1] == 'd') {
            expected.directoryMode = true;
            if (argument.size() > 2 && argument[2] == ':') {
                expected.targetDirectory = argument.substr(3);
            }
        }
    }
    ryk::fuzz::expect(options.conversion.groupLimit == groupLimit, "group limit changed");
    ryk::fuzz::expect(options.conversion.target == expected.conversion.target, "entities option");
    ryk::fuzz::expect(options.directoryMode == expected.directoryMode, "directory mode option");
    ryk::fuzz::expectEqual(options.targetDirectory, expected.targetDirectory, "target directory");
}

// ---- The help request --------------------------------------------------------------

// The last argument after the program's name whose lower-cased text is first found in
// the help words somewhere after their start.
std::size_t helpPositionOf(const std::vector<std::string>& arguments) {
    std::size_t found = 0;
    for (std::size_t position = 1; position < arguments.size(); ++position) {
        const std::size_t place = helpWords.find(lowerCased(arguments[position]));
        if (place != std::string_view::npos && place > 0) {
            found = position;
        }
    }
    return found;
}

void normaliseHelpRequest(std::vector<std::string>& arguments) {
    const int found = ryk::findHelpSwitch(static_cast<int>(arguments.size()), arguments);
    ryk::fuzz::expect(found >= 0 && static_cast<std::size_t>(found) == helpPositionOf(arguments),
                      "help switch found at another position");
    if (found > 0) {
        arguments[static_cast<std::size_t>(found)] = "-h";
    }
}

// The program runs in its own empty directory, so that the help document it looks for is
// never one of the fuzzer's files. The fuzzer's own directory is restored after every run
// because libFuzzer resolves its relative corpus and artifact paths against it.
void enterProgramDirectory() {
    ryk::fuzz::expect(::chdir(directories().program.c_str()) == 0,
                      "the program's directory cannot be entered");
}

void returnToFuzzerDirectory() {
    ryk::fuzz::expect(::fchdir(directories().fuzzer) == 0,
                      "the fuzzer's directory cannot be entered again");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ryk-fuzz-arguments-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ryk::fuzz::fail("no temporary directory could be created");
    }
    directories().program = pattern;
    directories().fuzzer = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ryk::fuzz::expect(directories().fuzzer >= 0, "the fuzzer's directory cannot be opened");
    std::atexit(removeProgramDirectory);
    // /h starts xdg-open through PATH; a directory that does not exist holds no opener.
    const std::string noOpeners = pattern + "/no-such-directory";
    ryk::fuzz::expect(::setenv("PATH", noOpeners.c_str(), 1) == 0, "PATH cannot be set");
    std::fprintf(stderr,
                 "fuzz_arguments: the program runs in %s; a crash inside it is saved there unless"
                 " -artifact_prefix names an absolute path\n",
                 pattern.c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > largestInput) {
        return 0;
    }
    std::vector<std::string> arguments =
        ryk::test::splitAt(std::string_view(reinterpret_cast<const char*>(data), size), '\0');
    normaliseHelpRequest(arguments);

    ryk::RunOptions options = ryk::startOptions();
    ryk::ProgramInfo info;
    ryk::fillProgramInfo(info, arguments.front());
    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    enterProgramDirectory();
    ryk::handleSwitches(captured.console, options, info, arguments, environment.data());
    returnToFuzzerDirectory();

    const std::string errors = checkOutput(captured.output(), arguments);
    checkOptions(options, arguments);
    checkLongOptions(arguments);
    ryk::fuzz::expectEqual(captured.errors(), errors, "standard error");
    return 0;
}
