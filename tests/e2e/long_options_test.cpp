// The long options of the built program, natively and under Wine: the files they name, the
// standard streams named "-", quiet runs, the exit status they make the program tell and
// their usage errors; and the runs without them, which stay as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/plain_utf16.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

using test::hit;

const std::string twoLines = "\xC4rger\nok";
const std::string twoLinesConverted = "AErger\nok";
const std::string utf32Text("\xFF\xFE\0\0\xF6\0\0\0", 8);

std::string twoLinesReport() {
    return std::string(test::converterHeading) + std::string(test::columnHeader) +
           test::lineReport(1, "\xC4rger") + hit(1, "\xC4", "AE") + std::string(test::after) +
           std::string(test::after) + std::string(7, '\b') + test::lineReport(2, "ok") +
           test::nothingFound();
}

// A message of a quiet run: a line of standard error of its own.
std::string quietLine(std::string_view message) {
    return test::inTextMode(std::string(message) + "\n");
}

std::string notOpened(std::string_view name) {
    return "Die Datei " + std::string(name) + " wurde NICHT erfolgreich geoeffnet!";
}

void printArguments(const std::vector<std::string>& arguments, std::ostream* stream) {
    for (const std::string& argument : arguments) {
        *stream << '[' << argument << ']';
    }
}

class LongOptions : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());

    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
    test::ProcessResult runWithInput(const std::vector<std::string>& arguments,
                                     const std::string& input) const {
        test::ProcessRequest request{test::programUnderTest(), arguments, directory.path()};
        request.input = input;
        return test::runProcess(request);
    }
    void file(const std::string& name, const std::string& text) const {
        test::writeFile(directory / name, text);
    }
    std::string content(const std::string& name) const { return test::readFile(directory / name); }
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator{}));
    }
};

struct NamedFilesCase {
    std::vector<std::string> arguments;
    std::string input;   // the file the text stands in
    std::string output;  // the file the converted text is to be found in
    bool quiet;
};

void PrintTo(const NamedFilesCase& named, std::ostream* stream) {
    printArguments(named.arguments, stream);
}

class NamedFiles : public LongOptions, public testing::WithParamInterface<NamedFilesCase> {};

