// The options that change what the built program writes, natively and under Wine: --ss and
// --alle (--all) in every encoding, through a pipeline, in single-file mode with their report
// and in directory mode; and the runs without them, which keep their bytes.
#include <gtest/gtest.h>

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

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// Each test gets a fresh temporary directory, and every run, file written and file read goes
// through it, so the program's default input and output names there never collide between tests.
class SpellingOptions : public testing::Test {
protected:
    test::TemporaryDirectory directory;
    std::string banner = test::bannerFor(test::programFileName());

    // Starts the program with the temporary directory as its working directory and gives it no
    // input.
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
    // Like run, but the given bytes are fed to the program's standard input, which --eingabe=-
    // reads.
    test::ProcessResult runWithInput(const std::vector<std::string>& arguments,
                                     const std::string& input) const {
        test::ProcessRequest request{test::programUnderTest(), arguments, directory.path()};
        request.input = input;
        return test::runProcess(request);
    }
    void file(std::string_view name, const std::string& text) const {
        test::writeFile(directory / name, text);
    }
    std::string content(std::string_view name) const { return test::readFile(directory / name); }
};

// One row of the pipeline table: name becomes the test's name and its printed form, and
// windows1252 chooses whether the texts are sent once as single bytes or three times as UTF-8 and
// UTF-16.
struct PipelineCase {
    const char* name;
    std::vector<std::string> options;
    // The input and the output: in Windows-1252 each unit one byte, else as UTF-8 and UTF-16.
    std::u16string text;
    std::u16string converted;
    bool windows1252;
};

// GoogleTest calls this to print a parameter, so a failing case shows its name rather than its raw
// texts.
void PrintTo(const PipelineCase& pipeline, std::ostream* stream) { *stream << pipeline.name; }

// Each unit becomes one byte, its low eight bits, so the Windows-1252 cases write every character
// as a unit below 0x100.
std::string windows1252(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        bytes += static_cast<char>(unit);
    }
    return bytes;
}

// Encodes each unit alone in one to three bytes; e.g. U+00DF gives 0xC0|3 = 0xC3 and 0x80|0x1F =
// 0x9F, and U+1E9E gives 0xE1 0xBA 0x9E, the bytes the report test spells out.
std::string utf8(std::u16string_view units) {
    std::string bytes;
    for (const char16_t unit : units) {
        if (unit < 0x80) {
            bytes += static_cast<char>(unit);
        } else if (unit < 0x800) {
            bytes += static_cast<char>(0xC0 | (unit >> 6U));
            bytes += static_cast<char>(0x80 | (unit & 0x3FU));
        } else {
            bytes += static_cast<char>(0xE0 | (unit >> 12U));
            bytes += static_cast<char>(0x80 | ((unit >> 6U) & 0x3FU));
            bytes += static_cast<char>(0x80 | (unit & 0x3FU));
        }
    }
    return bytes;
}

class SpellingPipeline : public SpellingOptions,
                         public testing::WithParamInterface<PipelineCase> {};

