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

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "console/console_characters.h"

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

struct CodeCause {
    DWORD code;
    FailureCause cause;
};

// The first code of a cause stands for it where the program finds the failure itself.
constexpr std::array<CodeCause, 16> causesOfCodes{{
    {ERROR_FILE_NOT_FOUND, FailureCause::notFound},
    {ERROR_PATH_NOT_FOUND, FailureCause::pathNotFound},
    {ERROR_INVALID_DRIVE, FailureCause::pathNotFound},
    {ERROR_BAD_NETPATH, FailureCause::pathNotFound},
    {ERROR_ACCESS_DENIED, FailureCause::accessDenied},
    {ERROR_WRITE_PROTECT, FailureCause::accessDenied},
    {ERROR_DISK_FULL, FailureCause::noSpace},
    {ERROR_HANDLE_DISK_FULL, FailureCause::noSpace},
    {ERROR_SHARING_VIOLATION, FailureCause::heldOpen},
    {ERROR_LOCK_VIOLATION, FailureCause::heldOpen},
    {ERROR_USER_MAPPED_FILE, FailureCause::heldOpen},
    {ERROR_ALREADY_EXISTS, FailureCause::nameTaken},  // a rename's, before a creation's
    {ERROR_FILE_EXISTS, FailureCause::nameTaken},
    {ERROR_NOT_ENOUGH_MEMORY, FailureCause::outOfMemory},
    {ERROR_OUTOFMEMORY, FailureCause::outOfMemory},
    {ERROR_DIRECTORY, FailureCause::other},  // a file where the path needs a folder
}};

// File names and the program's own texts are bytes in the system's code page.
std::string inSystemCodePage(std::wstring_view text) {
    const auto size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
    return bytes;
}

// In the user's language, without the line end the system gives it.
std::string systemTextOf(DWORD code) {
    std::array<wchar_t, 512> text{};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text.data(), static_cast<DWORD>(text.size()), nullptr);
    std::wstring_view words(text.data(), length);
    while (!words.empty() &&
           (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ')) {
        words.remove_suffix(1);
    }
    return words.empty() ? "Fehler " + std::to_string(code) : inSystemCodePage(words);
}

Failure& recorded() {
    static Failure failure;
    return failure;
}

// The system's last error as the cause of the failure at hand. Windows refuses a folder opened
// as a file as it refuses a file it may not open: path tells them apart.
void recordSystemFailure(const std::string* path = nullptr) {
    const DWORD code = GetLastError();
    Failure failure = failureOfSystemCode(static_cast<long>(code));
    if (code == ERROR_ACCESS_DENIED && path != nullptr) {
        const DWORD attributes = GetFileAttributesA(path->c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            failure.cause = FailureCause::isDirectory;
        }
    }
    recorded() = std::move(failure);
}

// Returns false, for the operations that fail with the system's last error.
bool failed(const std::string* path = nullptr) {
    recordSystemFailure(path);
    return false;
}

bool failedAs(FailureCause cause) {
    recordFailure(cause);
    return false;
}

}  // namespace

Failure failureOfSystemCode(long code) {
    const auto* const found = std::find_if(
        causesOfCodes.begin(), causesOfCodes.end(),
        [code](const CodeCause& each) { return each.code == static_cast<DWORD>(code); });
    return {found != causesOfCodes.end() ? found->cause : FailureCause::other,
            systemTextOf(static_cast<DWORD>(code))};
}

const Failure& lastFailure() { return recorded(); }

void recordFailure(FailureCause cause) {
    const auto* const found =
        std::find_if(causesOfCodes.begin(), causesOfCodes.end(),
                     [cause](const CodeCause& each) { return each.cause == cause; });
    recorded() = {cause, found != causesOfCodes.end() ? systemTextOf(found->code) : std::string()};
}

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
    std::FILE* stream = std::fopen(path.c_str(), mode);
    if (stream == nullptr) {
        failed(&path);
    }
    return adoptStream(stream);
}

