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
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ryk::platform {

struct TextFile {
    std::FILE* stream = nullptr;
    bool failed = false;
};

struct Folder {
    std::string path;
    HANDLE lock = nullptr;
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

std::string entryPath(const Folder& folder, const std::string& name) {
    const char last = folder.path.back();
    return last == '\\' || last == '/' ? folder.path + name : folder.path + '\\' + name;
}

DWORD attributesOf(const Folder& folder, const std::string& name) {
    return GetFileAttributesA(entryPath(folder, name).c_str());
}

bool hasAttribute(DWORD attributes, DWORD attribute) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute) != 0;
}

HANDLE handleOf(const TextFile& file) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the runtime hands the handle out as a number
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.stream)));
}

FileStamp stampFrom(const BY_HANDLE_FILE_INFORMATION& information) {
    constexpr int highShift = 32;
    const auto joined = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << highShift) | low;
    };
    return {true, information.dwVolumeSerialNumber,
            joined(information.nFileIndexHigh, information.nFileIndexLow),
            joined(information.nFileSizeHigh, information.nFileSizeLow),
            static_cast<std::int64_t>(joined(information.ftLastWriteTime.dwHighDateTime,
                                             information.ftLastWriteTime.dwLowDateTime))};
}

FileStamp stampOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(handle, &information) == 0) {
        return {};
    }
    return stampFrom(information);
}

// No access is asked for, only the file's information; backup semantics admit folders.
FileStamp stampOfPath(const std::string& path) {
    const HANDLE named =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return {};
    }
    const FileStamp stamp = stampOfHandle(named);
    CloseHandle(named);
    return stamp;
}

// The access list only: an owner can be given only with privileges a user does not have.
void giveSecurityOf(const std::string& original, const std::string& copy) {
    constexpr SECURITY_INFORMATION accessList = DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityA(original.c_str(), accessList, nullptr, 0, &size);
    if (size == 0) {
        return;
    }
    std::vector<char> descriptor(size);
    if (GetFileSecurityA(original.c_str(), accessList, descriptor.data(), size, &size) != 0) {
        SetFileSecurityA(copy.c_str(), accessList, descriptor.data());
    }
}

// The path of an open file, by which the security calls find it.
std::string pathOf(const TextFile& file) {
    std::string path(MAX_PATH, '\0');
    const DWORD length =
        GetFinalPathNameByHandleA(handleOf(file), path.data(), static_cast<DWORD>(path.size()), 0);
    path.resize(length < path.size() ? length : 0);
    return path;
}

}  // namespace

char pathSeparator() { return '\\'; }

std::string defaultTargetDirectory() { return "C:\\Tmp"; }

bool standardOutputIsInteractive() { return _isatty(_fileno(stdout)) != 0; }

bool standardOutputShowsUtf8() { return false; }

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

void FolderCloser::operator()(Folder* folder) const noexcept {
    if (folder->lock != nullptr) {
        ReleaseMutex(folder->lock);
        CloseHandle(folder->lock);
    }
    delete folder;
}

FolderHandle openFolder(const std::string& path) {
    if (path.empty() || !hasAttribute(GetFileAttributesA(path.c_str()), FILE_ATTRIBUTE_DIRECTORY)) {
        return nullptr;
    }
    return FolderHandle(new Folder{path});
}

const std::string& folderPath(const Folder& folder) { return folder.path; }

DIR* openDirectoryStream(const Folder& folder) { return opendir(folder.path.c_str()); }

// The mutex is named by the folder's identity, so that every path to the folder finds it, and
// lives in the global namespace, so that runs of other sessions find it too. A mutex whose
// owner ended without releasing it is taken over: the run that held it is gone.
bool lockFolder(Folder& folder) {
    const FileStamp identity = stampOfPath(folder.path);
    if (!identity.known) {
        return true;
    }
    const std::string name = "Global\\Ryk-Verzeichnis-" + std::to_string(identity.device) + "-" +
                             std::to_string(identity.number);
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        return GetLastError() != ERROR_ACCESS_DENIED;
    }
    const DWORD waited = WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return false;
    }
    folder.lock = mutex;
    return true;
}

bool isBareEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

bool enterFolder(const Folder& folder) { return _chdir(folder.path.c_str()) == 0; }

bool entryExists(const Folder& folder, const std::string& name) {
    return attributesOf(folder, name) != INVALID_FILE_ATTRIBUTES ||
           GetLastError() != ERROR_FILE_NOT_FOUND;
}

// Windows itself refuses to delete a read-only file; the check says so for every runtime.
bool removeEntry(const Folder& folder, const std::string& name) {
    return !hasAttribute(attributesOf(folder, name), FILE_ATTRIBUTE_READONLY) &&
           discardEntry(folder, name);
}

