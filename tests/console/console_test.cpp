/*
 * Tests Console, which holds a standard output and a standard error stream and gathers output
 * until flush, or until each line end when its third constructor argument is true. writeError
 * flushes gathered output first. The quiet flag drops ordinary output and moves failure lines and
 * errors onto standard error as whole lines. The ownTextOn hooks format the program's own texts,
 * presentStandardOutput switches the form of later writes, and the controlsShownOn flags show
 * given names in caret notation.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace ryk {
namespace {

TEST(Console, KeepsOutputUntilFlushedWhenNotInteractive) {
    std::ostringstream out;
    std::ostringstream err;
    // Without the third argument the console holds output until flush.
    Console console{out, err};
    write(console, "Zeile");
    endLine(console);
    EXPECT_EQ(out.str(), "");
    flush(console);
    EXPECT_EQ(out.str(), "Zeile\n");
}

TEST(Console, HandsOnEveryFinishedLineWhenInteractive) {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err, true};
    write(console, "Zeile");
    EXPECT_EQ(out.str(), "");
    endLine(console);
    EXPECT_EQ(out.str(), "Zeile\n");
}

TEST(Console, FlushesStandardOutputBeforeWritingAnError) {
    std::ostringstream both;
    // Both streams are one, so the order shows the gathered text went out before the error.
    Console console{both, both};
    write(console, "vorher ");
    writeError(console, "Fehler");
    write(console, " nachher");
    flush(console);
    EXPECT_EQ(both.str(), "vorher Fehler nachher");
}

// Without a quiet run a failure line is a line of standard output and an error has no line
// end; in one, standard output takes nothing and each of them is a line of standard error.
TEST(Console, AQuietRunPutsEveryFailureOnALineOfStandardErrorAlone) {
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        std::ostringstream out;
        std::ostringstream err;
        Console console{out, err};
        console.quiet = quiet;
        write(console, "Bericht ");
        writeFailureLine(console, "  Datei nicht loeschbar!");
        writeError(console, "Fehler");
        // Three blocks of output, more than one block holds, are still dropped in a quiet run.
        write(console, std::string(3 * outputBlockSize, 'x'));
        endLine(console);
        flush(console);
        EXPECT_EQ(out.str(), quiet ? ""
                                   : "Bericht   Datei nicht loeschbar!\n" +
                                         std::string(3 * outputBlockSize, 'x') + "\n");
        // In a quiet run the failure line and the error each end a line on standard error;
        // otherwise the error is written without a line end.
        EXPECT_EQ(err.str(), quiet ? "  Datei nicht loeschbar!\nFehler\n" : "Fehler");
    }
}

TEST(Console, PassesLongTextsAndManySmallWritesOnInOrder) {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    std::string expected;
    // 20000 small writes fill many blocks, so the check covers the seams between them.
    for (int i = 0; i < 20000; ++i) {
        writeNumber(console, i);
        write(console, ',');
        expected += std::to_string(i) + ",";
    }
    const std::string large(3 * outputBlockSize, 'x');
    write(console, large);
    write(console, "Ende");
    flush(console);
    EXPECT_EQ(out.str(), expected + large + "Ende");
}

TEST(Console, WritesNumbersInDecimalWithoutPadding) {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    writeNumber(console, 0);
    write(console, ' ');
    writeNumber(console, -42);
    write(console, ' ');
    // The largest 64-bit size_t comes out with all 20 digits.
    writeNumber(console, std::size_t{18446744073709551615U});
    flush(console);
    EXPECT_EQ(out.str(), "0 -42 18446744073709551615");
}

// Each wrapper marks which hook wrote a text: brackets for standard output, braces for standard
// error.
void writeBracketed(std::ostream& out, std::string_view bytes) { out << '[' << bytes << ']'; }
void writeBraced(std::ostream& out, std::string_view bytes) { out << '{' << bytes << '}'; }

TEST(Console, ShowsTheProgramsOwnTextsInTheirFormAndAReportInItsOwn) {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};
    console.ownTextOnOutput = writeBracketed;
    console.ownTextOnError = writeBraced;
    write(console, "Kopf");
    // Kopf is still bracketed: text written before the switch keeps the form that was in effect
    // when it was written.
    presentStandardOutput(console, writeAsTheyAre);
    write(console, "Zeile");
    // nullptr brings back the own-text form, so Ende is bracketed again.
    presentStandardOutput(console, nullptr);
    write(console, "Ende");
    writeError(console, "Fehler");
    EXPECT_EQ(out.str(), "[Kopf]Zeile[Ende]");
    EXPECT_EQ(err.str(), "{Fehler}");
}

// Where a stream is a terminal, a name's control characters reach it in caret notation, the
// program's own line ends and backspaces as they are; elsewhere every byte as it is.
TEST(Console, ShowsTheControlCharactersOfGivenTextsWhereAStreamIsATerminal) {
    // A name with ESC, BEL, a backspace and a line end; the program also writes the last two
    // itself.
    const std::string name = "a\x1B]0;b\x07\b\nc";
    for (const bool quiet : {false, true}) {
        for (const bool onOutput : {false, true}) {
            for (const bool onError : {false, true}) {
                // All eight combinations of quiet and the two stream flags.
                SCOPED_TRACE(testing::Message() << quiet << onOutput << onError);
                std::ostringstream out;
                std::ostringstream err;
                Console console{out, err};
                console.quiet = quiet;
                console.controlsShownOnOutput = onOutput;
                console.controlsShownOnError = onError;
                writeGiven(console, name);
                // The program's own backspaces, and the "\b" tail below, stay raw even on a
                // terminal.
                write(console, "\b\b");
                writeGiven(console, name, GivenBytes::utf8, "\b");
                endLine(console);
                writeFailureLine(console, "- Datei " + name);
                writeError(console, "Die Datei " + name);
                flush(console);
                // Shown form: ESC becomes ^[, BEL ^G, the name's backspace ^H and its line end ^J.
                const std::string onOut = onOutput ? "a^[]0;b^G^H^Jc" : name;
                const std::string onErr = onError ? "a^[]0;b^G^H^Jc" : name;
                EXPECT_EQ(out.str(),
                          quiet ? "" : onOut + "\b\b" + onOut + "\b\n- Datei " + onOut + "\n");
                EXPECT_EQ(err.str(), quiet ? "- Datei " + onErr + "\nDie Datei " + onErr + "\n"
                                           : "Die Datei " + onErr);
            }
        }
    }
}

}  // namespace
}  // namespace ryk
