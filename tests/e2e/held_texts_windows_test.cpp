// A text that another program holds open without sharing it, as an editor may: directory
// mode cannot read it and leaves it as it is.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <string>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// The text has no backup while it is converted, so the message names it by its own name;
// the run goes on with the next text.
TEST(HeldTexts, ATextHeldOpenIsNamedByItsOwnNameAndKeptAsItIs) {
    test::TemporaryDirectory directory;
    const fs::path held = directory / "offen.TXT";
    test::writeFile(held, "\xE4");
    test::writeFile(directory / "frei.TXT", "\xF6");
    HANDLE handle = CreateFileA(held.string().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const test::ProcessResult result =
        test::runProgram({"/d:" + directory.path().string()}, directory.path(), true);
    CloseHandle(handle);
    EXPECT_NE(
        result.out.find(
            test::inTextMode("offen.TXT\n- Datei offen.TXT vom Typ .TXT in *.BAK umbenennen.\n" +
                             std::string(test::converterHeading)) +
            test::notOpened(held.string()) +
            test::inTextMode("\n  DAT-Datei bleibt unveraendert!\n")),
        std::string::npos)
        << result.out;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(test::readFile(held), "\xE4");
    EXPECT_FALSE(fs::exists(directory / "offen.BAK"));
    EXPECT_EQ(test::readFile(directory / "frei.TXT"), "oe");
}

}  // namespace
}  // namespace ryk