// The runtime's remove deletes files only; a directory makes it fail. A file of the
// program's own may have been given a read-only text's attributes.
bool discardEntry(const Folder& folder, const std::string& name) {
    const std::string path = entryPath(folder, name);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (hasAttribute(attributes, FILE_ATTRIBUTE_READONLY) &&
        !hasAttribute(attributes, FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesA(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    }
    return std::remove(path.c_str()) == 0;
}

// The runtime's rename moves without MOVEFILE_REPLACE_EXISTING, so it fails whenever a
// file or directory of the new name exists: exactly the never-replacing rename we need.
bool renameEntry(const Folder& folder, const std::string& from, const std::string& to) {
    return std::rename(entryPath(folder, from).c_str(), entryPath(folder, to).c_str()) == 0;
}

bool replaceEntry(const Folder& folder, const std::string& from, const std::string& to) {
    return !hasAttribute(attributesOf(folder, to), FILE_ATTRIBUTE_DIRECTORY) &&
           MoveFileExA(entryPath(folder, from).c_str(), entryPath(folder, to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool sameFile(const FileStamp& one, const FileStamp& other) {
    return one.known && other.known && one.device == other.device && one.number == other.number;
}

FileStamp stampOfEntry(const Folder& folder, const std::string& name) {
    return stampOfPath(entryPath(folder, name));
}

// Windows cannot exchange two names: the check comes right before the replacement. A text
// that is gone has not changed: the rewritten text takes its name as before.
Placement replaceIfUnchanged(const Folder& folder, const std::string& from,
                             const FileStamp& written, const std::string& to,
                             const FileStamp& read) {
    const FileStamp current = stampOfEntry(folder, to);
    if (current.known && current != read) {
        return Placement::changed;
    }
    return sameFile(stampOfEntry(folder, from), written) && replaceEntry(folder, from, to)
               ? Placement::placed
               : Placement::failed;
}

// A read-only file keeps its attribute under every name, and Windows refuses to replace a
// read-only name: such a file is backed up by renaming it, as a folder is.
bool linkEntry(const Folder& folder, const std::string& existing, const std::string& newName) {
    const DWORD attributes = attributesOf(folder, existing);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !hasAttribute(attributes, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY) &&
           CreateHardLinkA(entryPath(folder, newName).c_str(), entryPath(folder, existing).c_str(),
                           nullptr) != 0;
}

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
TextFileHandle openForReading(const std::string& path) { return openStream(path, "rb"); }

// A device is refused before anything is read from it.
TextFileHandle openEntryForReading(const Folder& folder, const std::string& name) {
    TextFileHandle file = openForReading(entryPath(folder, name));
    if (file && !isRegularFile(*file)) {
        return nullptr;
    }
    return file;
}

// A file's identity on Windows: its volume's serial number and its index on the volume.
bool namesOpenFile(const std::string& path, const TextFile& file) {
    return sameFile(stampOfPath(path), stampOf(file));
}

TextFileHandle openForWriting(const std::string& path) { return openStream(path, "wb"); }

TextFileHandle createEntry(const Folder& folder, const std::string& name) {
    return adoptStream(createNewStream(entryPath(folder, name)));
}

std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size) {
    const std::size_t count = std::fread(buffer, 1, size, file.stream);
    if (count == 0 && std::ferror(file.stream) != 0) {
        return -1;
    }
    return static_cast<std::ptrdiff_t>(count);
}

FileStamp stampOf(const TextFile& file) { return stampOfHandle(handleOf(file)); }

// Set by path: the copy's handle was opened for writing only. A read-only copy still takes
// what is written through that handle.
void giveAccessOf(const TextFile& original, TextFile& copy) {
    const std::string originalPath = pathOf(original);
    const std::string copyPath = pathOf(copy);
    if (originalPath.empty() || copyPath.empty()) {
        return;
    }
    giveSecurityOf(originalPath, copyPath);
    constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = GetFileAttributesA(originalPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesA(copyPath.c_str(), attributes & kept);
    }
}

bool isRegularFile(const TextFile& file) {
    struct _stat64 status {};
    return _fstat64(_fileno(file.stream), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool rewindToStart(TextFile& file) { return std::fseek(file.stream, 0, SEEK_SET) == 0; }

bool writeBytes(TextFile& file, std::string_view bytes) {
    if (!file.failed && std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
        file.failed = true;
    }
    return !file.failed;
}

bool closeAfterWriting(TextFileHandle& file) {
    const bool flushed = std::fflush(file->stream) == 0;
    const bool closed = std::fclose(file->stream) == 0;
    file->stream = nullptr;
    const bool stored = flushed && closed && !file->failed;
    file.reset();
    return stored;
}

}  // namespace ryk::platform
