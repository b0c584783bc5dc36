/*
 * Starts the program with fork and exec, its standard output and error going to capture files in a
 * fresh temporary directory, to a pseudo-terminal or to the request's own files, and its input
 * coming from a pipe, the terminal or the null device. The parent first feeds the pipe or the
 * terminal, then drains the terminal, then sleeps and kills when stopAfter is set. It then waits
 * for the child and reads the capture files once the child has ended, before the directory is
 * removed at the end of the call.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <thread>

#include "support/process.h"
#include "support/temporary_directory.h"

namespace ryk::test {

namespace {

int createForWriting(const std::string& path) {
    // O_TRUNC clears earlier content, so the capture holds only this run's bytes; mode 0600 gives
    // read and write to the owner alone.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

int openForAppending(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
}

// The file a standard stream of the program goes to: the request's own, or the capture.
int streamFile(const std::optional<std::filesystem::path>& file, const std::string& capture) {
    // A capture path is created afresh each run, while a file the request names keeps its content
    // and is appended to.
    return file ? openForAppending(*file) : createForWriting(capture);
}

// The controlling side of a pseudo-terminal, and the name of the side the program writes to.
struct Terminal {
    int controller = -1;
    std::string side;
};

Terminal openTerminal() {
    // O_NOCTTY keeps the test process from taking the terminal as its own controlling terminal;
    // the child takes it later, after setsid.
    const int controller = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || ::grantpt(controller) != 0 || ::unlockpt(controller) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // ptsname returns a static buffer, so its text is copied into the string here, before another
    // call could overwrite it.
    return {controller, ::ptsname(controller)};
}

// Opens the program's side of the terminal, as its controlling terminal, without the output
// processing that would turn a line feed into CR LF.
int openTerminalSide(const Terminal& terminal) {
    ::close(terminal.controller);
    ::setsid();
    // This runs in the child. Closing the controller there leaves the parent with the only copy,
    // and setsid starts a new session with no controlling terminal, so opening the side makes it
    // the controlling one.
    const int side = ::open(terminal.side.c_str(), O_RDWR);
    termios settings{};
    if (side < 0 || ::tcgetattr(side, &settings) != 0) {
        return -1;
    }
    // Clearing OPOST passes every byte through unchanged, so a line feed reaches the parent as one
    // byte.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    return ::tcsetattr(side, TCSANOW, &settings) == 0 ? side : -1;
}

// Everything the program writes to the terminal, up to its end: then reading fails (EIO).
std::string readUntilClosed(const Terminal& terminal) {
    std::string received;
    std::array<char, 4096> buffer{};
    for (;;) {
        // The loop retries an interrupted read and stops on end of file or any other failure,
        // which is how the closed program side shows here.
        const ssize_t count = ::read(terminal.controller, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        received.append(buffer.data(), static_cast<std::size_t>(count));
    }
    ::close(terminal.controller);
    return received;
}

// Runs only in the child after fork. Each failure ends it with status 127 through _exit, which
// skips atexit handlers and does not flush the stream buffers copied by fork.
[[noreturn]] void becomeProgram(const ProcessRequest& request, int in, int out, int err) {
    // All three descriptors are checked before any dup2, so a failed open of a capture file or of
    // the terminal side ends the child instead of running the program with a stream missing.
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(request.workingDirectory.c_str()) != 0) {
        ::_exit(127);
    }
    // Closing after the dup2 calls leaves those numbers unopened when the program starts.
    for (const int stream : request.closedStreams) {
        ::close(stream);
    }
    if (request.addressSpaceLimit) {
        // Setting both the soft and the hard limit keeps the program from raising the limit again.
        const rlimit limit{*request.addressSpaceLimit, *request.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            ::_exit(127);
        }
    }
    std::vector<std::string> words;
    // words owns the strings whose buffers argv points into, so it has to live until the exec
    // call.
    words.push_back(request.argumentZero.empty() ? request.program.string() : request.argumentZero);
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (request.environment) {
        // The entries are copied because execve takes non-const character pointers.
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

// A program that stops reading ends the writing, without a SIGPIPE for the tests: what it
// left unread is lost to it.
void writeWhole(int pipe, std::string_view bytes) {
    // SIGPIPE is ignored only while writing, so a program that exits early makes write fail with
    // EPIPE instead of killing the test process; the previous handling is put back afterwards.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    while (!bytes.empty()) {
        const ssize_t count = ::write(pipe, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A failed or empty write, such as EPIPE, stops the feeding, and the rest stays unwritten.
        if (count <= 0) {
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    std::signal(SIGPIPE, previous);
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
    // The capture directory is made before fork, so that parent and child build the same paths.
    const TemporaryDirectory capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    const std::optional<Terminal> terminal =
        request.outputToTerminal ? std::optional(openTerminal()) : std::nullopt;
    std::array<int, 2> pipeEnds{-1, -1};
    if (request.input && ::pipe(pipeEnds.data()) != 0) {
        throw std::runtime_error("no pipe");
    }
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // The child closes its copy of the writing end, so the program sees end of file once the
        // parent closes its own.
        if (request.input) {
            ::close(pipeEnds[1]);
        }
        const int out =
            terminal ? openTerminalSide(*terminal) : streamFile(request.outputFile, outPath);
        // Input is the pipe when input is set, else the terminal side when typed is set, else the
        // null device.
        const int in = request.input   ? pipeEnds[0]
                       : request.typed ? out
                                       : ::open("/dev/null", O_RDONLY);
        // With mergeStreams, descriptor 2 duplicates descriptor 1, so both share one file offset
        // and their bytes stay in the order written.
        becomeProgram(request, in, out,
                      request.mergeStreams ? out : streamFile(request.errorFile, errPath));
    }
    // The parent closes its reading end and writes every byte before waiting; closing the writing
    // end afterwards is what gives the program end of file.
    if (request.input) {
        ::close(pipeEnds[0]);
        writeWhole(pipeEnds[1], *request.input);
        ::close(pipeEnds[1]);
    }
    ProcessResult result;
    if (terminal && request.typed) {
        // Typed bytes go in before any reading, so they wait in the terminal like keystrokes.
        writeWhole(terminal->controller, *request.typed);
    }
    if (terminal) {
        // This returns once the program's side of the terminal is closed.
        result.out = readUntilClosed(*terminal);
    }
    if (request.stopAfter) {
        // The sleep starts only after input and terminal output are handled. The kill is sent even
        // if the program has ended, which is harmless because the unreaped child keeps its pid.
        std::this_thread::sleep_for(*request.stopAfter);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reaps the child and fills in its resource usage in one call; the call is repeated
    // while it fails, as when a signal interrupts it.
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    constexpr std::size_t kibibyte = 1024;  // the unit of ru_maxrss on Linux
    result.peakMemory = static_cast<std::size_t>(usage.ru_maxrss) * kibibyte;
    // The capture file exists only when neither the terminal nor outputFile took standard output.
    if (!terminal && !request.outputFile) {
        result.out = readFile(outPath);
    }
    result.err = request.mergeStreams || request.errorFile ? std::string{} : readFile(errPath);
    // A death by signal maps to 128 plus the signal number, as shells report it: SIGKILL gives
    // 137, which is killedStatus.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace ryk::test
