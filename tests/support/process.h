// Runs a program to its end with its standard streams captured, for end-to-end tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ryk::test {

struct ProcessResult {
    std::string out;  // with mergeStreams: both streams, in the order they were written
    std::string err;
    int status = -1;
    // The most memory the program held at once (its peak resident set), where the system
    // tells it: on POSIX.
    std::optional<std::size_t> peakMemory{};
};

struct ProcessRequest {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDirectory;
    bool mergeStreams = false;
    std::string argumentZero{};  // what the program sees as its name; the program path when empty
    std::optional<std::vector<std::string>>
        environment{};  // "NAME=value" entries; inherited when none
    // When set, a program still running after this long is killed (SIGKILL on POSIX,
    // TerminateProcess on Windows); its status is then 128 + 9.
    std::optional<std::chrono::microseconds> stopAfter{};
    // When set, the program cannot take more address space than this many bytes, so that
    // an allocation beyond it fails (POSIX only: its RLIMIT_AS).
    std::optional<std::size_t> addressSpaceLimit{};
    // When set, standard output is an interactive terminal that passes every byte as it
    // comes, and out is what it received (POSIX only: a pseudo-terminal).
    bool outputToTerminal = false;
    // When set with outputToTerminal, standard input is the terminal too, and these bytes
    // are typed at it (POSIX only).
    std::optional<std::string> typed{};
    // Standard streams (0 input, 1 output, 2 error) the program is started without, as by
    // the shell's "<&-" and ">&-": on Windows it is given no handle for them.
    std::vector<int> closedStreams{};
    // When set, standard output, or standard error, is this file, opened for appending and
    // created when missing, as by the shell's ">>"; out, or err, then stays empty.
    std::optional<std::filesystem::path> outputFile{};
    std::optional<std::filesystem::path> errorFile{};
    // When set, standard input is a pipe that gives these bytes and then ends, as "printf ... |"
    // gives them; else it is the null device.
    std::optional<std::string> input{};
};

inline constexpr int killedStatus = 128 + 9;

ProcessResult runProcess(const ProcessRequest& request);

}  // namespace ryk::test
