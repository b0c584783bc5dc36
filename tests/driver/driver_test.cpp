#include "driver/driver.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/platform.h"
#include "support/console_capture.h"

namespace ryk {
namespace {

struct HelpCase {
    std::vector<std::string> arguments;
    int expected;
};

void printArguments(const std::vector<std::string>& arguments, std::ostream* stream) {
    for (const std::string& argument : arguments) {
        *stream << '[' << argument << ']';
    }
}

void PrintTo(const HelpCase& help, std::ostream* stream) { printArguments(help.arguments, stream); }

class HelpDetection : public testing::TestWithParam<HelpCase> {};

TEST_P(HelpDetection, FindsTheLastArgumentFoundInsideTheHelpWords) {
    const HelpCase& help = GetParam();
    EXPECT_EQ(findHelpSwitch(static_cast<int>(help.arguments.size()), help.arguments),
              help.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpDetection,
    testing::Values(HelpCase{{"ryk"}, 0}, HelpCase{{"ryk", "/h"}, 1}, HelpCase{{"ryk", "/?"}, 1},
                    HelpCase{{"ryk", "-?"}, 0},  // found only at the very start
                    HelpCase{{"ryk", ""}, 0},    // the empty text is found at the very start
                    HelpCase{{"ryk", "--HELP"}, 1}, HelpCase{{"ryk", "-H"}, 1},
                    HelpCase{{"ryk", "Hilfe"}, 1}, HelpCase{{"ryk", "?"}, 1},
                    HelpCase{{"ryk", "/"}, 1}, HelpCase{{"ryk", " "}, 1},
                    HelpCase{{"ryk", "-h /h"}, 1}, HelpCase{{"ryk", "/help"}, 0},
                    HelpCase{{"ryk", "/hilfe"}, 0}, HelpCase{{"ryk", "/Help"}, 0},
                    HelpCase{{"ryk", "/h", "/H"}, 2}, HelpCase{{"ryk", "/H", "/e", "x"}, 1},
                    HelpCase{{"h", "/e"}, 0},  // the program's own name never counts
                    HelpCase{{"ryk", "--HILFE", "/d", "help"}, 3}));

TEST(LowerCaseInPlace, LowersAsciiLettersAndTheTwoListedBytesOnly) {
    std::string text = "AZaz09-?\x84\xC3\xC4\xE4@[";
    lowerCaseInPlace(text);
    EXPECT_EQ(text, "azaz09-?\xA4\xE3\xC4\xE4@[");
}

TEST(Banner, StartsWithAnEmptyLineAndEndsWithABlank) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    test::CapturedConsole captured;
    printBanner(captured.console, info);
    EXPECT_EQ(captured.output(), "\nRyk.exe Basic v1.140: \n");
}

struct VersionCase {
    std::vector<std::string> arguments;
    bool asks;
};

void PrintTo(const VersionCase& version, std::ostream* stream) {
    printArguments(version.arguments, stream);
}

class VersionRequest : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionRequest, IsExactlyDashDashVersionAfterTheProgramName) {
    EXPECT_EQ(asksForVersion(GetParam().arguments), GetParam().asks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionRequest,
    testing::Values(VersionCase{{"ryk", "--version"}, true},
                    VersionCase{{"ryk", "/e", "--version", "/d:x"}, true},
                    VersionCase{{"ryk", "/h", "--version"}, true}, VersionCase{{"ryk"}, false},
                    VersionCase{{}, false},
                    VersionCase{{"--version"}, false},  // the program's own name never counts
                    VersionCase{{"ryk", "--Version"}, false},
                    VersionCase{{"ryk", "-version"}, false},
                    VersionCase{{"ryk", "/version"}, false},
                    VersionCase{{"ryk", "--versions"}, false},
                    VersionCase{{"ryk", "--version "}, false}, VersionCase{{"ryk", "-v"}, false}));

TEST(Version, IsTheProgramNameAndTheRecordsVersionWithoutItsV) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    test::CapturedConsole captured;
    printVersion(captured.console, info);
    EXPECT_EQ(captured.output(), "ryk 1.140\n");
    setFieldText(info.version, "2.0");
    test::CapturedConsole unprefixed;
    printVersion(unprefixed.console, info);
    EXPECT_EQ(unprefixed.output(), "ryk 2.0\n");
}

struct SwitchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string output;
    int groupLimit;
    bool useEntities;
    bool directoryMode;
    std::optional<std::string> targetDirectory;  // none: the default
};

