// The attributes of a text that directory mode rewrites, as Windows keeps them: read-only,
// hidden and system.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>

#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

// Only these three bits are compared, so other bits the system may add or drop on a newly written
// file, such as archive, cannot fail the check.
constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

DWORD attributesOf(const fs::path& file) {
    // If the call fails it returns INVALID_FILE_ATTRIBUTES, all bits set, which masks to all three
    // bits; no case below has all three, so a missing file never passes.
    return GetFileAttributesA(file.string().c_str()) & kept;
}

TEST(FileAttributes, TheRewrittenTextKeepsItsAttributes) {
    const std::vector<DWORD> cases = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                      FILE_ATTRIBUTE_READONLY,
                                      FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN};
    test::TemporaryDirectory directory;
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const fs::path text = directory / ("t" + std::to_string(at) + ".TXT");
        test::writeFile(text, "\xE4");
        // The attributes go on after the text is written, since a read-only file could not be
        // written first.
        ASSERT_NE(SetFileAttributesA(text.string().c_str(), cases[at]), 0);
    }
    const test::ProcessResult result =
        test::runProgram({"/d:" + directory.path().string()}, directory.path());
    EXPECT_EQ(result.err, "");
    for (std::size_t at = 0; at < cases.size(); ++at) {
        const std::string base = "t" + std::to_string(at);
        EXPECT_EQ(test::readFile(directory / (base + ".TXT")), "ae") << base;
        EXPECT_EQ(test::readFile(directory / (base + ".BAK")), "\xE4") << base;
        EXPECT_EQ(attributesOf(directory / (base + ".TXT")), cases[at]) << base;
        EXPECT_EQ(attributesOf(directory / (base + ".BAK")), cases[at]) << base;
        // Windows refuses to delete a read-only file, so each checked pair is made normal again
        // before the temporary directory is removed.
        for (const char* suffix : {".TXT", ".BAK"}) {
            SetFileAttributesA((directory / (base + suffix)).string().c_str(),
                               FILE_ATTRIBUTE_NORMAL);
        }
    }
    // Four cases must leave exactly eight entries, a .TXT and a .BAK each; any file left over from
    // the rewrite would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(directory.path()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(2 * cases.size()));
}

}  // namespace
}  // namespace ryk
