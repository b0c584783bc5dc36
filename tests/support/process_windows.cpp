/*
 * Starts the program with CreateProcessA, handing it inheritable handles for its standard streams:
 * capture files in a temporary directory, the request's own files, an input pipe or the NUL
 * device. Once the program has started, the parent closes its own copies of those handles and
 * writes any input. It then waits, with a time limit when stopAfter is set, and reads the captures
 * after the program has ended.
 */
#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "support/process.h"
#include "support/temporary_directory.h"

namespace ryk::test {

namespace {

// Quotes one word the way the C runtime splits a command line back into arguments.
std::string quoted(const std::string& word) {
    // A word with no space, tab or quote is passed as it is; an empty word falls through and
    // becomes a pair of quotes.
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) {
        return word;
    }
    std::string result = "\"";
    // Backslashes are only counted until the next character is known, because their meaning
    // depends on it.
    std::size_t backslashes = 0;
    for (const char character : word) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        // Before a quote, each backslash is doubled and one more escapes the quote, so one
        // backslash and a quote become three backslashes and the quote; before any other character
        // they stay as they were.
        result.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        result += character;
    }
    // Trailing backslashes are doubled so that they do not escape the closing quote.
    result.append(2 * backslashes, '\\');
    result += '"';
    return result;
}

HANDLE inheritableFile(const std::string& path, DWORD access, DWORD disposition) {
    // Setting bInheritHandle to TRUE makes the handle inheritable, which the program needs because
    // CreateProcessA is called with inheritance on.
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &attributes,
                              disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path);
    }
    return file;
}

// The file a standard stream of the program goes to: the request's own, opened for
// appending, or the capture.
HANDLE streamFile(const std::optional<std::filesystem::path>& file, const std::string& capture) {
    // FILE_APPEND_DATA without general write access makes every write go to the end of the file;
    // CREATE_ALWAYS truncates the capture file.
    return file ? inheritableFile(file->string(), FILE_APPEND_DATA, OPEN_ALWAYS)
                : inheritableFile(capture, GENERIC_WRITE, CREATE_ALWAYS);
}

// A pipe whose reading end the program inherits and whose writing end stays here.
HANDLE inputPipe(HANDLE& writer) {
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE reader = nullptr;
    // Inheritance is turned off on the writing end; if the program inherited it, its input would
    // never reach end of file.
    if (CreatePipe(&reader, &writer, &attributes, 0) == 0 ||
        SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0) == 0) {
        throw std::runtime_error("no pipe");
    }
    return reader;
}

// A program that stops reading ends the writing: what it left unread is lost to it.
void writeWhole(HANDLE pipe, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // Each write is capped at 1 MiB, 1048576 bytes, so the size fits a DWORD whatever the
        // input length.
        const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20U));
        // A failed or empty write, as after the program has closed its end, stops the feeding.
        if (WriteFile(pipe, bytes.data(), size, &written, nullptr) == 0 || written == 0) {
            return;
        }
        bytes.remove_prefix(written);
    }
}

}  // namespace

ProcessResult runProcess(const ProcessRequest& request) {
    const TemporaryDirectory capture;
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    HANDLE out = streamFile(request.outputFile, outPath);
    // With mergeStreams, output and error share one handle, so their writes keep their order.
    HANDLE err = request.mergeStreams ? out : streamFile(request.errorFile, errPath);
    HANDLE writer = nullptr;
    HANDLE in =
        request.input ? inputPipe(writer) : inheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);

    std::string commandLine =
        quoted(request.argumentZero.empty() ? request.program.string() : request.argumentZero);
    for (const std::string& argument : request.arguments) {
        commandLine += ' ';
        commandLine += quoted(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    // INVALID_HANDLE_VALUE starts the program without that stream. Any number other than 0 or 1
    // selects standard error.
    for (const int stream : request.closedStreams) {
        (stream == 0   ? startup.hStdInput
         : stream == 1 ? startup.hStdOutput
                       : startup.hStdError) = INVALID_HANDLE_VALUE;
    }
    std::string environmentBlock;
    if (request.environment) {
        for (const std::string& entry : *request.environment) {
            environmentBlock += entry;
            environmentBlock += '\0';
        }
        // The block is a run of NUL-terminated entries ended by one more NUL; std::string's own
        // terminator is not part of its content, so the NUL is added.
        environmentBlock += '\0';
    }
    PROCESS_INFORMATION process{};
    const std::string program = request.program.string();
    const std::string directory = request.workingDirectory.string();
    // commandLine is passed as a writable buffer because CreateProcessA may change it; TRUE lets
    // the program inherit the stream handles.
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        0, request.environment ? environmentBlock.data() : nullptr,
                                        directory.c_str(), &startup, &process);
    // After the start, the parent's copies are closed, so the reading end of the pipe and the
    // files are held by the program alone.
    CloseHandle(in);
    if (writer != nullptr) {
        if (started != 0) {
            // The reading end here is already closed, so if the program exits, the write fails
            // instead of blocking.
            writeWhole(writer, *request.input);
        }
        CloseHandle(writer);
    }
    CloseHandle(out);
    if (err != out) {
        CloseHandle(err);
    }
    if (started == 0) {
        throw std::runtime_error("cannot start " + program);
    }
    // The limit is converted to milliseconds, dropping any shorter remainder.
    const DWORD waitLimit =
        request.stopAfter
            ? static_cast<DWORD>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(*request.stopAfter).count())
            : INFINITE;
    if (WaitForSingleObject(process.hProcess, waitLimit) == WAIT_TIMEOUT) {
        // TerminateProcess sets killedStatus as the exit code, matching the 128 + 9 of the POSIX
        // side; the second wait makes sure the process has ended before its code is read.
        TerminateProcess(process.hProcess, killedStatus);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ProcessResult result;
    result.out = request.outputFile ? std::string{} : readFile(outPath);
    result.err = request.mergeStreams || request.errorFile ? std::string{} : readFile(errPath);
    result.status = static_cast<int>(exitCode);
    return result;
}

}  // namespace ryk::test
