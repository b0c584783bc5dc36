/*
 * Runs the program under test through strace, built from a TracedRun, with leak detection turned
 * off, and reads back the log that strace writes. The usual order is runTraced, then loggedCalls
 * on run.log, then callsFrom with a marker, then makes. callsFrom numbers the calls of each name
 * across the whole log, so a number matches the count that an injection's when= uses, even though
 * the calls before the marker are dropped.
 */
#include "support/traced_run.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#include "support/program_run.h"

namespace ryk::test {

std::filesystem::path findStrace() {
    const char* path = std::getenv("PATH");
    // An unset PATH reads as empty, so nothing is found and an empty path comes back.
    std::istringstream directories(path != nullptr ? path : "");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(directory) / "strace";
        // An empty entry, as in "a::b", is skipped rather than taken as the current directory.
        if (!directory.empty() && std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

std::vector<std::string> tracedEnvironment() {
    std::vector<std::string> environment;
    const std::string setting = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // Any ASAN_OPTIONS is dropped whole, with all its other settings, so that only
        // detect_leaks=0 stays.
        if (!std::string_view(*entry).starts_with(setting)) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(setting + "detect_leaks=0");
    return environment;
}

ProcessResult runTraced(const TracedRun& run) {
    // -y names each descriptor's file, which tells the sanitizers' pipes from the program's.
    std::vector<std::string> words = {"-y", "-o", run.log.string(), "-e", "trace=" + run.calls};
    for (const std::string& injection : run.injections) {
        words.insert(words.end(), {"-e", "inject=" + injection});
    }
    words.push_back(programUnderTest().string());
    words.insert(words.end(), run.arguments.begin(), run.arguments.end());
    return runProcess(
        {findStrace(), words, run.workingDirectory, run.mergeStreams, "", tracedEnvironment()});
}

std::vector<std::string> loggedCalls(const std::filesystem::path& log) {
    std::vector<std::string> calls;
    std::ifstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Testing for '(' first keeps line[0] from reading an empty line; lines starting with
        // "+++" (exits) or "---" (signals) are dropped.
        if (line.find('(') != std::string::npos && line[0] != '+' && line[0] != '-') {
            calls.push_back(line);
        }
    }
    return calls;
}

namespace {

// A call on a pipe that the program did not get as a standard stream.
bool onAPipeOfItsOwn(std::string_view line) {
    const std::size_t open = line.find('(');
    // For "read(5<pipe:[42]>, ...)" the descriptor is "5", so the call is left out;
    // "write(1<pipe:[42]>...)" keeps it, and a pipe in a later argument leaves a non-digit
    // descriptor, so that call is kept as well.
    const std::size_t descriptorEnd = line.find("<pipe:[", open);
    if (descriptorEnd == std::string_view::npos) {
        return false;
    }
    const std::string_view descriptor = line.substr(open + 1, descriptorEnd - open - 1);
    return descriptor.find_first_not_of("0123456789") == std::string_view::npos &&
           descriptor != "0" && descriptor != "1" && descriptor != "2";
}

}  // namespace

std::vector<Call> callsFrom(const std::vector<std::string>& lines, const std::string& from) {
    std::vector<Call> calls;
    std::map<std::string, int> numbers;
    bool started = false;
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('('));
        // The call is counted before the start test, so the calls before the marker still count.
        const int number = ++numbers[name];
        // Once set, started stays true for the rest of the log.
        started = started || line.find(from) != std::string::npos;
        if (started && !onAPipeOfItsOwn(line)) {
            calls.push_back({name, number, line});
        }
    }
    return calls;
}

bool makes(const std::vector<Call>& calls, const std::string& name) {
    for (const Call& call : calls) {
        if (call.name == name) {
            return true;
        }
    }
    return false;
}

}  // namespace ryk::test