// Each option and its alias: the named files are converted, what is not named keeps its
// default, a later option replaces an earlier one, and the options print nothing of their own.
TEST_P(NamedFiles, ConvertTheNamedFilesWithTheReportOrQuietly) {
    const NamedFilesCase& named = GetParam();
    file(named.input, twoLines);
    const test::ProcessResult result = run(named.arguments);
    EXPECT_EQ(result.out, named.quiet ? "" : test::inTextMode(banner + twoLinesReport()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(content(named.output), test::inTextMode(twoLinesConverted));
    EXPECT_EQ(content(named.input), twoLines);
    EXPECT_EQ(entries(), 2U);
}

INSTANTIATE_TEST_SUITE_P(
    EachOptionAndAlias, NamedFiles,
    testing::Values(
        NamedFilesCase{{"--eingabe=brief.txt"}, "brief.txt", "UmlOhne.TXT", false},
        NamedFilesCase{{"--input=brief.txt"}, "brief.txt", "UmlOhne.TXT", false},
        NamedFilesCase{{"--ausgabe=brief-ascii.txt"}, "UmlMit.TXT", "brief-ascii.txt", false},
        NamedFilesCase{{"--output=brief-ascii.txt"}, "UmlMit.TXT", "brief-ascii.txt", false},
        NamedFilesCase{{"--eingabe=brief.txt", "--ausgabe=brief-ascii.txt"},
                       "brief.txt",
                       "brief-ascii.txt",
                       false},
        NamedFilesCase{{"--input=fehlt.txt", "--eingabe=brief mit Blanks.txt", "--output=a.txt",
                        "--ausgabe=b.txt"},
                       "brief mit Blanks.txt",
                       "b.txt",
                       false},
        NamedFilesCase{{"--leise"}, "UmlMit.TXT", "UmlOhne.TXT", true},
        NamedFilesCase{{"--quiet"}, "UmlMit.TXT", "UmlOhne.TXT", true},
        NamedFilesCase{
            {"--leise", "--eingabe=brief.txt", "--leise"}, "brief.txt", "UmlOhne.TXT", true},
        NamedFilesCase{
            {"--input=brief.txt", "--output=neu.txt", "--quiet"}, "brief.txt", "neu.txt", true}));

// The switches of a quiet run act but print nothing; /i prints its box all the same, as it
// does without the option, between the messages around it.
TEST_F(LongOptions, AQuietRunPrintsWhatTheInformationSwitchPrintsAlone) {
    file("UmlMit.TXT", twoLines);
    const test::ProcessResult quiet = run({"/e", "--leise", "/i", "/a"});
    const test::ProcessResult loud = run({"/e", "/i", "/a"});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_NE(quiet.out.find("v1.140"), std::string::npos);
    const std::string switchMessages =
        "2. /e = Ersatz durch Entities wurde angegeben. \n4. /i = Informationen ausgeben.\n";
    EXPECT_EQ(
        loud.out.substr(0, test::inTextMode(banner + switchMessages).size() + quiet.out.size()),
        test::inTextMode(banner + switchMessages) + quiet.out);
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode("&Auml;rger\nok"));
}

// printf ... | ryk --eingabe=- --ausgabe=- | ...: the converted text alone on standard output,
// its line ends those of a file; Windows-1252, UTF-8 and UTF-16 texts.
TEST_F(LongOptions, APipelineGetsTheConvertedTextAlone) {
    struct Case {
        const char* name;
        std::string text;
        std::string converted;
    };
    const std::u16string lineEnd = platform::systemLineEnd() == "\r\n" ? u"\r\n" : u"\n";
    const std::vector<Case> cases{
        {"Windows-1252",
         "Gr\xFC\xDF"
         "e aus K\xF6ln\n\xC4rger",
         test::inTextMode("Gruesze aus Koeln\nAErger")},
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus Ko\xCC\x88ln\n",
         test::inTextMode("Gruesze aus Koeln\n")},
        {"UTF-16 LE", test::utf16Bytes(u"\uFEFFGr\u00FC\u00DFe aus Ko\u0308ln\n", false),
         test::utf16Bytes(u"\uFEFFGruesze aus Koeln" + lineEnd, false)},
        {"UTF-16 BE", test::utf16Bytes(u"\uFEFF\u00C4rger\n", true),
         test::utf16Bytes(u"\uFEFFAErger" + lineEnd, true)},
    };
    for (const Case& text : cases) {
        SCOPED_TRACE(text.name);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"--eingabe=-", "--ausgabe=-"},
              std::vector<std::string>{"--input=-", "--output=-", "--leise"}}) {
            const test::ProcessResult result = runWithInput(arguments, text.text);
            EXPECT_EQ(result.out, text.converted);
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.status, 0);
        }
    }
    EXPECT_EQ(entries(), 0U);
}