void PrintTo(const SwitchCase& loop, std::ostream* stream) { *stream << loop.name; }

class SwitchLoop : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchLoop, PrintsOneLinePerSwitchAndSetsTheOptions) {
    const SwitchCase& loop = GetParam();
    std::vector<std::string> arguments{"ryk"};
    arguments.insert(arguments.end(), loop.arguments.begin(), loop.arguments.end());
    RunOptions options = startOptions();
    ProgramInfo info;
    fillProgramInfo(info, "ryk");
    test::CapturedConsole captured;
    handleSwitches(captured.console, options, info, arguments, nullptr);
    EXPECT_EQ(captured.output(), loop.output);
    EXPECT_EQ(options.conversion.groupLimit, loop.groupLimit);
    EXPECT_EQ(options.conversion.target == TargetKind::entity, loop.useEntities);
    EXPECT_EQ(options.directoryMode, loop.directoryMode);
    EXPECT_EQ(options.targetDirectory,
              loop.targetDirectory.value_or(platform::defaultTargetDirectory()));
}

const std::string aMessage = "1. /a = Alle 7 Umlaute und 4 Hochkommats! Eingeschraenkt auf 7!\n";
const std::string dMessage = "2. /d = Ein Verzeichnis zum Durchsuchen wurde angegeben. ";
const std::string eMessage = "2. /e = Ersatz durch Entities wurde angegeben. \n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SwitchLoop,
    testing::Values(
        SwitchCase{"NoArguments", {}, "", 7, false, false, std::nullopt},
        SwitchCase{"NonSwitchesAreSkipped",
                   {"-", "", "brief.txt", "wort"},
                   "",
                   7,
                   false,
                   false,
                   std::nullopt},
        SwitchCase{"All", {"/a", "-all"}, aMessage + aMessage, 7, false, false, std::nullopt},
        SwitchCase{
            "Entities", {"-e", "/entities"}, eMessage + eMessage, 7, true, false, std::nullopt},
        SwitchCase{"DirectoryWithoutColon", {"/d"}, dMessage + "\n", 7, false, true, std::nullopt},
        SwitchCase{"DirectoryWithoutColonKeepsTheDirectory",
                   {"/dX"},
                   dMessage + "\n",
                   7,
                   false,
                   true,
                   std::nullopt},
        SwitchCase{"LaterDirectoryWins",
                   {"/d:A", "-d:B"},
                   dMessage + "Es lautet: A\n" + dMessage + "Es lautet: B\n",
                   7,
                   false,
                   true,
                   "B"},
        SwitchCase{"EmptyDirectory", {"/d:"}, dMessage + "Es lautet: \n", 7, false, true, ""},
        SwitchCase{"LongDirectoryIsTakenWhole",
                   {"/d:" + std::string(300, 'v')},
                   dMessage + "Es lautet: " + std::string(300, 'v') + "\n",
                   7,
                   false,
                   true,
                   std::string(300, 'v')},
        SwitchCase{"UnknownSwitchesShowTheirSecondCharacter",
                   {"-?", "--x", "/A", "/D", "/E", "/I", "/H", "-\xE4"},
                   "5. /? = Unbekannter Parameter im Aufruf!\n"
                   "5. /- = Unbekannter Parameter im Aufruf!\n"
                   "5. /A = Unbekannter Parameter im Aufruf!\n"
                   "5. /D = Unbekannter Parameter im Aufruf!\n"
                   "5. /E = Unbekannter Parameter im Aufruf!\n"
                   "5. /I = Unbekannter Parameter im Aufruf!\n"
                   "5. /H = Unbekannter Parameter im Aufruf!\n"
                   "5. /\xE4 = Unbekannter Parameter im Aufruf!\n",
                   7,
                   false,
                   false,
                   std::nullopt},
        SwitchCase{"SwitchesActInOrder",
                   {"/e", "x", "/d:T", "/q"},
                   eMessage + dMessage + "Es lautet: T\n5. /q = Unbekannter Parameter im Aufruf!\n",
                   7,
                   true,
                   true,
                   "T"}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

// The long options a switch loop passes over print nothing, the others stay unknown switches.
TEST(SwitchLoop, PassesOverTheLongOptionsAlone) {
    const std::vector<std::string> arguments{
        "ryk",     "--eingabe=a", "--input=-", "--ausgabe=b", "--output=c",  "--leise",
        "--quiet", "--leise=ja",  "--eingabe", "--Quiet",     "--ausgabe-x", "--inputs=d"};
    RunOptions options = startOptions();
    ProgramInfo info;
    fillProgramInfo(info, "ryk");
    test::CapturedConsole captured;
    handleSwitches(captured.console, options, info, arguments, nullptr);
    std::string unknown;
    for (int count = 0; count < 4; ++count) {
        unknown += "5. /- = Unbekannter Parameter im Aufruf!\n";
    }
    EXPECT_EQ(captured.output(), unknown);
}

struct LongOptionCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string usageError;
    SingleFile input;
    SingleFile output;
    bool quiet;
    bool statusTold;
};

