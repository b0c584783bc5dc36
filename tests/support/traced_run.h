// The program run under strace, which records its system calls and stops, fails or holds
// any one of them (its fault injection): the end-to-end tests of what a run leaves behind
// wherever it ends. POSIX only; .ci/run installs strace.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace ryk::test {

// strace as found through PATH, or an empty path when it is not installed.
std::filesystem::path findStrace();

// This process's environment without LeakSanitizer, which cannot work under ptrace.
std::vector<std::string> tracedEnvironment();

struct TracedRun {
    std::string calls;                   // the calls to trace, as strace's trace= lists them
    std::vector<std::string> arguments;  // the program's
    std::filesystem::path workingDirectory;
    std::vector<std::string> injections{};    // strace's inject= rules, one each
    std::filesystem::path log = "/dev/null";  // where strace records the calls
    bool mergeStreams = false;
};

ProcessResult runTraced(const TracedRun& run);

// The log's lines, one finished call each.
std::vector<std::string> loggedCalls(const std::filesystem::path& log);

// A call with its number among the calls of its name: the number that an injection's when=
// counts.
struct Call {
    std::string name;
    int number = 0;
    std::string line;
};

// The calls of a run from the first one whose line holds from: the program's start before
// it (the loader, the runtime) touches no file of the run. Left out are the calls that a
// sanitizer's runtime makes on a pipe of its own to probe memory: a failure injected there
// would stop the runtime, not test the program.
std::vector<Call> callsFrom(const std::vector<std::string>& lines, const std::string& from);

bool makes(const std::vector<Call>& calls, const std::string& name);

}  // namespace ryk::test
