// Who may read and write a text that directory mode rewrites, as only POSIX systems tell it:
// its owner and group, its POSIX ACL and its other extended attributes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "support/program_run.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

std::string attribute(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
    value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return value;
}

bool setAttribute(const fs::path& file, const char* name, const std::string& value) {
    return ::setxattr(file.c_str(), name, value.data(), value.size(), 0) == 0;
}

void appendNumber(std::string& bytes, std::uint32_t number, int size) {
    for (int byte = 0; byte < size; ++byte) {
        bytes += static_cast<char>((number >> (8 * byte)) & 0xFFU);
    }
}

// An access ACL in the kernel's form: the owner may read and write, user 4242 and the group
// may read, others nothing.
std::string accessList() {
    std::string bytes;
    appendNumber(bytes, 2, 4);  // the version
    const auto entry = [&bytes](std::uint32_t tag, std::uint32_t permissions, std::uint32_t id) {
        appendNumber(bytes, tag, 2);
        appendNumber(bytes, permissions, 2);
        appendNumber(bytes, id, 4);
    };
    constexpr std::uint32_t anyone = 0xFFFFFFFF;
    entry(0x01, 6, anyone);  // the owner
    entry(0x02, 4, 4242);    // one more user
    entry(0x04, 4, anyone);  // the group
    entry(0x10, 4, anyone);  // the mask
    entry(0x20, 0, anyone);  // others
    return bytes;
}

class FileAccess : public testing::Test {
protected:
    test::TemporaryDirectory root;
    fs::path text = root / "X.TXT";

    void SetUp() override { test::writeFile(text, "\xDC"); }
    void runOnFolder() const {
        const test::ProcessResult result =
            test::runProgram({"/d:" + root.path().string()}, root.path());
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(test::readFile(text), "UE");
        EXPECT_EQ(test::readFile(root / "X.BAK"), "\xDC");
    }
};

TEST_F(FileAccess, TheRewrittenTextKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    ASSERT_EQ(::chown(text.c_str(), 4242, 4343), 0);
    runOnFolder();
    struct stat status {};
    ASSERT_EQ(::stat(text.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 4242U);
    EXPECT_EQ(status.st_gid, 4343U);
}

TEST_F(FileAccess, TheRewrittenTextKeepsItsAccessListAndExtendedAttributes) {
    if (!setAttribute(text, "user.ryk.quelle", "Brief an Oma")) {
        GTEST_SKIP() << "the file system takes no extended attributes";
    }
    ASSERT_TRUE(setAttribute(text, "system.posix_acl_access", accessList()));
    const std::string stored = attribute(text, "system.posix_acl_access");
    runOnFolder();
    EXPECT_EQ(attribute(text, "user.ryk.quelle"), "Brief an Oma");
    EXPECT_EQ(attribute(text, "system.posix_acl_access"), stored);
    EXPECT_EQ(attribute(root / "X.BAK", "system.posix_acl_access"), stored);
}

}  // namespace
}  // namespace ryk
