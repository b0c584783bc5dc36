#include "driver/help_output.h"

#include "driver/program_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <utility>
#include <vector>

#include "support/console_capture.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

std::string addressOf(const void* slot) {
    std::ostringstream text;
    text << "0x" << std::hex << reinterpret_cast<std::uintptr_t>(slot);
    return text.str();
}

TEST(EnvironmentListing, NumbersEveryEntryWithTheAddressOfItsSlot) {
    std::string first = "A=1";
    std::string second = "PFAD=C:\\x;y";
    std::string third = "LEER=";
    std::array<char*, 4> environment{first.data(), second.data(), third.data(), nullptr};
    test::CapturedConsole captured;
    printEnvironmentAndParameters(captured.console, 2, {"ryk", "-h"}, environment.data());
    EXPECT_EQ(captured.output(),
              "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n"
              "1. Adresse: " +
                  addressOf(&environment[0]) +
                  " = Wert: A=1\n"
                  "2. Adresse: " +
                  addressOf(&environment[1]) +
                  " = Wert: PFAD=C:\\x;y\n"
                  "3. Adresse: " +
                  addressOf(&environment[2]) +
                  " = Wert: LEER=\n"
                  "3 Stueck.\n"
                  "\nAnzahl der an das Programm ubergebenen Parameter: 2\n"
                  "0. Parameter: ryk\n"
                  "1. Parameter: -h\n"
                  "\n");
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&environment[1]) -
                  reinterpret_cast<std::uintptr_t>(&environment[0]),
              sizeof(char*));
}

// Each entry given, and the text the listing shows for it after " = Wert: ".
using ShownEntries = std::vector<std::pair<std::string, std::string>>;

void expectListingShows(const ShownEntries& cases) {
    std::vector<std::string> entries;
    for (const auto& [given, shown] : cases) {
        entries.push_back(given);
    }
    std::vector<char*> environment;
    for (std::string& entry : entries) {
        environment.push_back(entry.data());
    }
    environment.push_back(nullptr);
    test::CapturedConsole captured;
    printEnvironmentAndParameters(captured.console, 1, {"ryk"}, environment.data());
    std::string expected = "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n";
    for (std::size_t index = 0; index < cases.size(); ++index) {
        expected += std::to_string(index + 1) + ". Adresse: " + addressOf(&environment[index]) +
                    " = Wert: " + cases[index].second + "\n";
    }
    expected += std::to_string(cases.size()) +
                " Stueck.\n\nAnzahl der an das Programm ubergebenen Parameter: 1\n"
                "0. Parameter: ryk\n\n";
    EXPECT_EQ(captured.output(), expected);
}

TEST(EnvironmentListing, HidesTheValuesOfVariablesNamedAsSecrets) {
    expectListingShows({
        {"DB_PASSWORD=geheim", "DB_PASSWORD=********"},
        {"npm_config__auth=geheim", "npm_config__auth=********"},
        {"x_Signature_y==geheim", "x_Signature_y=********"},
        {"KEY=", "KEY=********"},
        {"MONKEY=geheim", "MONKEY=********"},
        {"PATH=/usr/bin:/PASS", "PATH=/usr/bin:/PASS"},
        {"TOKEN", "TOKEN"},
        {"=C:=C:\\Token", "=C:=C:\\Token"},
        {"TOKE=N", "TOKE=N"},
    });
}

// DSN, PAT and PWD are secrets as words of their own only; PWD and OLDPWD are the shell's.
TEST(EnvironmentListing, HidesTheValuesOfVariablesWithASecretsShortNameAsAWord) {
    expectListingShows({
        {"MYSQL_PWD=hunter2", "MYSQL_PWD=********"},
        {"GH_PAT=ghp_x", "GH_PAT=********"},
        {"SENTRY_DSN=https://k@o.ingest.io/1", "SENTRY_DSN=********"},
        {"dsn=odbc", "dsn=********"},
        {"PAT_FILE=~/.pat", "PAT_FILE=********"},
        {"A_PWD_B=x", "A_PWD_B=********"},
        {"PWD=/home/jan", "PWD=/home/jan"},
        {"OLDPWD=/tmp", "OLDPWD=/tmp"},
        {"PATH=/usr/bin", "PATH=/usr/bin"},
        {"PATTERN=x", "PATTERN=x"},
        {"SPAT=x", "SPAT=x"},
        {"DSNX_PWDY=x", "DSNX_PWDY=x"},
    });
}

