// Text-file operations that fail at a chosen point, for the tests and the fuzz target of
// the converter: reading fails once a given number of bytes of the file was delivered,
// writing once a given number was stored.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace ryk::test {

struct FailingFiles {
    std::size_t readable = SIZE_MAX;  // the read after these bytes fails
    std::size_t writable = SIZE_MAX;  // a write of any byte beyond these fails
    std::size_t delivered = 0;
    std::size_t stored = 0;
    bool writeFailed = false;
    int writesAfterTheFailure = 0;

    // The operations, which count in this record; it must outlive them.
    platform::TextFileOperations operations() {
        platform::TextFileOperations failing;
        failing.read = [this](platform::TextFile& file, char* buffer, std::size_t size) {
            if (delivered == readable) {
                return std::ptrdiff_t{-1};
            }
            const std::ptrdiff_t count =
                platform::readBytes(file, buffer, std::min(size, readable - delivered));
            delivered += static_cast<std::size_t>(std::max(count, std::ptrdiff_t{0}));
            return count;
        };
        // A failure at a point of the file: read again from the start, the file fails there
        // again.
        failing.rewind = [this](platform::TextFile& file) {
            delivered = 0;
            return platform::rewindToStart(file);
        };
        failing.write = [this](platform::TextFile& file, std::string_view bytes) {
            if (writeFailed) {
                ++writesAfterTheFailure;
                return false;
            }
            const std::string_view taken = bytes.substr(0, writable - stored);
            const bool written = platform::writeBytes(file, taken);
            stored += taken.size();
            writeFailed = taken.size() < bytes.size();
            return written && !writeFailed;
        };
        return failing;
    }
};

// The operations with a regular file passing for a pipe that holds holdLimit bytes: it
// cannot be read again (a rewind fails, as a pipe's does) and each read delivers at most
// readSize bytes, as a pipe delivers what its writer has written so far.
inline platform::TextFileOperations readLikeAPipe(platform::TextFileOperations operations,
                                                  std::size_t holdLimit, std::size_t readSize = 7) {
    operations.readsAgain = [](const platform::TextFile& /*file*/) { return false; };
    operations.rewind = [](platform::TextFile& /*file*/) { return false; };
    operations.read = [readSize, read = std::move(operations.read)](
                          platform::TextFile& file, char* buffer, std::size_t size) {
        return read(file, buffer, std::min(size, readSize));
    };
    operations.holdLimit = holdLimit;
    return operations;
}

}  // namespace ryk::test
