// The table of the system's error codes on Windows.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <utility>
#include <vector>

#include "platform/platform.h"

namespace ryk::platform {
namespace {

// Maps each listed Windows error code to the failure cause it must produce. Several codes share
// one cause, for example three for pathNotFound, and the last two fall back to other.
TEST(SystemFailures, EachCodeOfTheTableHasItsCause) {
    const std::vector<std::pair<DWORD, FailureCause>> table{
        {ERROR_FILE_NOT_FOUND, FailureCause::notFound},
        {ERROR_PATH_NOT_FOUND, FailureCause::pathNotFound},
        {ERROR_INVALID_DRIVE, FailureCause::pathNotFound},
        {ERROR_BAD_NETPATH, FailureCause::pathNotFound},
        {ERROR_ACCESS_DENIED, FailureCause::accessDenied},
        {ERROR_WRITE_PROTECT, FailureCause::accessDenied},
        {ERROR_DISK_FULL, FailureCause::noSpace},
        {ERROR_HANDLE_DISK_FULL, FailureCause::noSpace},
        {ERROR_SHARING_VIOLATION, FailureCause::heldOpen},
        {ERROR_LOCK_VIOLATION, FailureCause::heldOpen},
        {ERROR_USER_MAPPED_FILE, FailureCause::heldOpen},
        {ERROR_ALREADY_EXISTS, FailureCause::nameTaken},
        {ERROR_FILE_EXISTS, FailureCause::nameTaken},
        {ERROR_NOT_ENOUGH_MEMORY, FailureCause::outOfMemory},
        {ERROR_OUTOFMEMORY, FailureCause::outOfMemory},
        {ERROR_DIRECTORY, FailureCause::other},
        {ERROR_INVALID_NAME, FailureCause::other},
    };
    for (const auto& [code, cause] : table) {
        // failureOfSystemCode takes a long, hence the cast from DWORD.
        const Failure failure = failureOfSystemCode(static_cast<long>(code));
        EXPECT_EQ(failure.cause, cause) << code;
        // Every code must also come with a system message that is not empty and does not end in a
        // line break. Streaming the code in names the failing row.
        EXPECT_FALSE(failure.systemText.empty()) << code;
        EXPECT_NE(failure.systemText.back(), '\n') << code;
    }
}

// Windows refuses a folder opened as a file as it refuses a file it may not open.
TEST(SystemFailures, AFolderOpenedAsAFileIsAFolder) {
    // The absolute path of the current directory, which exists for certain.
    const std::string folder = absolutePath(".");
    EXPECT_FALSE(openForWriting(folder));
    // The cause is read right after the failing call. A folder opened for writing is reported as
    // isDirectory, not as denied access.
    EXPECT_EQ(lastFailure().cause, FailureCause::isDirectory);
    // A missing folder along the path gives pathNotFound, while a missing file in an existing
    // folder gives notFound.
    EXPECT_FALSE(openForReading(folder + "\\nichtda\\x.txt"));
    EXPECT_EQ(lastFailure().cause, FailureCause::pathNotFound);
    EXPECT_FALSE(openForReading(folder + "\\fehlt-ganz.txt"));
    EXPECT_EQ(lastFailure().cause, FailureCause::notFound);
}

}  // namespace
}  // namespace ryk::platform
