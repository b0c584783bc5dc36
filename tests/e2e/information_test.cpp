// The information switches end to end: the box, the help listing, and that the conversion
// still follows them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

// Each test gets a fresh folder whose UmlMit.TXT holds the single byte E4, so a run that converts
// leaves "ae" in UmlOhne.TXT.
class Information : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());

    void SetUp() override { test::writeFile(directory / "UmlMit.TXT", "\xE4"); }
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
};

// The box is 76 columns wide: "* " (2), the name padded to 73, then "*"; for a 7-character name
// that is 66 spaces. The name must be at most 73 characters, since the subtraction is unsigned.
std::string boxFirstLine(const std::string& name) {
    return "* " + name + std::string(73 - name.size(), ' ') + "*\n";
}

// The last dot counts: "a.b.exe" gives "a.b", and a name without a dot stays whole.
std::string stripExtension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

TEST_F(Information, InfoPrintsTheBoxThenAnEmptyLineThenConverts) {
    const test::ProcessResult result = run({"/i"});
    const std::string box =
        test::inTextMode(std::string(76, '*') + "\n" + boxFirstLine(test::programFileName()));
    const std::string expectedStart =
        test::inTextMode(banner + "4. /i = Informationen ausgeben.\n") + box;
    // The output must begin with the banner, the /i message, the top border and the box line with
    // the whole program name.
    EXPECT_EQ(result.out.substr(0, expectedStart.size()), expectedStart);
    // The box ends with its last "*" line and the bottom border, then one empty line, then the
    // converter heading.
    const std::string boxEnd = test::inTextMode("*\n" + std::string(76, '*') + "\n\n" +
                                                std::string(test::converterHeading));
    EXPECT_NE(result.out.find(boxEnd), std::string::npos);
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "ae");
    EXPECT_EQ(result.status, 0);
}

TEST_F(Information, TwoBoxesAreAlike) {
    const std::string out = run({"/i", "-i"}).out;
    const std::string message = test::inTextMode("4. /i = Informationen ausgeben.\n");
    const std::size_t first = out.find(message);
    // Searching from first + 1 skips the first hit, so the second message, made by -i, is found.
    const std::size_t second = out.find(message, first + 1);
    ASSERT_NE(second, std::string::npos);
    const std::size_t end = out.find(test::inTextMode(std::string(test::converterHeading)));
    // The span from the first message to the second equals the span from the second to the
    // converter heading, so each switch printed the same message and box.
    EXPECT_EQ(out.substr(first, second - first), out.substr(second, end - second));
}

TEST_F(Information, AfterHelpTheBoxShowsTheNameWithoutItsExtension) {
    const test::ProcessResult result = run({"/h", "/i"});
    const std::string shortened = stripExtension(test::programFileName());
    EXPECT_NE(
        result.out.find(test::inTextMode(std::string(76, '*') + "\n" + boxFirstLine(shortened))),
        std::string::npos);
    // The banner came first and still shows the whole name.
    EXPECT_EQ(result.out.substr(0, test::inTextMode(banner).size()), test::inTextMode(banner));
}

TEST_F(Information, HelpListsTheEnvironmentAndTheRewrittenParameters) {
    // --HILFE is listed as "-h"; the count of 3 includes parameter 0, the program itself.
    const test::ProcessResult result = run({"wort", "--HILFE"});
    const std::string& out = result.out;
    const std::string heading =
        test::inTextMode(banner + "3. /H = Hilfe aufrufen.\n" +
                         "\nIm Hauptspeicher vorhandene Umgebungsvariablen\n");
    ASSERT_EQ(out.substr(0, heading.size()), heading);
    const std::string parameters =
        test::inTextMode("\nAnzahl der an das Programm ubergebenen Parameter: 3\n0. Parameter: ");
    const std::size_t parametersAt = out.find(parameters);
    ASSERT_NE(parametersAt, std::string::npos);
    const std::string rest = test::inTextMode("1. Parameter: wort\n2. Parameter: -h\n\n\n" +
                                              std::string(test::converterHeading));
    EXPECT_NE(out.find(rest, parametersAt), std::string::npos);
    // Every environment entry is numbered, and the count line says how many there were.
    std::size_t entries = 0;
    // Each environment line carries ". Adresse: 0x"; hits before the parameter block are counted,
    // and the loop ends when find gives npos, which is greater than parametersAt.
    for (std::size_t at = out.find(". Adresse: 0x"); at < parametersAt;
         at = out.find(". Adresse: 0x", at + 1)) {
        ++entries;
    }
    EXPECT_GT(entries, 0U);
    // The count line must state the number counted, e.g. 23 entries give "23 Stueck.".
    EXPECT_NE(out.find(test::inTextMode("\n" + std::to_string(entries) + " Stueck.\n")),
              std::string::npos);
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "ae");
}

TEST_F(Information, VersionPrintsOnlyTheVersionLineWhereverItStands) {
    std::filesystem::create_directory(directory / "texte");
    test::writeFile(directory / "texte" / "brief.TXT", "\xE4");
    const std::string directorySwitch = "/d:" + (directory / "texte").string();
    // --version alone, in the middle and last, even after /d: and /a, gives only the version line.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--version"},
                                                      {"/i", "--version", "/e"},
                                                      {directorySwitch, "/a", "--version"}}) {
        const test::ProcessResult result = run(arguments);
        EXPECT_EQ(result.out, test::inTextMode("ryk 1.140\n")) << arguments.front();
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
    // After all three runs neither folder shows a conversion: no UmlOhne.TXT, no backup, brief.TXT
    // unchanged.
    EXPECT_FALSE(std::filesystem::exists(directory / "UmlOhne.TXT"));
    EXPECT_FALSE(std::filesystem::exists(directory / "texte" / "brief.BAK"));
    EXPECT_EQ(test::readFile(directory / "texte" / "brief.TXT"), "\xE4");
}

TEST_F(Information, AnyOtherSpellingOfVersionIsAnUnknownSwitchAndTheConversionFollows) {
    // Only the exact lowercase spelling is the version switch; this one is told as the unknown
    // switch "/-" by its second character.
    const test::ProcessResult result = run({"--Version"});
    EXPECT_EQ(result.out.substr(0, test::inTextMode(banner).size()), test::inTextMode(banner));
    EXPECT_NE(result.out.find(test::inTextMode("5. /- = Unbekannter Parameter im Aufruf!\n")),
              std::string::npos);
    EXPECT_EQ(test::readFile(directory / "UmlOhne.TXT"), "ae");
}

}  // namespace
}  // namespace ryk