// Standard input is decided as a file of the same bytes is, also where the first character
// beyond ASCII comes after the first read block.
TEST_F(LongOptions, StandardInputGivesWhatAFileOfTheSameBytesGives) {
    const std::string asciiLines(100, '\n');
    const std::string longLine = std::string(200'000, 'a') + "\n";
    const std::vector<std::pair<std::string, std::string>> cases{
        {asciiLines + "Gr\xC3\xBC\xC3\x9F" + "e\n", asciiLines + "Gruesze\n"},
        {asciiLines + "Gr\xFC\xDF" + "e\n", asciiLines + "Gruesze\n"},
        {longLine + "\xC3\xA4\n", longLine + "ae\n"},
    };
    for (const auto& [text, converted] : cases) {
        file("brief.txt", text);
        const test::ProcessResult fromFile = run({"--eingabe=brief.txt", "--ausgabe=-"});
        const test::ProcessResult fromPipe = runWithInput({"--eingabe=-", "--ausgabe=-"}, text);
        EXPECT_EQ(fromPipe.out, test::inTextMode(converted));
        EXPECT_EQ(fromPipe.out, fromFile.out);
        EXPECT_EQ(fromPipe.status, 0);
        EXPECT_EQ(fromFile.status, 0);
    }
}

// "-" one way at a time: standard input into UmlOhne.TXT with the report, and UmlMit.TXT onto
// standard output; a file of that name is not touched.
TEST_F(LongOptions, TheStandardStreamsEachWay) {
    file("-", "nicht lesen");
    const test::ProcessResult in = runWithInput({"--eingabe=-"}, twoLines);
    EXPECT_EQ(in.out, test::inTextMode(banner + twoLinesReport()));
    EXPECT_EQ(in.err, "");
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode(twoLinesConverted));

    file("UmlMit.TXT",
         "Gr\xF6\xDF"
         "e\n");
    const test::ProcessResult out = run({"--output=-"});
    EXPECT_EQ(out.out, test::inTextMode("Groesze\n"));
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(content("-"), "nicht lesen");
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode(twoLinesConverted));
}

// Messages name the standard streams; standard input that is not converted makes nothing.
TEST_F(LongOptions, MessagesNameStandardInput) {
    const test::ProcessResult loud = runWithInput({"--eingabe=-"}, utf32Text);
    EXPECT_EQ(loud.out, test::inTextMode(banner + std::string(test::converterHeading)));
    EXPECT_EQ(loud.err,
              "Die Datei (Standardeingabe) ist ein UTF-32-Text und wurde NICHT umgewandelt!");
    EXPECT_EQ(loud.status, 1);
    const test::ProcessResult quiet = runWithInput({"--eingabe=-", "--ausgabe=-"}, utf32Text);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, quietLine("Die Datei (Standardeingabe) ist ein UTF-32-Text und wurde "
                                   "NICHT umgewandelt!"));
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(entries(), 0U);
}

struct FailedCase {
    std::vector<std::string> arguments;
    std::string message;
    std::string cause;  // the line of the cause of a file the system refused
};

void PrintTo(const FailedCase& failed, std::ostream* stream) {
    printArguments(failed.arguments, stream);
}

class FailedRuns : public LongOptions, public testing::WithParamInterface<FailedCase> {
protected:
    void SetUp() override {
        file("a.txt", twoLines);
        fs::create_directory(directory / "ordner");
    }
};

// A missing input, an output that cannot be written, the same file both ways: exit status 1,
// the message as without the options but for the cause of what the system refused, which
// ends its line, and a quiet run's on a line of its own. Nothing is made or changed.
TEST_P(FailedRuns, EndWithStatusOne) {
    const FailedCase& failed = GetParam();
    const std::string cause = failed.cause.empty() ? "" : quietLine(failed.cause);
    const test::ProcessResult loud = run(failed.arguments);
    EXPECT_EQ(loud.err, failed.message + (cause.empty() ? "" : test::inTextMode("\n") + cause));
    EXPECT_EQ(loud.status, 1);
    EXPECT_EQ(loud.out.rfind(test::inTextMode(banner), 0), 0U);
    std::vector<std::string> quietArguments = failed.arguments;
    quietArguments.emplace_back("--leise");
    const test::ProcessResult quiet = run(quietArguments);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, quietLine(failed.message) + cause);
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(content("a.txt"), twoLines);
    EXPECT_EQ(entries(), 2U);
}

INSTANTIATE_TEST_SUITE_P(
    EachFailure, FailedRuns,
    testing::Values(
        FailedCase{{"--eingabe=fehlt.txt"},
                   notOpened("fehlt.txt"),
                   "  Grund (Eingabe): Datei oder Verzeichnis nicht gefunden"},
        FailedCase{
            {"--input=ordner"}, notOpened("ordner"), "  Grund (Eingabe): ist ein Verzeichnis"},
        FailedCase{{"--eingabe=a.txt", "--ausgabe=ordner"},
                   notOpened("ordner"),
                   "  Grund (Ausgabe): ist ein Verzeichnis"},
        FailedCase{{"--eingabe=a.txt", "--output=a.txt"},
                   "Die Datei a.txt ist dieselbe Datei wie a.txt und wurde NICHT geoeffnet!",
                   ""}));

