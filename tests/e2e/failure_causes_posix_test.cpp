// Causes of failures that need POSIX means to make: a full disk (/dev/full, which takes no
// byte) and a write-protected output (permission bits, or for root, whom they do not stop,
// the immutable attribute).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class OutputCauses : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    void SetUp() override { test::writeFile(directory / "brief.txt", "\xE4"); }
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
};

TEST_F(OutputCauses, AFullDiskIsNamed) {
    const test::ProcessResult result = run({"--eingabe=brief.txt", "--ausgabe=/dev/full"});
    EXPECT_EQ(result.err,
              "Die Datei /dev/full wurde NICHT vollstaendig geschrieben!\n"
              "  Grund (Ausgabe): kein Platz auf dem Datentraeger\n");
    EXPECT_EQ(result.status, 1);
}

// Removes the immutable attribute, which would keep the folder from being removed.
struct Immutable {
    fs::path file;
    bool set = false;
    ~Immutable() {
        if (set) {
            std::system(("chattr -i '" + file.string() + "'").c_str());
        }
    }
};

TEST_F(OutputCauses, AWriteProtectedOutputIsNamed) {
    const fs::path output = directory / "fest.txt";
    test::writeFile(output, "alt");
    Immutable immutable{output};
    if (::geteuid() == 0) {
        immutable.set =
            std::system(("chattr +i '" + output.string() + "' 2>/dev/null").c_str()) == 0;
        if (!immutable.set) {
            GTEST_SKIP() << "root, and the file system keeps no immutable attribute";
        }
    } else {
        fs::permissions(output, fs::perms::owner_read | fs::perms::group_read);
    }
    for (const char* quiet : {"--eingabe=brief.txt", "--leise"}) {
        const test::ProcessResult result =
            run({"--eingabe=brief.txt", quiet, "--ausgabe=fest.txt"});
        EXPECT_EQ(result.err,
                  test::notOpened("fest.txt") + "\n  Grund (Ausgabe): Zugriff verweigert\n");
        EXPECT_EQ(result.status, 1);
    }
    EXPECT_EQ(test::readFile(output), "alt");
}

}  // namespace
}  // namespace ryk
