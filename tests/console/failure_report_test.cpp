#include "console/failure_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/console_capture.h"

namespace ryk {
namespace {

using platform::FailureCause;

struct LineCase {
    FailureCause cause;
    FileRole role;
    std::string line;
};

// The program's words for the causes it has words for, the system's for the others.
TEST(CauseLine, NamesTheCauseAndTheFileOfSingleFileMode) {
    const std::vector<LineCase> table{
        {FailureCause::notFound, FileRole::none, "  Grund: Datei oder Verzeichnis nicht gefunden"},
        {FailureCause::pathNotFound, FileRole::input, "  Grund (Eingabe): Pfad nicht gefunden"},
        {FailureCause::accessDenied, FileRole::output, "  Grund (Ausgabe): Zugriff verweigert"},
        {FailureCause::isDirectory, FileRole::none, "  Grund: ist ein Verzeichnis"},
        {FailureCause::noSpace, FileRole::output,
         "  Grund (Ausgabe): kein Platz auf dem Datentraeger"},
        {FailureCause::heldOpen, FileRole::input,
         "  Grund (Eingabe): von einem anderen Programm geoeffnet"},
        {FailureCause::notRegularFile, FileRole::none, "  Grund: keine gewoehnliche Datei"},
        {FailureCause::nameTaken, FileRole::none, "  Grund: Systemtext"},
        {FailureCause::outOfMemory, FileRole::input, "  Grund (Eingabe): Systemtext"},
        {FailureCause::other, FileRole::output, "  Grund (Ausgabe): Systemtext"},
    };
    for (const LineCase& each : table) {
        EXPECT_EQ(causeLine({each.cause, "Systemtext"}, each.role), each.line);
    }
}

// A message of writeError that a run with the report leaves open is ended by the cause's
// line; a quiet run's message is a line already; a run without a long option tells none.
TEST(ReportFailure, EndsTheMessageLineWithTheCause) {
    struct Case {
        bool tellsCauses;
        bool quiet;
        std::string err;
    };
    const platform::Failure failure{FailureCause::notFound, ""};
    for (const Case& each :
         {Case{false, false, "Meldung"}, Case{false, true, "Meldung\n"},
          Case{true, false, "Meldung\n  Grund (Eingabe): Datei oder Verzeichnis nicht gefunden\n"},
          Case{true, true,
               "Meldung\n  Grund (Eingabe): Datei oder Verzeichnis nicht gefunden\n"}}) {
        test::CapturedConsole captured;
        captured.console.tellsCauses = each.tellsCauses;
        captured.console.quiet = each.quiet;
        reportFailure(captured.console, "Meldung", failure, FileRole::input);
        EXPECT_EQ(captured.errors(), each.err);
        EXPECT_EQ(captured.output(), "");
    }
}

// A failure line of standard output, and in a quiet run of standard error, followed by the
// cause on standard error.
TEST(WriteFailureLineWithCause, PutsTheCauseOnStandardError) {
    const platform::Failure failure{FailureCause::accessDenied, ""};
    for (const bool quiet : {false, true}) {
        test::CapturedConsole captured;
        captured.console.tellsCauses = true;
        captured.console.quiet = quiet;
        writeFailureLineWithCause(captured.console, "  Datei nicht loeschbar!", failure);
        EXPECT_EQ(captured.output(), quiet ? "" : "  Datei nicht loeschbar!\n");
        EXPECT_EQ(captured.errors(), std::string(quiet ? "  Datei nicht loeschbar!\n" : "") +
                                         "  Grund: Zugriff verweigert\n");
    }
    test::CapturedConsole untold;
    writeFailureLineWithCause(untold.console, "  Datei nicht loeschbar!", failure);
    EXPECT_EQ(untold.output(), "  Datei nicht loeschbar!\n");
    EXPECT_EQ(untold.errors(), "");
}

}  // namespace
}  // namespace ryk
