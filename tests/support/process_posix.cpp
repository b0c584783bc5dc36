#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <thread>

#include "support/process.h"
#include "support/temporary_directory.h"

namespace ryk::test {

namespace {

[[noreturn]] void becomeProgram(const ProcessRequest& request, const std::string& outPath,
                                const std::string& errPath) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err =
        request.mergeStreams ? out : ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(request.workingDirectory.c_str()) != 0) {
        ::_exit(127);
    }
    if (request.addressSpaceLimit) {
        const rlimit limit{*request.addressSpaceLimit, *request.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(127);
        }
    }
    std::vector<std::string> words;
    words.push_back(request.argumentZero.empty() ? request.program.string() : request.argumentZero);
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (request.environment) {
        std::vector<std::string> entries = *request.environment;
        std::vector<char*> environment;
        for (std::string& entry : entries) {
            environment.push_back(entry.data());
        }
        environment.push_back(nullptr);
        ::execve(request.program.c_str(), argv.data(), environment.data());
    } else {
        ::execv(request.program.c_str(), argv.data());
    }
    ::_exit(127);
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
    const TemporaryDirectory capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        becomeProgram(request, outPath, errPath);
    }
    if (request.stopAfter) {
        std::this_thread::sleep_for(*request.stopAfter);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    ProcessResult result;
    constexpr std::size_t kibibyte = 1024;  // the unit of ru_maxrss on Linux
    result.peakMemory = static_cast<std::size_t>(usage.ru_maxrss) * kibibyte;
    result.out = readFile(outPath);
    result.err = request.mergeStreams ? std::string{} : readFile(errPath);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace ryk::test
