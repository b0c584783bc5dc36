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

// Which help documents are there: in the current directory, and the installed one.
struct DocumentsPresent {
    bool pdf = false;
    bool text = false;
    bool installed = false;
};

struct DocumentCase {
    std::string programFileName;
    DocumentsPresent present;
    std::string shortened;
    std::string opened;  // "installed" for the installed document
};

void PrintTo(const DocumentCase& document, std::ostream* stream) {
    *stream << document.programFileName << (document.present.pdf ? " with PDF" : "")
            << (document.present.text ? " with text" : "")
            << (document.present.installed ? " installed" : "");
}

class HelpDocument : public testing::TestWithParam<DocumentCase> {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;
};

TEST_P(HelpDocument, LosesTheExtensionAndOpensThePdfOrElseTheTextOrElseTheInstalledOne) {
    const DocumentCase& document = GetParam();
    std::filesystem::create_directories(directory / "current");
    std::filesystem::current_path(directory / "current");
    if (document.present.pdf) {
        test::writeFile(directory / "current" / (document.shortened + ".PDF"), "%PDF");
    }
    if (document.present.text) {
        test::writeFile(directory / "current" / (document.shortened + ".TXT"), "Hilfe");
    }
    const std::string installed = (directory / "installed.TXT").string();
    if (document.present.installed) {
        test::writeFile(installed, "Hilfe");
    }
    std::array<char, 16> name{};
    setFieldText(name, document.programFileName);
    std::vector<std::string> opened;
    platform::DocumentOperations recording;
    recording.open = [&opened](const std::string& file) { opened.push_back(file); };
    recording.installed = installed;
    openHelpDocument(name, recording);
    EXPECT_EQ(fieldText(name), document.shortened);
    EXPECT_EQ(opened, std::vector<std::string>{document.opened == "installed" ? installed
                                                                              : document.opened});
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
                    DocumentCase{"ryk", {.pdf = true, .installed = true}, "ryk", "ryk.PDF"}));

TEST(HelpDocumentAgain, CutsTheNameLeftByTheFirstRequest) {
    std::array<char, 16> name{};
    setFieldText(name, "a.b.exe");
    std::vector<std::string> opened;
    platform::DocumentOperations recording;
    recording.open = [&opened](const std::string& file) { opened.push_back(file); };
    recording.installed.clear();
    openHelpDocument(name, recording);
    openHelpDocument(name, recording);
    EXPECT_EQ(fieldText(name), "a");
    EXPECT_EQ(opened, (std::vector<std::string>{"a.b.TXT", "a.TXT"}));
}

}  // namespace
}  // namespace ryk
