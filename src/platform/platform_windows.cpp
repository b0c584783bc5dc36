// Windows implementation of the platform services, on the C runtime's byte-string
// functions: file names are byte strings in the system code page and are never converted.
#include "platform/system_file.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace ryk::platform {

struct TextFile {
    std::FILE* stream = nullptr;
    bool failed = false;
    Placement placement{};
};

namespace {

constexpr std::size_t streamBufferSize = 1 << 16;

TextFileHandle adoptStream(std::FILE* stream) {
    if (stream == nullptr) {
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IOFBF, streamBufferSize);
    return TextFileHandle(new TextFile{stream});
}

TextFileHandle openStream(const std::string& path, const char* mode) {
    return adoptStream(std::fopen(path.c_str(), mode));
}

// A stream on a file that did not exist before.
std::FILE* createNewStream(const std::string& path) {
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) {
        _close(descriptor);
    }
    return stream;
}

}  // namespace

char pathSeparator() { return '\\'; }

std::string defaultTargetDirectory() { return "C:\\Tmp"; }

bool standardOutputIsInteractive() { return _isatty(_fileno(stdout)) != 0; }

std::string absolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    char* full = _fullpath(nullptr, path.c_str(), 0);
    if (full == nullptr) {
        return path;
    }
    std::string result(full);
    std::free(full);  // NOLINT(cppcoreguidelines-no-malloc): the runtime allocated it
    return result;
}

// The runtime's rename moves without MOVEFILE_REPLACE_EXISTING, so it fails whenever a
// file or directory of the new name exists: exactly the never-replacing rename we need.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}

// The runtime's remove deletes files only; a directory makes it fail.
bool removeFile(const std::string& path) { return std::remove(path.c_str()) == 0; }

bool changeDirectory(const std::string& path) { return _chdir(path.c_str()) == 0; }

// The shell opens the document as Explorer would; the name is a byte string in the system
// code page and is never seen by a command processor.
void openDocument(const std::string& documentName) {
    ShellExecuteA(nullptr, "open", documentName.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string_view systemLineEnd() { return "\r\n"; }

void TextFileCloser::operator()(TextFile* file) const noexcept {
    if (file->stream != nullptr) {
        std::fclose(file->stream);
    }
    delete file;
}

// The runtime refuses to open a directory as a file. Opening a device (CON, NUL) never
// waits, only reading from it may.
TextFileHandle openForReading(const std::string& path, InputKind kind) {
    TextFileHandle file = openStream(path, "rb");
    struct _stat64 status {};
    if (file && kind == InputKind::regularFile &&
        (_fstat64(_fileno(file->stream), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)) {
        return nullptr;
    }
    return file;
}

// A file's identity on Windows: its volume's serial number and its index on the volume.
bool namesOpenFile(const std::string& path, const TextFile& file) {
    BY_HANDLE_FILE_INFORMATION open{};
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the runtime hands the handle out as a number
    const auto openHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.stream)));
    if (GetFileInformationByHandle(openHandle, &open) == 0) {
        return false;
    }
    // No access is asked for, only the file's information; backup semantics admit folders.
    const HANDLE named =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION namedInformation{};
    const bool known = GetFileInformationByHandle(named, &namedInformation) != 0;
    CloseHandle(named);
    return known && namedInformation.dwVolumeSerialNumber == open.dwVolumeSerialNumber &&
           namedInformation.nFileIndexHigh == open.nFileIndexHigh &&
           namedInformation.nFileIndexLow == open.nFileIndexLow;
}

TextFileHandle openForWriting(const std::string& path) { return openStream(path, "wb"); }

Placement& placementOf(TextFile& file) { return file.placement; }

TextFileHandle createNewFile(const std::string& path) { return adoptStream(createNewStream(path)); }

long currentProcessId() { return _getpid(); }

std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size) {
    const std::size_t count = std::fread(buffer, 1, size, file.stream);
    if (count == 0 && std::ferror(file.stream) != 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

bool writeBytes(TextFile& file, std::string_view bytes) {
    if (!file.failed && std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
        file.failed = true;
    }
    return !file.failed;
}

bool closeStoringEverything(TextFile& file) {
    const bool flushed = std::fflush(file.stream) == 0;
    const bool closed = std::fclose(file.stream) == 0;
    file.stream = nullptr;
    return flushed && closed && !file.failed;
}

}  // namespace ryk::platform