// In every other value the password of a URL's user part is hidden, all else shown.
TEST(EnvironmentListing, HidesThePasswordOfEveryUrlInAValue) {
    expectListingShows({
        {"DATABASE_URL=postgres://app:hunter2@db/x", "DATABASE_URL=postgres://app:********@db/x"},
        {"HTTPS_PROXY=http://bob:s3cr3t@proxy", "HTTPS_PROXY=http://bob:********@proxy"},
        {"U=https://a:b@x:8080/p?q=c:d@e#f https://c:p@ss@y,ftp://z:w@v",
         "U=https://a:********@x:8080/p?q=c:d@e#f https://c:********@y,ftp://z:********@v"},
        {"NO_PROXY=http://user@host:3128,http://host:80",
         "NO_PROXY=http://user@host:3128,http://host:80"},
        {"E=http://:@x", "E=http://:********@x"},
        {"F=x://", "F=x://"},
        {"G=a:b@c", "G=a:b@c"},
    });
}

// Where standard output is a terminal, the control characters of names, values and arguments
// are shown in caret notation; the listing's own line ends stay.
TEST(EnvironmentListing, ShowsControlCharactersOnATerminalInCaretNotation) {
    std::string entry = "T\x1B]0;x\x07=a\bb\nc";
    std::array<char*, 2> environment{entry.data(), nullptr};
    test::CapturedConsole captured;
    captured.console.controlsShownOnOutput = true;
    printEnvironmentAndParameters(captured.console, 2, {"ryk", "a\x1B[2Jb"}, environment.data());
    EXPECT_EQ(captured.output(), "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n1. Adresse: " +
                                     addressOf(&environment[0]) +
                                     " = Wert: T^[]0;x^G=a^Hb^Jc\n1 Stueck.\n"
                                     "\nAnzahl der an das Programm ubergebenen Parameter: 2\n"
                                     "0. Parameter: ryk\n1. Parameter: a^[[2Jb\n\n");
}

TEST(EnvironmentListing, AnEmptyEnvironmentGivesTheCountZero) {
    std::array<char*, 1> environment{nullptr};
    test::CapturedConsole captured;
    printEnvironmentAndParameters(captured.console, 1, {"ryk"}, environment.data());
    EXPECT_EQ(captured.output(),
              "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n0 Stueck.\n"
              "\nAnzahl der an das Programm ubergebenen Parameter: 1\n0. Parameter: ryk\n\n");
}

TEST(EnvironmentListing, AddressesAreLowerCaseWithoutLeadingZeros) {
    test::CapturedConsole captured;
    writeAddress(captured.console, reinterpret_cast<const void*>(std::uintptr_t{0xABCDEF0}));
    write(captured.console, ' ');
    writeAddress(captured.console, nullptr);
    EXPECT_EQ(captured.output(), "0xabcdef0 0x0");
}

// Which help documents are there: in the current directory, beside the program, and the
// installed one.
struct DocumentsPresent {
    bool pdf = false;
    bool text = false;
    bool besidePdf = false;
    bool besideText = false;
    bool installed = false;
};

struct DocumentCase {
    std::string programFileName;
    DocumentsPresent present;
    std::string shortened;
    std::string opened;  // "installed" for the installed document, "beside/" for one beside
};

void PrintTo(const DocumentCase& document, std::ostream* stream) {
    *stream << document.programFileName << (document.present.pdf ? " with PDF" : "")
            << (document.present.text ? " with text" : "")
            << (document.present.besidePdf ? " with PDF beside" : "")
            << (document.present.besideText ? " with text beside" : "")
            << (document.present.installed ? " installed" : "");
}

class HelpDocument : public testing::TestWithParam<DocumentCase> {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
};

// What the help request did with the document: each call in order, "open:", "page:" and the
// document's name.
struct Recorder {
    std::vector<std::string> calls;
    bool opens = true;
    bool pages = true;

    platform::DocumentOperations operations(const std::string& installed) {
        platform::DocumentOperations recording;
        recording.open = [this](const std::string& file) {
            calls.push_back("open:" + file);
            return opens;
        };
        recording.page = [this](const std::string& file) {
            calls.push_back("page:" + file);
            return pages;
        };
        recording.installed = installed;
        recording.besideProgram.clear();
        recording.toTerminal = false;
        return recording;
    }
};