// Without the options a failure keeps the exit status 0, and the message its bytes.
TEST_F(LongOptions, WithoutThemAFailureEndsWithStatusZero) {
    const test::ProcessResult result = run({"brief.txt", "/e"});
    EXPECT_EQ(result.out,
              test::inTextMode(banner + "2. /e = Ersatz durch Entities wurde angegeben. \n" +
                               std::string(test::converterHeading)));
    EXPECT_EQ(result.err, notOpened("UmlMit.TXT"));
    EXPECT_EQ(result.status, 0);
}

struct UsageCase {
    std::vector<std::string> arguments;
    std::string message;
};

void PrintTo(const UsageCase& usage, std::ostream* stream) {
    printArguments(usage.arguments, stream);
}

class UsageErrors : public LongOptions, public testing::WithParamInterface<UsageCase> {};

std::string bareArgument(const std::string& argument) {
    return "Das Argument " + argument +
           " ist keine Option; eine Datei wird mit --eingabe=DATEI angegeben!";
}

constexpr std::string_view notInDirectoryMode =
    "Die Optionen --eingabe und --ausgabe gelten nicht im Verzeichnismodus!";

// One line on standard error, nothing on standard output, no conversion, exit status 2. The
// folder of /d: is a scratch folder of its own, and nothing in it is touched.
TEST_P(UsageErrors, EndWithStatusTwoAndConvertNothing) {
    const UsageCase& usage = GetParam();
    file("UmlMit.TXT", twoLines);
    fs::create_directory(directory / "Texte");
    test::writeFile(directory / "Texte" / "x.TXT", twoLines);
    std::vector<std::string> arguments;
    for (const std::string& argument : usage.arguments) {
        arguments.push_back(argument == "/d:Texte" ? "/d:" + (directory / "Texte").string()
                                                   : argument);
    }
    const test::ProcessResult result = run(arguments);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, quietLine(usage.message));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(entries(), 2U);
    EXPECT_EQ(test::readFile(directory / "Texte" / "x.TXT"), twoLines);
    EXPECT_EQ(std::distance(fs::directory_iterator(directory / "Texte"), fs::directory_iterator{}),
              1);
}

