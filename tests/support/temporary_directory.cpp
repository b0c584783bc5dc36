/*
 * Makes one directory per test under the system temporary directory, named from a steady-clock
 * reading and a process-wide counter, and removes it on destruction. It also restores a saved
 * current directory and reads and writes whole files in binary mode.
 */
#include "support/temporary_directory.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ryk::test {

namespace {

std::filesystem::path uniqueDirectoryName() {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // The atomic counter tells apart directories made in the same clock tick, even from several
    // threads.
    return "ryk-test-" + std::to_string(ticks) + "-" + std::to_string(counter++);
}

}  // namespace

TemporaryDirectory::TemporaryDirectory()
    : path_(std::filesystem::temp_directory_path() / uniqueDirectoryName()) {
    std::filesystem::create_directories(path_);
    // canonical resolves symbolic links and relative parts, so every path built from path_ is
    // already in its final form.
    path_ = std::filesystem::canonical(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws; anything that cannot be removed is
    // left behind.
    std::filesystem::remove_all(path_, ignored);
}

CurrentDirectoryGuard::CurrentDirectoryGuard() : saved_(std::filesystem::current_path()) {}

CurrentDirectoryGuard::~CurrentDirectoryGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    // Binary mode keeps the bytes exactly as given, with no line-end translation on Windows.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The check comes after the write, so both a failed open and a failed write throw.
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path.string());
    }
    // In blocks, not character by character: some tests read files of many megabytes.
    std::ostringstream contents;
    contents << file.rdbuf();
    return std::move(contents).str();
}

}  // namespace ryk::test