void PrintTo(const LongOptionCase& taken, std::ostream* stream) { *stream << taken.name; }

class LongOptionParsing : public testing::TestWithParam<LongOptionCase> {};

TEST_P(LongOptionParsing, TakesTheFilesTheQuietRunAndTheUsageErrors) {
    const LongOptionCase& taken = GetParam();
    std::vector<std::string> arguments{"--eingabe"};  // the program's name is no option
    arguments.insert(arguments.end(), taken.arguments.begin(), taken.arguments.end());
    RunOptions options = startOptions();
    EXPECT_EQ(takeLongOptions(options, arguments), taken.usageError);
    if (taken.usageError.empty()) {
        EXPECT_EQ(options.input.path, taken.input.path);
        EXPECT_EQ(options.input.isStandardStream, taken.input.isStandardStream);
        EXPECT_EQ(options.output.path, taken.output.path);
        EXPECT_EQ(options.output.isStandardStream, taken.output.isStandardStream);
        EXPECT_EQ(options.quiet, taken.quiet);
        EXPECT_EQ(options.statusTold, taken.statusTold);
    }
}

const SingleFile defaultInput{"UmlMit.TXT"};
const SingleFile defaultOutput{"UmlOhne.TXT"};
const SingleFile standardStream{{}, true};
const std::string notInDirectoryMode =
    "Die Optionen --eingabe und --ausgabe gelten nicht im Verzeichnismodus!";

INSTANTIATE_TEST_SUITE_P(
    Cases, LongOptionParsing,
    testing::Values(
        LongOptionCase{
            "None", {"/e", "brief.txt", "-", "--x"}, "", defaultInput, defaultOutput, false, false},
        LongOptionCase{"NamesAreTakenAsGiven",
                       {"--eingabe=../a b.txt", "--ausgabe=C:\\x=y.txt"},
                       "",
                       {"../a b.txt"},
                       {"C:\\x=y.txt"},
                       false,
                       true},
        LongOptionCase{"AliasesAndTheLaterOneWins",
                       {"--input=a", "--eingabe=b", "--output=c", "--ausgabe=d", "--input=e"},
                       "",
                       {"e"},
                       {"d"},
                       false,
                       true},
        LongOptionCase{"ADashIsTheStandardStream",
                       {"--eingabe=-", "--ausgabe=-"},
                       "",
                       standardStream,
                       standardStream,
                       true,
                       true},
        LongOptionCase{"ANamedFileReplacesTheStandardStream",
                       {"--output=-", "--output=--"},
                       "",
                       defaultInput,
                       {"--"},
                       false,
                       true},
        LongOptionCase{"Quiet", {"--quiet"}, "", defaultInput, defaultOutput, true, true},
        LongOptionCase{"QuietTakesNoValue",
                       {"--leise=ja", "--quiet=1"},
                       "",
                       defaultInput,
                       defaultOutput,
                       false,
                       false},
        LongOptionCase{"QuietInDirectoryMode",
                       {"/d:x", "--leise"},
                       "",
                       defaultInput,
                       defaultOutput,
                       true,
                       true},
        LongOptionCase{"WithoutEquals",
                       {"--eingabe=a", "--input"},
                       "Die Option --input braucht einen Dateinamen: --input=DATEI",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"EmptyName",
                       {"--ausgabe="},
                       "Die Option --ausgabe braucht einen Dateinamen: --ausgabe=DATEI",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"TheFirstErrorIsTold",
                       {"/d", "--output", "--eingabe="},
                       "Die Option --output braucht einen Dateinamen: --output=DATEI",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"FilesInDirectoryModeBefore",
                       {"-d", "--input=a"},
                       notInDirectoryMode,
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"FilesInDirectoryModeAfter",
                       {"--ausgabe=-", "/d:T"},
                       notInDirectoryMode,
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"UnknownSwitchBeforeTheOption",
                       {"-q", "--leise"},
                       "Unbekannte Option -q!",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"MisspeltOptionBesideAnother",
                       {"--quiet", "--inptu=a"},
                       "Unbekannte Option --inptu=a! Gemeint ist wohl --input=.",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"NameAfterADirectorySwitch",
                       {"--leise", "-d", "texte"},
                       "Das Argument texte ist keine Option; eine Datei wird mit --eingabe=DATEI "
                       "angegeben!",
                       {},
                       {},
                       false,
                       true},
        LongOptionCase{"SwitchesAndHelpWordsBesideTheOption",
                       {"-a", "/e", "/d:T", "-i", "/H", "--Hilfe", "/?", "--quiet"},
                       {},
                       defaultInput,
                       defaultOutput,
                       true,
                       true},
        LongOptionCase{"MistakesWithoutAnOption",
                       {"-q", "texte", "--ouput=z", "-?"},
                       {},
                       defaultInput,
                       defaultOutput,
                       false,
                       false}),
    [](const testing::TestParamInfo<LongOptionCase>& info) {
        return std::string(info.param.name);
    });

