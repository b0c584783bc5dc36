// POSIX implementation of the platform services.
#include "platform/system_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ryk::platform {

struct TextFile {
    int descriptor = -1;
    bool failed = false;
    Placement placement{};
};

namespace {

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Some file systems refuse RENAME_NOREPLACE. A hard link fails when the new name
// exists, so linking and then unlinking the old name gives the same guarantee for files.
bool renameByLinking(const std::string& from, const std::string& to) {
    if (isDirectory(from)) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}

TextFileHandle openDescriptor(const std::string& path, int flags) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode argument is variadic
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        return nullptr;
    }
    return TextFileHandle(new TextFile{descriptor});
}

}  // namespace

char pathSeparator() { return '/'; }

std::string defaultTargetDirectory() { return "/tmp"; }

bool standardOutputIsInteractive() { return ::isatty(STDOUT_FILENO) == 1; }

std::string absolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return (current / path).lexically_normal().string();
}

bool renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        return renameByLinking(from, to);
    }
    return false;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool changeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0; }

// xdg-open, found through PATH, gets the name as its one argument, prefixed with "./" so
// that it is always a file of the current directory and never an option or an address.
// Its console output is not ours to show.
void openDocument(const std::string& documentName) {
    std::string document = "./" + documentName;
    std::string opener = "xdg-open";
    std::array<char*, 3> arguments{opener.data(), document.data(), nullptr};
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return;
    }
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                         stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
    }
    pid_t child = 0;
    if (posix_spawnp(&child, opener.c_str(), &actions, nullptr, arguments.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

std::string_view systemLineEnd() { return "\n"; }

void TextFileCloser::operator()(TextFile* file) const noexcept {
    if (file->descriptor >= 0) {
        ::close(file->descriptor);
    }
    delete file;
}

TextFileHandle openForReading(const std::string& path, InputKind kind) {
    // Without O_NONBLOCK, opening a named pipe waits until something writes to it.
    const bool regularOnly = kind == InputKind::regularFile;
    TextFileHandle file =
        openDescriptor(path, O_RDONLY | (regularOnly ? O_NONBLOCK | O_NOCTTY : 0));
    struct stat status {};
    if (!file || ::fstat(file->descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
        (regularOnly && !S_ISREG(status.st_mode))) {
        return nullptr;
    }
    if (regularOnly) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl's argument is variadic
        const int flags = ::fcntl(file->descriptor, F_GETFL);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg)
        if (flags < 0 || ::fcntl(file->descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            return nullptr;
        }
    }
    return file;
}

bool namesOpenFile(const std::string& path, const TextFile& file) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(file.descriptor, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

TextFileHandle openForWriting(const std::string& path) {
    return openDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
}

Placement& placementOf(TextFile& file) { return file.placement; }

TextFileHandle createNewFile(const std::string& path) {
    return openDescriptor(path, O_WRONLY | O_CREAT | O_EXCL);
}

long currentProcessId() { return ::getpid(); }

std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(file.descriptor, buffer, size);
        if (count >= 0 || errno != EINTR) {
            return count;
        }
    }
}

bool writeBytes(TextFile& file, std::string_view bytes) {
    while (!file.failed && !bytes.empty()) {
        const ssize_t count = ::write(file.descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            file.failed = true;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    return !file.failed;
}

bool closeStoringEverything(TextFile& file) {
    const bool closed = ::close(file.descriptor) == 0;
    file.descriptor = -1;
    return closed && !file.failed;
}

}  // namespace ryk::platform
