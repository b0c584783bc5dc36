// The Windows runtime expands wildcards in the arguments before the program sees them.
#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

TEST(Wildcards, AnArgumentThatMatchesFilesBecomesTheirNamesAndOneThatMatchesNothingStays) {
    test::TemporaryDirectory directory;
    test::writeFile(directory / "a.TXT", "a");
    test::writeFile(directory / "b.TXT", "b");
    test::writeFile(directory / "UmlMit.TXT", "");
    // *.TXT matches three files and *.xyz matches none, so the unmatched pattern reaches the
    // program unchanged.
    const test::ProcessResult result = test::runProgram({"*.TXT", "*.xyz", "/h"}, directory.path());
    for (const char* expanded : {"Parameter: a.TXT\r\n", "Parameter: b.TXT\r\n",
                                 "Parameter: UmlMit.TXT\r\n", "Parameter: *.xyz\r\n"}) {
        EXPECT_NE(result.out.find(expanded), std::string::npos) << expanded;
    }
    // The matching pattern itself must not appear; only its expanded names do.
    EXPECT_EQ(result.out.find("Parameter: *.TXT"), std::string::npos);
    // After expansion, five arguments remain (three names, *.xyz and /h), and the reported count
    // of six is one more than those.
    EXPECT_NE(result.out.find("Anzahl der an das Programm ubergebenen Parameter: 6\r\n"),
              std::string::npos);
}

}  // namespace
}  // namespace ryk