INSTANTIATE_TEST_SUITE_P(
    EachUsageError, UsageErrors,
    testing::Values(
        UsageCase{{"--eingabe"}, "Die Option --eingabe braucht einen Dateinamen: --eingabe=DATEI"},
        UsageCase{{"/i", "--eingabe="},
                  "Die Option --eingabe braucht einen Dateinamen: --eingabe=DATEI"},
        UsageCase{{"--ausgabe"}, "Die Option --ausgabe braucht einen Dateinamen: --ausgabe=DATEI"},
        UsageCase{{"--eingabe=a.txt", "--ausgabe="},
                  "Die Option --ausgabe braucht einen Dateinamen: --ausgabe=DATEI"},
        UsageCase{{"--input"}, "Die Option --input braucht einen Dateinamen: --input=DATEI"},
        UsageCase{{"--output=", "--leise"},
                  "Die Option --output braucht einen Dateinamen: --output=DATEI"},
        UsageCase{{"--eingabe=a.txt", "/d:Texte"}, std::string(notInDirectoryMode)},
        UsageCase{{"/d:Texte", "--output=-"}, std::string(notInDirectoryMode)},
        UsageCase{{"-d", "/d:Texte", "--leise", "--input=a.txt"}, std::string(notInDirectoryMode)},
        // Every other argument beside a long option: a switch is its two characters alone.
        UsageCase{{"--leise", "-q"}, "Unbekannte Option -q!"},
        UsageCase{{"/x", "--quiet"}, "Unbekannte Option /x!"},
        UsageCase{{"--leise", "-debug"}, "Unbekannte Option -debug!"},
        UsageCase{{"--leise", "/dings"}, "Unbekannte Option /dings!"},
        UsageCase{{"-dX", "/d:Texte", "--leise"}, "Unbekannte Option -dX!"},
        UsageCase{{"--leise", "/d:"}, "Unbekannte Option /d:!"},
        UsageCase{{"--leise", "/A"}, "Unbekannte Option /A!"},
        UsageCase{{"--leise", "-?"}, "Unbekannte Option -?!"},
        UsageCase{{"--leise", "--"}, "Unbekannte Option --! Gemeint ist wohl --ss."},
        UsageCase{{"--leise", "--verbose"}, "Unbekannte Option --verbose!"},
        UsageCase{{"--leise", "--eingabe=b.txt", "--ouput=z.txt"},
                  "Unbekannte Option --ouput=z.txt! Gemeint ist wohl --output=."},
        UsageCase{{"--Leise", "--eingabe=b.txt"},
                  "Unbekannte Option --Leise! Gemeint ist wohl --leise."},
        // The first mistake from the left is the one told.
        UsageCase{{"--leise", "-q", "brief.txt"}, "Unbekannte Option -q!"},
        UsageCase{{"--leise", "brief.txt"}, bareArgument("brief.txt")},
        UsageCase{{"--leise", "-d", "texte"}, bareArgument("texte")},
        UsageCase{{"--eingabe=a.txt", "-"}, bareArgument("-")},
        UsageCase{{"--eingabe=a.txt", ""}, bareArgument("")},
        UsageCase{{"--leise", "hilfe"}, bareArgument("hilfe")},
        UsageCase{{"Texte", "--leise"}, bareArgument("Texte")}));

// Beside a long option the switches, /d: with a folder and the help words all act as
// without it.
TEST_F(LongOptions, TheSwitchesAndHelpWordsStayWhatTheyAre) {
    file("UmlMit.TXT", twoLines);
    fs::create_directory(directory / "Texte");
    const test::ProcessResult switches = run({"-a", "/e", "-i", "--leise"});
    EXPECT_EQ(switches.err, "");
    EXPECT_EQ(switches.status, 0);
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode("&Auml;rger\nok"));
    for (const std::string help : {"/h", "-H", "/?", "--HELP", "--hilfe"}) {
        SCOPED_TRACE(help);
        const test::ProcessResult helped = run({help, "--leise"});
        EXPECT_EQ(helped.status, 0);
        EXPECT_NE(helped.out.find("Im Hauptspeicher vorhandene Umgebungsvariablen"),
                  std::string::npos);
    }
    const test::ProcessResult folder = run({"--leise", "/d:" + (directory / "Texte").string()});
    EXPECT_EQ(folder.err, "");
    EXPECT_EQ(folder.status, 0);
    EXPECT_EQ(content("UmlMit.TXT"), twoLines);
}

// The folder as a path that begins with "/", as the program reads it: on Windows from the
// root of the current drive; Wine reads such a path as one of its host, where the drive is a
// folder of the prefix.
std::string slashPathOf(const fs::path& folder) {
    const std::string relative = folder.relative_path().generic_string();
    std::vector<std::string> forms{"/" + relative};
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr) {
        forms.push_back(std::string(prefix) + "/drive_c/" + relative);
    }
    for (const std::string& form : forms) {
        if (fs::exists(form)) {
            return form;
        }
    }
    return {};
}