struct ConversionOptionCase {
    const char* name;
    std::vector<std::string> arguments;
    int groupLimit;
    SharpS sharpS;
    bool capitalSharpS;
    bool mixedCase = false;
};

void PrintTo(const ConversionOptionCase& taken, std::ostream* stream) { *stream << taken.name; }

class ConversionOptionParsing : public testing::TestWithParam<ConversionOptionCase> {};

// The options of the conversion each option and alias sets, alone and together, with the
// exit status told; a value makes no option of them.
TEST_P(ConversionOptionParsing, SetsTheGroupsAndTheSpellingOfTheSharpS) {
    const ConversionOptionCase& taken = GetParam();
    std::vector<std::string> arguments{"ryk"};
    arguments.insert(arguments.end(), taken.arguments.begin(), taken.arguments.end());
    RunOptions options = startOptions();
    EXPECT_EQ(takeLongOptions(options, arguments), "");
    EXPECT_EQ(options.conversion.groupLimit, taken.groupLimit);
    EXPECT_EQ(options.conversion.sharpS, taken.sharpS);
    EXPECT_EQ(options.conversion.capitalSharpS, taken.capitalSharpS);
    EXPECT_EQ(options.conversion.mixedCase, taken.mixedCase);
    EXPECT_EQ(options.conversion.target, TargetKind::plain);
    EXPECT_EQ(options.statusTold, taken.arguments.front().find('=') == std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionOptionParsing,
    testing::Values(ConversionOptionCase{"Ss", {"--ss"}, 7, SharpS::ss, true},
                    ConversionOptionCase{"Alle", {"--alle"}, 19, SharpS::sz, true},
                    ConversionOptionCase{"All", {"--all"}, 19, SharpS::sz, true},
                    ConversionOptionCase{"SsAndAll", {"--all", "--ss"}, 19, SharpS::ss, true},
                    ConversionOptionCase{"Gemischt", {"--gemischt"}, 7, SharpS::sz, false, true},
                    ConversionOptionCase{"MixedCase", {"--mixed-case"}, 7, SharpS::sz, false, true},
                    ConversionOptionCase{
                        "SsInMixedCase", {"--ss", "--gemischt"}, 7, SharpS::ss, true, true},
                    ConversionOptionCase{"WithAValueTheyAreNone",
                                         {"--ss=1", "--alle=ja", "--gemischt=1"},
                                         7,
                                         SharpS::sz,
                                         false}),
    [](const testing::TestParamInfo<ConversionOptionCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace ryk