// A stream on a file that did not exist before.
std::FILE* createNewStream(const std::string& path) {
    const int descriptor =
        _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        failed(&path);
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

// The console that a standard handle is, or nothing.
HANDLE consoleOf(DWORD standardHandle) {
    HANDLE handle = GetStdHandle(standardHandle);
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0
               ? handle
               : nullptr;
}

// Shows the UTF-8 written to it on a console as characters. A console given bytes shows
// them in its output code page (850 on a German Windows), so neither the Windows-1252 bytes
// of a text nor UTF-8 would read right; WriteConsoleW takes the characters themselves.
class ConsoleCharacters final : public std::streambuf {
public:
    explicit ConsoleCharacters(HANDLE console) : console_(console) { keep(0); }
    ConsoleCharacters(const ConsoleCharacters&) = delete;
    ConsoleCharacters& operator=(const ConsoleCharacters&) = delete;
    ~ConsoleCharacters() override { show(true); }

protected:
    int_type overflow(int_type character) override {
        if (!show(false)) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(character, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(character);
            pbump(1);
        }
        return traits_type::not_eof(character);
    }

    int sync() override { return show(false) ? 0 : -1; }

private:
    // Shows what is pending, but for a character whose last bytes are still to come unless
    // atEnd, and keeps that for the next time.
    bool show(bool atEnd) {
        const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        std::u16string characters;
        const std::size_t taken = appendUtf16Of(pending, atEnd, characters);
        const bool shown = writeCharacters(characters);
        std::memmove(bytes_.data(), pending.data() + taken, pending.size() - taken);
        keep(pending.size() - taken);
        return shown;
    }

    // A line feed as CR LF, as the runtime's text mode writes it.
    bool writeCharacters(std::u16string_view characters) {
        std::wstring shown;
        shown.reserve(characters.size() + characters.size() / 8);
        for (const char16_t character : characters) {
            if (character == u'\n') {
                shown.push_back(L'\r');
            }
            shown.push_back(static_cast<wchar_t>(character));
        }
        std::wstring_view rest = shown;
        while (!rest.empty()) {
            DWORD written = 0;
            const auto chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1U << 14U));
            if (WriteConsoleW(console_, rest.data(), chunk, &written, nullptr) == 0 ||
                written == 0) {
                return false;
            }
            rest.remove_prefix(written);
        }
        return true;
    }

    void keep(std::size_t pendingBytes) {
        setp(bytes_.data(), bytes_.data() + bytes_.size());
        pbump(static_cast<int>(pendingBytes));
    }

    HANDLE console_;
    std::array<char, 1U << 14U> bytes_{};
};

// A stream over a ConsoleCharacters buffer, which it owns.
class ConsoleStream final : public std::ostream {
public:
    explicit ConsoleStream(HANDLE console) : std::ostream(nullptr), characters_(console) {
        rdbuf(&characters_);
    }

private:
    ConsoleCharacters characters_;
};

std::unique_ptr<std::ostream> consoleStreamOf(DWORD standardHandle) {
    HANDLE console = consoleOf(standardHandle);
    return console != nullptr ? std::make_unique<ConsoleStream>(console) : nullptr;
}

// File names are bytes in the system's code page (the ANSI code page); a console stream
// takes UTF-8.
void writeSystemTextAsUtf8(std::ostream& out, std::string_view text) {
    const auto isAscii = [](char byte) { return static_cast<unsigned char>(byte) < 0x80; };
    if (std::all_of(text.begin(), text.end(), isAscii)) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return;
    }
    const auto size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size)));
    const auto wideSize = static_cast<int>(wide.size());
    const int utf8Size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(utf8Size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideSize, utf8.data(), utf8Size, nullptr, nullptr);
    out.write(utf8.data(), static_cast<std::streamsize>(utf8.size()));
}

HANDLE handleOf(const TextFile& file) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the runtime hands the handle out as a number
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.stream)));
}

// A name in the system's code page, as the wide calls take it.
std::wstring wideOf(const std::string& text) {
    const auto size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size)));
    return wide;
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