// An argument that begins with "/" and names an existing file or folder is a name, not the
// switch its second character would make; one that names nothing is an unknown option.
TEST_F(LongOptions, AnAbsolutePathIsNoSwitch) {
    file("UmlMit.TXT", twoLines);
    file("brief.txt", twoLines);
    const std::string folder = slashPathOf(directory.path());
    ASSERT_FALSE(folder.empty());
    const std::string existingFile = folder + "/brief.txt";
    const std::string existingFolder = folder;
    const std::string missing = folder + "/fehlt.txt";
    for (const std::string& path : {existingFile, existingFolder}) {
        SCOPED_TRACE(path);
        const test::ProcessResult result = run({"--leise", path});
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, quietLine(bareArgument(path)));
        EXPECT_EQ(result.status, 2);
    }
    const test::ProcessResult result = run({"--leise", missing});
    EXPECT_EQ(result.err, quietLine("Unbekannte Option " + missing + "!"));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(entries(), 2U);
}

struct NearMissCase {
    std::string argument;
    std::string meant;  // the suggestion's option, or nothing when none is near enough
};

void PrintTo(const NearMissCase& nearMiss, std::ostream* stream) { *stream << nearMiss.argument; }

class NearMisses : public LongOptions, public testing::WithParamInterface<NearMissCase> {};