// printf ... | ryk --eingabe=- --ausgabe=- OPTIONS: the converted text alone, exit status 0; a
// UTF-8 text also in UTF-16 in both byte orders behind its mark.
TEST_P(SpellingPipeline, GivesTheSpellingAskedForInEveryEncoding) {
    const PipelineCase& pipeline = GetParam();
    // The case's options follow the two stream options, so the order given in the table, such as
    // "/e" before "--ss", reaches the program unchanged.
    std::vector<std::string> arguments{"--eingabe=-", "--ausgabe=-"};
    arguments.insert(arguments.end(), pipeline.options.begin(), pipeline.options.end());
    std::vector<std::pair<std::string, std::string>> texts;
    if (pipeline.windows1252) {
        texts.emplace_back(windows1252(pipeline.text), windows1252(pipeline.converted));
    } else {
        texts.emplace_back(utf8(pipeline.text), utf8(pipeline.converted));
        // A byte order mark is put in front of both input and expected output, so the program is
        // expected to keep the mark and the byte order it read.
        for (const bool bigEndian : {false, true}) {
            texts.emplace_back(test::utf16Bytes(u"\uFEFF" + pipeline.text, bigEndian),
                               test::utf16Bytes(u"\uFEFF" + pipeline.converted, bigEndian));
        }
    }
    // Every encoding is a separate run; a failure prints the input bytes, since the case name
    // alone does not say which encoding failed.
    for (const auto& [text, converted] : texts) {
        const test::ProcessResult result = runWithInput(arguments, text);
        EXPECT_EQ(result.out, converted) << testing::PrintToString(text);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// The lambda makes each case's name the test's suffix, so names must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, SpellingPipeline,
    testing::Values(
        PipelineCase{"SsInWindows1252",
                     {"--ss"},
                     u"Stra\u00DFe, Gr\u00F6\u00DFe",
                     u"Strasse, Groesse",
                     true},
        PipelineCase{
            "SsWithEntitiesInWindows1252", {"--ss", "/e"}, u"Fu\u00DF", u"Fu&szlig;", true},
        PipelineCase{"SsAndTheCapitalSharpS",
                     {"--ss"},
                     u"STRA\u1E9EE und Stra\u00DFe",
                     u"STRASSE und Strasse",
                     false},
        PipelineCase{"SsWithEntities",
                     {"/e", "--ss"},
                     u"STRA\u1E9EE Stra\u00DFe",
                     u"STRA&#7838;E Stra&szlig;e",
                     false},
        PipelineCase{"AlleInWindows1252",
                     {"--alle"},
                     u"5 \u0080 f\u00FCr 2 m\u00B2, \u0084so\u0093 \u00ABda\u00BB it\u00B4s",
                     u"5 Euro fuer 2 m^2, \"so\" <<da>> it's",
                     true},
        PipelineCase{"AllSpellsTheCapitalSharpSSz",
                     {"--all"},
                     u"GRO\u1E9EE 3 m\u00B3 \u20AC `x\u00B4",
                     u"GROSZE 3 m^3 Euro 'x'",
                     false},
        PipelineCase{"AlleWithEntities",
                     {"--alle", "/e"},
                     u"\u1E9E a < b \u20AC",
                     u"&#7838; a &lt; b &euro;",
                     false},
        PipelineCase{"AlleAndSs",
                     {"--alle", "--ss"},
                     u"GRO\u1E9EE Gr\u00FC\u00DFe \u20AC",
                     u"GROSSE Gruesse Euro",
                     false},
        PipelineCase{"GemischtInWindows1252",
                     {"--gemischt"},
                     u"\u00C4pfel, \u00C4RGER, \u00DCbersicht, \u00D6",
                     u"Aepfel, AERGER, Uebersicht, OE",
                     true},
        PipelineCase{"MixedCase",
                     {"--mixed-case"},
                     u"\u00C4pfel A\u0308rger \u00DC\u0301ber \u00DCBER \u00D6\u00E9",
                     u"Aepfel Aerger Ue\u0301ber UEBER Oe\u00E9",
                     false},
        PipelineCase{"SsInMixedCase",
                     {"--ss", "--gemischt"},
                     u"\u00DC\u00DFe, STRA\u1E9EE, \u00C4",
                     u"Uesse, STRASSE, AE",
                     false},
        PipelineCase{
            "GemischtWithEntities", {"--gemischt", "/e"}, u"\u00C4pfel", u"&Auml;pfel", false},
        // Without the options: the sharp s "sz", the capital sharp s and the groups beyond
        // the sharp s's untouched.
        PipelineCase{"NoneInWindows1252",
                     {},
                     u"Gr\u00F6\u00DFe 5 \u0080 m\u00B2 \u00ABx\u00BB",
                     u"Groesze 5 \u0080 m\u00B2 \u00ABx\u00BB",
                     true},
        PipelineCase{"None",
                     {},
                     u"GRO\u1E9EE Gr\u00F6\u00DFe 5 \u20AC \u201Ex\u201C",
                     u"GRO\u1E9EE Groesze 5 \u20AC \u201Ex\u201C",
                     false},
        PipelineCase{"NoneKeepsCapitalUmlautsInCapitals",
                     {},
                     u"\u00C4pfel \u00DCbersicht",
                     u"AEpfel UEbersicht",
                     false}),
    [](const testing::TestParamInfo<PipelineCase>& info) { return std::string(info.param.name); });

// The report of a UTF-8 text under --ss: the capital sharp s is a group of its own after the
// sharp s, so that every line report has ten backspace groups; without the option nine.
TEST_F(SpellingOptions, TheReportOfSsHasTenBackspaceGroups) {
    // The literal is split because "\x9EE" or "\x9Fe" would be read as one longer hex escape
    // rather than a byte followed by a letter.
    const std::string line =
        "STRA\xE1\xBA\x9E"
        "E stra\xC3\x9F"
        "e";
    // A second line with nothing to convert shows the number of groups in a line report by its row
    // of misses.
    file("UmlMit.TXT", line + "\nok");
    // The 13 is the line's length in characters, not its 16 bytes, just as "ok" gives 2.
    const std::string lineReport = "\n1(13): " + line + ": ";
    const test::ProcessResult ss = run({"--ss"});
    // Hit positions are 1-based characters: the sharp s is the 12th character and the capital
    // sharp s the 5th; each hit is followed by the after marker.
    EXPECT_EQ(ss.out, test::inTextMode(banner + std::string(test::converterHeading) +
                                       std::string(test::columnHeader) + lineReport +
                                       repeat(miss, 8) + hit(12, "\xC3\x9F", "ss") +
                                       std::string(after) + hit(5, "\xE1\xBA\x9E", "SS") +
                                       std::string(after) + "\n2(2): ok: " + repeat(miss, 10)));
    EXPECT_EQ(ss.err, "");
    EXPECT_EQ(ss.status, 0);
    // Under --ss both sharp s's become "ss" in the text and the capital one "SS" in the upper-case
    // word.
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode("STRASSE strasse\nok"));

    // The second run uses the same directory and overwrites UmlOhne.TXT, so the content check
    // below sees only this run's output.
    const test::ProcessResult none = run({});
    EXPECT_EQ(none.out, test::inTextMode(banner + std::string(test::converterHeading) +
                                         std::string(test::columnHeader) + lineReport +
                                         repeat(miss, 8) + hit(12, "\xC3\x9F", "sz") +
                                         std::string(after) + "\n2(2): ok: " + repeat(miss, 9)));
    EXPECT_EQ(none.status, 0);
    // Without --ss the capital sharp s passes through byte for byte, while the sharp s still
    // becomes "sz".
    EXPECT_EQ(content("UmlOhne.TXT"), test::inTextMode("STRA\xE1\xBA\x9E"
                                                       "E strasze\nok"));
}

// In directory mode each text is converted in place with the options, its backup as it was.
TEST_F(SpellingOptions, ConvertEveryTextOfADirectory) {
    fs::create_directory(directory / "texte");
    // brief.txt is UTF-8 and the other two texts are single bytes, so one directory run covers
    // both encodings with the same options.
    file("texte/brief.txt",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC");
    file("texte/LISTE.TXT",
         "Stra\xDF"
         "e \x80");
    file("texte/Notiz.TXT", "\xC4pfel");
    // --leise is expected to silence standard output altogether, which the empty out below checks.
    const test::ProcessResult result = run({"/d:texte", "--ss", "--alle", "--leise", "--gemischt"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    // The lower-case extension ".txt" is converted as well as ".TXT".
    EXPECT_EQ(content("texte/brief.txt"), "Gruesse Euro");
    EXPECT_EQ(content("texte/LISTE.TXT"), "Strasse Euro");
    EXPECT_EQ(content("texte/Notiz.TXT"), "Aepfel");
    // The backup takes the text's base name with ".BAK" and keeps the original single bytes, not
    // the converted text.
    EXPECT_EQ(content("texte/LISTE.BAK"),
              "Stra\xDF"
              "e \x80");
}

}  // namespace
}  // namespace ryk