// The attributes that tell who may see and change a file, given from original to copy.
void giveAttributesOf(const std::string& original, const std::string& copy) {
    constexpr DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD attributes = GetFileAttributesA(original.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        SetFileAttributesA(copy.c_str(), attributes & kept);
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

bool standardOutputIsInteractive() { return consoleOf(STD_OUTPUT_HANDLE) != nullptr; }

bool standardErrorIsInteractive() { return consoleOf(STD_ERROR_HANDLE) != nullptr; }

bool standardOutputShowsUtf8() { return standardOutputIsInteractive(); }

ConsoleStreams openConsoleStreams() {
    return {consoleStreamOf(STD_OUTPUT_HANDLE), consoleStreamOf(STD_ERROR_HANDLE),
            writeSystemTextAsUtf8};
}

bool pathExists(const std::string& path) {
    return GetFileAttributesW(wideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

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

namespace {

// A descriptor the runtime did not get a handle for at the start has none, or (in the
// universal runtime) the mark -2 for a stream without a console.
bool isClosed(int descriptor) {
    const intptr_t handle = _get_osfhandle(descriptor);
    return handle == -1 || handle == -2;
}

// The standard streams 0, 1 and 2 that were closed when the program started, which by then
// hold the null device.
std::array<bool, 3>& closedAtStart() {
    static std::array<bool, 3> closed{};
    return closed;
}

}  // namespace

void openClosedStandardStreams() {
    for (const int stream : {0, 1, 2}) {
        if (!isClosed(stream)) {
            continue;
        }
        closedAtStart().at(static_cast<std::size_t>(stream)) = true;
        const int opened = _open("NUL", (stream == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
        if (opened >= 0 && opened != stream) {
            _dup2(opened, stream);
            _close(opened);
        }
    }
}

// Windows has no signal for a broken pipe or a file too large: such a write simply fails.
void keepRunningWhenWritesFail() {}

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

// NTFS keeps its folders' entries in its journal; a folder opened for flushing needs rights
// that a user often lacks.
bool storeFolderOnDisk(const Folder& /*folder*/) { return true; }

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
    if (hasAttribute(attributesOf(folder, name), FILE_ATTRIBUTE_READONLY)) {
        return failedAs(FailureCause::accessDenied);
    }
    return discardEntry(folder, name);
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
    return std::remove(path.c_str()) == 0 || failed(&path);
}

// The runtime's rename moves without MOVEFILE_REPLACE_EXISTING, so it fails whenever a
// file or directory of the new name exists: exactly the never-replacing rename we need.
bool renameEntry(const Folder& folder, const std::string& from, const std::string& to) {
    return std::rename(entryPath(folder, from).c_str(), entryPath(folder, to).c_str()) == 0 ||
           failed();
}

bool nameCanBeReplaced(const Folder& folder, const std::string& name) {
    return !hasAttribute(attributesOf(folder, name), FILE_ATTRIBUTE_READONLY);
}

bool replaceEntry(const Folder& folder, const std::string& from, const std::string& to) {
    if (hasAttribute(attributesOf(folder, to), FILE_ATTRIBUTE_DIRECTORY)) {
        return failedAs(FailureCause::isDirectory);
    }
    return MoveFileExA(entryPath(folder, from).c_str(), entryPath(folder, to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0 ||
           failed();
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
    if (!sameFile(stampOfEntry(folder, from), written)) {
        recordFailure(FailureCause::notFound);  // the file written is no longer there
        return Placement::failed;
    }
    return replaceEntry(folder, from, to) ? Placement::placed : Placement::failed;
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
// code page and is never seen by a command processor. A result above 32 is success.
bool openDocument(const std::string& documentName) {
    constexpr INT_PTR firstSuccess = 33;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the shell returns a number as a handle
    return reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", documentName.c_str(), nullptr,
                                                   nullptr, SW_SHOWNORMAL)) >= firstSuccess;
}

bool pageDocument(const std::string& /*documentName*/) { return false; }

// The zip puts the help document beside the program, where the help switch looks for it.
std::string installedHelpDocument() { return {}; }

std::string programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string()
                                           : inSystemCodePage(path.substr(0, separator));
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
        failedAs(FailureCause::notRegularFile);
        return nullptr;
    }
    return file;
}

namespace {

// What tells an open file from others: its volume's serial number and its index on the
// volume. Where these cannot be read (a handle that Wine inherited from the host), its index
// alone, which Wine gives as the file's inode without a volume, or else its final path. Only
// a file on disk is ever the same as another: a console, the null device or a pipe never is.
struct HandleIdentity {
    bool isOpen = false;
    bool isDiskFile = false;
    bool volumeKnown = false;
    bool indexKnown = false;
    DWORD volume = 0;
    std::uint64_t index = 0;
    std::wstring finalPath;
};

// The index alone, from the call that Wine answers for the host's files too.
bool readIndexAlone(HANDLE handle, HandleIdentity& identity) {
    FILE_ID_INFO information{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &information, sizeof information) == 0) {
        return false;
    }
    std::memcpy(&identity.index, information.FileId.Identifier, sizeof identity.index);
    return true;
}

std::wstring finalPathOf(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), MAX_PATH, 0);
    if (length >= MAX_PATH) {
        path.resize(length);
        length = GetFinalPathNameByHandleW(handle, path.data(), length, 0);
    }
    path.resize(length < path.size() ? length : 0);
    return path;
}

HandleIdentity identityOf(HANDLE handle) {
    HandleIdentity identity;
    identity.isOpen = handle != INVALID_HANDLE_VALUE && handle != nullptr;
    identity.isDiskFile = identity.isOpen && GetFileType(handle) == FILE_TYPE_DISK;
    if (!identity.isDiskFile) {
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    identity.volumeKnown = GetFileInformationByHandle(handle, &information) != 0;
    if (identity.volumeKnown) {
        identity.volume = information.dwVolumeSerialNumber;
        identity.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32U) |
                         information.nFileIndexLow;
    }
    identity.indexKnown = identity.volumeKnown || readIndexAlone(handle, identity);
    identity.finalPath = finalPathOf(handle);
    return identity;
}

// Two files on disk that cannot be told apart count as one: a refusal too many never loses
// a text.
bool mayBeSameFile(const HandleIdentity& one, const HandleIdentity& other) {
    if (!one.isDiskFile || !other.isDiskFile) {
        return false;
    }
    if (one.indexKnown && other.indexKnown) {
        return one.index == other.index &&
               (!one.volumeKnown || !other.volumeKnown || one.volume == other.volume);
    }
    if (one.finalPath.empty() || other.finalPath.empty()) {
        return true;
    }
    return CompareStringOrdinal(one.finalPath.c_str(), static_cast<int>(one.finalPath.size()),
                                other.finalPath.c_str(), static_cast<int>(other.finalPath.size()),
                                TRUE) == CSTR_EQUAL;
}

HANDLE handleOf(int descriptor) {
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the runtime hands the handle out as a number
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Nothing of the name: no identity. No access is asked for, only the file's information.
HandleIdentity identityOfPath(const std::string& path) {
    const HANDLE named =
        CreateFileW(wideOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return {};
    }
    HandleIdentity identity = identityOf(named);
    CloseHandle(named);
    return identity;
}

bool isStandardOutputOrError(const HandleIdentity& identity) {
    for (const int stream : {1, 2}) {
        if (mayBeSameFile(identity, identityOf(handleOf(stream)))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool namesOpenFile(const std::string& path, const TextFile& file) {
    return mayBeSameFile(identityOfPath(path), identityOf(handleOf(file)));
}

bool isStandardOutputOrError(const TextFile& file) {
    return isStandardOutputOrError(identityOf(handleOf(file)));
}

bool namesStandardOutputOrError(const std::string& path) {
    return isStandardOutputOrError(identityOfPath(path));
}

namespace {

// The runtime's standard streams are in text mode; the copy reads and writes every byte.
TextFileHandle binaryCopyOf(int descriptor, const char* mode) {
    const int copy = _dup(descriptor);
    if (copy < 0) {
        failed();
        return nullptr;
    }
    _setmode(copy, _O_BINARY);
    std::FILE* stream = _fdopen(copy, mode);
    if (stream == nullptr) {
        _close(copy);
    }
    return adoptStream(stream);
}

// A stream the program was started without has no handle.
bool failedAsClosed() {
    SetLastError(ERROR_INVALID_HANDLE);
    return failed();
}

}  // namespace

TextFileHandle openStandardInput() {
    if (closedAtStart()[0]) {
        failedAsClosed();
        return nullptr;
    }
    TextFileHandle file = binaryCopyOf(0, "rb");
    struct _stat64 status {};
    if (file &&
        (_fstat64(_fileno(file->stream), &status) != 0 || (status.st_mode & _S_IFMT) == _S_IFDIR)) {
        failedAs(FailureCause::isDirectory);
        return nullptr;
    }
    return file;
}

TextFileHandle openStandardOutput() {
    if (closedAtStart()[1]) {
        failedAsClosed();
        return nullptr;
    }
    return binaryCopyOf(1, "wb");
}

TextFileHandle openRegularFileForReading(const std::string& path) {
    TextFileHandle file = openForReading(path);
    if (file && !isRegularFile(*file)) {
        failedAs(FailureCause::notRegularFile);
        return nullptr;
    }
    return file;
}

TextFileHandle openForWriting(const std::string& path) { return openStream(path, "wb"); }

namespace {

// The folder of a path and the name in it; "." for a bare name.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string::npos) {
        return {".", path};
    }
    const bool atTheRoot = separator == 0 || (separator == 2 && path[1] == ':');
    return {path.substr(0, atTheRoot ? separator + 1 : separator), path.substr(separator + 1)};
}

}  // namespace

namespace {

// A file that another program holds open without sharing its deletion cannot be replaced:
// it is refused before a text is written for it.
bool isHeldOpen(const std::string& path) {
    const HANDLE probe = CreateFileW(wideOf(path).c_str(), DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(probe);
    return false;
}

}  // namespace

// A device (NUL, CON, a named pipe) is no file on disk, whatever its name.
OutputPlace findOutputPlace(const std::string& path) {
    if (const HandleIdentity identity = identityOfPath(path);
        identity.isOpen && !identity.isDiskFile) {
        return {OutputKind::inPlace, nullptr, {}};
    }
    const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) {
        failed();
        return {};
    }
    if (hasAttribute(attributes, FILE_ATTRIBUTE_DIRECTORY)) {
        failedAs(FailureCause::isDirectory);
        return {};
    }
    if (hasAttribute(attributes, FILE_ATTRIBUTE_READONLY)) {
        failedAs(FailureCause::accessDenied);
        return {};
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && isHeldOpen(path)) {
        failedAs(FailureCause::heldOpen);
        return {};
    }
    auto [folderPath, name] = folderAndName(path);
    FolderHandle folder = openFolder(folderPath);
    if (name.empty() || !folder) {
        failedAs(name.empty() ? FailureCause::isDirectory : FailureCause::pathNotFound);
        return {};
    }
    return {OutputKind::wholeFile, std::move(folder), std::move(name)};
}

// Set by path, as giveAccessOf sets them. The input limits nothing: a new file gets what the
// folder gives it.
void giveOutputAccess(const Folder& folder, const std::string& name, const TextFile* /*input*/,
                      TextFile& scratch) {
    const std::string outputPath = entryPath(folder, name);
    const std::string scratchPath = pathOf(scratch);
    if (scratchPath.empty() || GetFileAttributesA(outputPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    giveSecurityOf(outputPath, scratchPath);
    giveAttributesOf(outputPath, scratchPath);
}

TextFileHandle createEntry(const Folder& folder, const std::string& name) {
    return adoptStream(createNewStream(entryPath(folder, name)));
}

std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size) {
    const std::size_t count = std::fread(buffer, 1, size, file.stream);
    if (count == 0 && std::ferror(file.stream) != 0) {
        failed();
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
    giveAttributesOf(originalPath, copyPath);
}

bool isRegularFile(const TextFile& file) {
    struct _stat64 status {};
    return _fstat64(_fileno(file.stream), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool rewindToStart(TextFile& file) { return std::fseek(file.stream, 0, SEEK_SET) == 0 || failed(); }

bool writeBytes(TextFile& file, std::string_view bytes) {
    if (!file.failed && std::fwrite(bytes.data(), 1, bytes.size(), file.stream) != bytes.size()) {
        failed();
        file.failed = true;
    }
    return !file.failed;
}

bool closeAfterWriting(TextFileHandle& file, Durability durability) {
    const bool flushed =
        (std::fflush(file->stream) == 0 || failed()) &&
        (durability == Durability::cached || FlushFileBuffers(handleOf(*file)) != 0 || failed());
    const bool closed = std::fclose(file->stream) == 0 || failed();
    file->stream = nullptr;
    const bool stored = flushed && closed && !file->failed;
    file.reset();
    return stored;
}

}  // namespace ryk::platform