TEST_P(HelpDocument, LosesTheExtensionAndOpensTheFirstDocumentThatCanBeRead) {
    const DocumentCase& document = GetParam();
    std::filesystem::create_directories(directory / "current");
    std::filesystem::create_directories(directory / "program");
    std::filesystem::current_path(directory / "current");
    const auto place = [&](bool present, const char* folder, const std::string& extension) {
        if (present) {
            test::writeFile(directory / folder / (document.shortened + extension), "Hilfe");
        }
    };
    place(document.present.pdf, "current", ".PDF");
    place(document.present.text, "current", ".TXT");
    place(document.present.besidePdf, "program", ".PDF");
    place(document.present.besideText, "program", ".TXT");
    const std::string installed = (directory / "installed.TXT").string();
    if (document.present.installed) {
        test::writeFile(installed, "Hilfe");
    }
    std::array<char, 16> name{};
    setFieldText(name, document.programFileName);
    Recorder recorder;
    platform::DocumentOperations recording = recorder.operations(installed);
    recording.besideProgram = (directory / "program").string();
    test::CapturedConsole captured;
    openHelpDocument(captured.console, name, recording);
    EXPECT_EQ(fieldText(name), document.shortened);
    std::string expected = document.opened;
    if (expected == "installed") {
        expected = installed;
    } else if (expected.starts_with("beside/")) {
        expected = recording.besideProgram + platform::pathSeparator() + expected.substr(7);
    }
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"open:" + expected});
    EXPECT_EQ(captured.output(), "");
    EXPECT_EQ(captured.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpDocument,
    testing::Values(DocumentCase{"Ryk.exe", {}, "Ryk", "Ryk.TXT"},
                    DocumentCase{"Ryk.exe", {.pdf = true}, "Ryk", "Ryk.PDF"},
                    DocumentCase{"a.b.exe", {}, "a.b", "a.b.TXT"},
                    DocumentCase{"a.b.exe", {.pdf = true}, "a.b", "a.b.PDF"},
                    DocumentCase{"ryk", {}, "ryk", "ryk.TXT"}, DocumentCase{".exe", {}, "", ".TXT"},
                    // The installed document only when the current directory has neither.
                    DocumentCase{"ryk", {.installed = true}, "ryk", "installed"},
                    DocumentCase{"ryk", {.text = true, .installed = true}, "ryk", "ryk.TXT"},
                    DocumentCase{"ryk", {.pdf = true, .installed = true}, "ryk", "ryk.PDF"},
                    // Beside the program when the current directory has neither, the PDF first.
                    DocumentCase{"Ryk.exe", {.besideText = true}, "Ryk", "beside/Ryk.TXT"},
                    DocumentCase{"Ryk.exe",
                                 {.besidePdf = true, .besideText = true, .installed = true},
                                 "Ryk",
                                 "beside/Ryk.PDF"},
                    DocumentCase{"Ryk.exe", {.text = true, .besidePdf = true}, "Ryk", "Ryk.TXT"}));

TEST(HelpDocumentAgain, CutsTheNameLeftByTheFirstRequest) {
    std::array<char, 16> name{};
    setFieldText(name, "a.b.exe");
    Recorder recorder;
    const platform::DocumentOperations recording = recorder.operations("");
    test::CapturedConsole captured;
    openHelpDocument(captured.console, name, recording);
    openHelpDocument(captured.console, name, recording);
    EXPECT_EQ(fieldText(name), "a");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"open:a.b.TXT", "open:a.TXT"}));
}

// What a help request does when the opener cannot show the document (no desktop): a
// terminal gets it through the pager, anything else the line that names it.
struct UnopenedCase {
    bool toTerminal;
    bool pages;
    std::vector<std::string> calls;
    bool namesDocument;
};

void PrintTo(const UnopenedCase& unopened, std::ostream* stream) {
    *stream << (unopened.toTerminal ? "terminal" : "pipe")
            << (unopened.pages ? ", pager starts" : ", no pager");
}

class UnopenedHelpDocument : public testing::TestWithParam<UnopenedCase> {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
};

TEST_P(UnopenedHelpDocument, IsPagedOnATerminalOrElseNamed) {
    const UnopenedCase& unopened = GetParam();
    std::filesystem::current_path(directory.path());
    test::writeFile(directory / "ryk.TXT", "Hilfe");
    std::array<char, 16> name{};
    setFieldText(name, "ryk");
    Recorder recorder;
    recorder.opens = false;
    recorder.pages = unopened.pages;
    platform::DocumentOperations recording = recorder.operations("");
    recording.toTerminal = unopened.toTerminal;
    test::CapturedConsole captured;
    write(captured.console, "Liste");
    openHelpDocument(captured.console, name, recording);
    EXPECT_EQ(recorder.calls, unopened.calls);
    EXPECT_EQ(captured.errors(),
              unopened.namesDocument
                  ? "Hilfe: " + platform::absolutePath("ryk.TXT") + std::string(1, '\n')
                  : "");
    // The listing stands before the pager's page and before the line.
    EXPECT_EQ(captured.out.str(), unopened.toTerminal || unopened.namesDocument ? "Liste" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnopenedHelpDocument,
    testing::Values(UnopenedCase{true, true, {"open:ryk.TXT", "page:ryk.TXT"}, false},
                    UnopenedCase{true, false, {"open:ryk.TXT", "page:ryk.TXT"}, true},
                    UnopenedCase{false, true, {"open:ryk.TXT"}, true}));

}  // namespace
}  // namespace ryk