// At most two edits before any "=": a letter inserted, deleted or replaced, or two
// neighbouring letters swapped; the option as it is spelt, with "=" when it takes a value.
TEST_P(NearMisses, SuggestTheOptionMeant) {
    const NearMissCase& nearMiss = GetParam();
    file("UmlMit.TXT", twoLines);
    const test::ProcessResult result = run({"--leise", nearMiss.argument});
    const std::string suggestion =
        nearMiss.meant.empty() ? "" : " Gemeint ist wohl " + nearMiss.meant + ".";
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, quietLine("Unbekannte Option " + nearMiss.argument + "!" + suggestion));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(entries(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Misspellings, NearMisses,
    testing::Values(
        NearMissCase{"--ouput=z.txt", "--output="}, NearMissCase{"--outptu=z.txt", "--output="},
        NearMissCase{"--otuptu=z.txt", "--output="}, NearMissCase{"--ausgbae=z.txt", "--ausgabe="},
        NearMissCase{"--ausgabee=z.txt", "--ausgabe="},
        NearMissCase{"--eingbe=a.txt", "--eingabe="}, NearMissCase{"--Eingabe", "--eingabe="},
        NearMissCase{"--inptu=a.txt", "--input="}, NearMissCase{"--Leise", "--leise"},
        NearMissCase{"-leise", "--leise"}, NearMissCase{"--quite", "--quiet"},
        NearMissCase{"--leise=ja", "--leise"}, NearMissCase{"--quiet=", "--quiet"},
        NearMissCase{"--outpt=a=b", "--output="}, NearMissCase{"--quietly", "--quiet"},
        NearMissCase{"/leise", "--leise"}));

INSTANTIATE_TEST_SUITE_P(WordsTooFarAway, NearMisses,
                         testing::Values(NearMissCase{"--verbose", ""},
                                         NearMissCase{"--quietlyy", ""},
                                         NearMissCase{"--ein=a.txt", ""},
                                         NearMissCase{"--lautlos", ""}, NearMissCase{"-q", ""},
                                         NearMissCase{"/leise/", ""},
                                         NearMissCase{"--eingabedatei=a.txt", ""}));

struct OldMeaningCase {
    std::vector<std::string> arguments;
    std::string messages;  // the switch messages between the banner and the report
};

void PrintTo(const OldMeaningCase& old, std::ostream* stream) {
    printArguments(old.arguments, stream);
}

class WithoutThem : public LongOptions, public testing::WithParamInterface<OldMeaningCase> {};

// Without a long option no argument is a mistake: a name is passed over, an unknown switch
// is told by its second character, and the conversion follows.
TEST_P(WithoutThem, ArgumentsKeepTheirMeaning) {
    const OldMeaningCase& old = GetParam();
    file("UmlMit.TXT", twoLines);
    file("brief.txt", twoLines);
    const test::ProcessResult result = run(old.arguments);
    EXPECT_EQ(result.out, test::inTextMode(banner + old.messages + twoLinesReport()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode(twoLinesConverted));
    EXPECT_EQ(entries(), 3U);
}

INSTANTIATE_TEST_SUITE_P(
    EachMistake, WithoutThem,
    testing::Values(OldMeaningCase{{"brief.txt"}, ""}, OldMeaningCase{{"texte", ""}, ""},
                    OldMeaningCase{{"-q"}, "5. /q = Unbekannter Parameter im Aufruf!\n"},
                    OldMeaningCase{{"/x", "-"}, "5. /x = Unbekannter Parameter im Aufruf!\n"},
                    OldMeaningCase{{"--ouput=z.txt"}, "5. /- = Unbekannter Parameter im Aufruf!\n"},
                    OldMeaningCase{{"-?"}, "5. /? = Unbekannter Parameter im Aufruf!\n"},
                    OldMeaningCase{{"/all"},
                                   "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf "
                                   "7!\n"}));

// Every other argument beginning with "--" stays the unknown switch, and names no file.
TEST_F(LongOptions, OtherLongArgumentsStayUnknownSwitches) {
    file("UmlMit.TXT", twoLines);
    const test::ProcessResult result =
        run({"--leise=ja", "--eingabedatei=a.txt", "--Ausgabe=b.txt", "--quiet="});
    const std::string unknown = "5. /- = Unbekannter Parameter im Aufruf!\n";
    EXPECT_EQ(result.out,
              test::inTextMode(banner + unknown + unknown + unknown + unknown + twoLinesReport()));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode(twoLinesConverted));
    EXPECT_EQ(entries(), 2U);
}

// --version keeps its meaning beside the options.
TEST_F(LongOptions, VersionStaysTheVersionLine) {
    const test::ProcessResult result = run({"--leise", "--eingabe", "--version"});
    EXPECT_EQ(result.out, test::inTextMode("ryk 1.140\n"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
}

// A quiet directory run in a script: nothing on standard output; with a text that cannot be
// converted each failure on a line of standard error and exit status 1, else 0.
TEST_F(LongOptions, AQuietDirectoryRunTellsItsFailuresAndItsStatus) {
    const fs::path target = directory / "Texte";
    fs::create_directory(target);
    test::writeFile(target / "gut.TXT", twoLines);
    test::writeFile(target / "vier.TXT", utf32Text);
    const std::string folder = "/d:" + target.string();
    const test::ProcessResult failed = run({"--leise", folder});
    EXPECT_EQ(failed.out, "");
    const std::string prefix = test::searchPatternOf(target.string());
    // Refused before its backup is made, the text is named by its own name.
    const std::string text = prefix.substr(0, prefix.size() - 1) + "vier.TXT";
    EXPECT_EQ(failed.err,
              quietLine("Die Datei " + text + " ist ein UTF-32-Text und wurde NICHT umgewandelt!") +
                  quietLine("  DAT-Datei bleibt unveraendert!"));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(test::readFile(target / "gut.TXT"), test::inTextMode(twoLinesConverted));
    EXPECT_EQ(test::readFile(target / "vier.TXT"), utf32Text);

    // A repair is told on standard error too, and is no failure.
    fs::remove(target / "vier.TXT");
    test::writeFile(target / ".1.ryk-neu", "Rest");
    const test::ProcessResult completed = run({folder, "--quiet"});
    EXPECT_EQ(completed.out, "");
    EXPECT_EQ(completed.err,
              quietLine("- Datei .1.ryk-neu aus einem abgebrochenen Lauf loeschen."));
    EXPECT_EQ(completed.status, 0);
    EXPECT_FALSE(fs::exists(target / ".1.ryk-neu"));
    EXPECT_EQ(test::readFile(target / "gut.BAK"), test::inTextMode(twoLinesConverted));
    EXPECT_EQ(test::readFile(target / "gut.TMP"), twoLines);

    // Without the option the same failure keeps the status 0.
    test::writeFile(target / "vier.TXT", utf32Text);
    EXPECT_EQ(run({folder}).status, 0);
}

}  // namespace
}  // namespace ryk
