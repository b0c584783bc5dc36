// POSIX implementation of the platform services.
#include "platform/system_file.h"

#include <fcntl.h>
#include <langinfo.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace ryk::platform {

struct TextFile {
    int descriptor = -1;
    bool failed = false;
};

struct Folder {
    int descriptor;
    std::string path;
    bool locked = false;
};

namespace {

struct CodeCause {
    int code;
    FailureCause cause;
};

// The first code of a cause stands for it where the program finds the failure itself.
constexpr std::array<CodeCause, 14> causesOfCodes{{
    {ENOENT, FailureCause::notFound},
    {ENOTDIR, FailureCause::pathNotFound},
    {EACCES, FailureCause::accessDenied},
    {EPERM, FailureCause::accessDenied},  // an immutable file (chattr +i), a sealed one
    {EROFS, FailureCause::accessDenied},  // a file system mounted read-only
    {EISDIR, FailureCause::isDirectory},
    {ENOSPC, FailureCause::noSpace},
    {EDQUOT, FailureCause::noSpace},
    {ETXTBSY, FailureCause::heldOpen},  // a program running from it
    {EEXIST, FailureCause::nameTaken},
    {ENOTEMPTY, FailureCause::nameTaken},  // a folder of the new name
    {ENOMEM, FailureCause::outOfMemory},
    {ENOBUFS, FailureCause::outOfMemory},
    {EFBIG, FailureCause::other},  // beyond the size limit of the file or the process
}};

// In the language of the user's messages locale, which the program itself never takes on.
std::string systemTextOf(int code) {
    const locale_t messages = ::newlocale(LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (messages == static_cast<locale_t>(nullptr)) {
        return std::strerror(code);  // NOLINT(concurrency-mt-unsafe): one thread only
    }
    std::string text = ::strerror_l(code, messages);
    ::freelocale(messages);
    return text;
}

Failure& recorded() {
    static Failure failure;
    return failure;
}

// errno stays as it was, for the callers that look at it after the failure is recorded.
void recordSystemFailure(int code) {
    const int error = errno;
    recorded() = failureOfSystemCode(code);
    errno = error;
}

// A path that was not found: its folder is looked at, as the system says ENOENT both for a
// missing name and for a missing folder on the way.
void recordPathFailure(int code, const std::string& path) {
    const int error = errno;
    Failure failure = failureOfSystemCode(code);
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    struct stat status {};
    if (failure.cause == FailureCause::notFound && !folder.empty() &&
        (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))) {
        failure.cause = FailureCause::pathNotFound;
    }
    recorded() = std::move(failure);
    errno = error;
}

// A folder on the way that is missing, or is a file, is a path not found.
void recordFolderFailure(int code) {
    recordSystemFailure(code);
    if (code == ENOENT || code == ENOTDIR) {
        recorded().cause = FailureCause::pathNotFound;
    }
}

// Returns false, for the operations that fail with the error at hand.
bool failedWith(int code) {
    recordSystemFailure(code);
    return false;
}

// The entry's own status: a symbolic link is not followed.
bool readStatus(const Folder& folder, const std::string& name, struct stat& status) {
    return ::fstatat(folder.descriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

Failure failureOfSystemCode(long code) {
    const auto* const found =
        std::find_if(causesOfCodes.begin(), causesOfCodes.end(),
                     [code](const CodeCause& each) { return each.code == code; });
    return {found != causesOfCodes.end() ? found->cause : FailureCause::other,
            systemTextOf(static_cast<int>(code))};
}

const Failure& lastFailure() { return recorded(); }

void recordFailure(FailureCause cause) {
    const auto* const found =
        std::find_if(causesOfCodes.begin(), causesOfCodes.end(),
                     [cause](const CodeCause& each) { return each.cause == cause; });
    recorded() = {cause, found != causesOfCodes.end() ? systemTextOf(found->code) : std::string()};
}

namespace {

bool isDirectory(const Folder& folder, const std::string& name) {
    struct stat status {};
    return readStatus(folder, name, status) && S_ISDIR(status.st_mode);
}

// The errors of a file system that gives no file a second name (FAT, exFAT): Linux answers
// EPERM, for FUSE file systems too, some others EOPNOTSUPP or ENOSYS. EMLINK: the file has
// as many names as it may have.
bool linksAreMissing(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == EMLINK;
}

// Only under the folder's lock: no other run can take the name between the check and the
// rename. A program other than a run that creates the name in that moment loses its file.
bool renameToFreeName(const Folder& folder, const std::string& from, const std::string& to) {
    if (!folder.locked) {
        return failedWith(EOPNOTSUPP);  // the file system cannot rename without replacing
    }
    if (entryExists(folder, to)) {
        return failedWith(EEXIST);
    }
    return ::renameat(folder.descriptor, from.c_str(), folder.descriptor, to.c_str()) == 0 ||
           failedWith(errno);
}

// Some file systems refuse RENAME_NOREPLACE (FUSE file systems that take no rename flags). A
// hard link fails when the new name exists, so linking and then unlinking the old name gives
// the same guarantee for files. Where no file can take a second name either, and for a
// directory, the rename follows a check that the new name is free.
bool renameWithoutFlags(const Folder& folder, const std::string& from, const std::string& to) {
    if (isDirectory(folder, from)) {
        return renameToFreeName(folder, from, to);
    }
    if (!linkEntry(folder, from, to)) {
        return linksAreMissing(errno) && renameToFreeName(folder, from, to);
    }
    if (::unlinkat(folder.descriptor, from.c_str(), 0) != 0) {
        const int error = errno;
        ::unlinkat(folder.descriptor, to.c_str(), 0);
        return failedWith(error);
    }
    return true;
}

TextFileHandle openDescriptor(int directory, const std::string& path, int flags,
                              mode_t mode = 0666) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode argument is variadic
    const int descriptor = ::openat(directory, path.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor < 0) {
        recordPathFailure(errno, path);
        return nullptr;
    }
    return TextFileHandle(new TextFile{descriptor});
}

FileStamp stampFrom(const struct stat& status) {
    constexpr std::int64_t nanoseconds = 1000000000;
    return {
        true, static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::uint64_t>(status.st_size),
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * nanoseconds + status.st_mtim.tv_nsec};
}

bool exchangeEntries(const Folder& folder, const std::string& one, const std::string& other) {
    return ::renameat2(folder.descriptor, one.c_str(), folder.descriptor, other.c_str(),
                       RENAME_EXCHANGE) == 0;
}

// Before the exchange: changed when to is another text than the one read, failed when from
// is not the file written. A text that is gone has not changed: the rewritten text takes its
// name as before.
Placement checkNames(const Folder& folder, const std::string& from, const FileStamp& written,
                     const std::string& to, const FileStamp& read) {
    const FileStamp current = stampOfEntry(folder, to);
    if (current.known && current != read) {
        return Placement::changed;
    }
    if (!sameFile(stampOfEntry(folder, from), written)) {
        recordSystemFailure(ENOENT);  // the file written is no longer there
        return Placement::failed;
    }
    return Placement::placed;
}

// After the exchange, from holds what to held. Not the text read: the text was saved before
// the exchange, and goes back to its name. When to no longer holds the file written, the
// text was saved after the exchange, over the rewritten text, and keeps that save.
Placement settleExchange(const Folder& folder, const std::string& from, const FileStamp& written,
                         const std::string& to, const FileStamp& read) {
    const FileStamp exchangedOut = stampOfEntry(folder, from);
    const bool savedOver = !sameFile(stampOfEntry(folder, to), written);
    if (exchangedOut == read || (savedOver && sameFile(exchangedOut, read))) {
        ::unlinkat(folder.descriptor, from.c_str(), 0);
        return Placement::placed;
    }
    if (savedOver) {
        return Placement::placed;
    }
    exchangeEntries(folder, from, to);
    return Placement::changed;
}

// The owner first: a change of owner clears the set-user-ID and set-group-ID bits, which the
// mode then sets again. A process that may not give the file away still gives it the group
// where it may.
bool giveOwner(const struct stat& original, int copy) {
    return ::fchown(copy, original.st_uid, original.st_gid) == 0 ||
           ::fchown(copy, static_cast<uid_t>(-1), original.st_gid) == 0;
}

// The POSIX ACL is the extended attribute system.posix_acl_access, copied with the others.
// An attribute the process may not set (security.*, trusted.*) is left out.
void giveExtendedAttributes(int original, int copy) {
    const ssize_t listSize = ::flistxattr(original, nullptr, 0);
    if (listSize <= 0) {
        return;
    }
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t listed = ::flistxattr(original, names.data(), names.size());
    std::vector<char> value;
    for (std::size_t at = 0; listed > 0 && at < static_cast<std::size_t>(listed);) {
        const char* name = &names[at];
        at += std::string_view(name).size() + 1;
        const ssize_t size = ::fgetxattr(original, name, nullptr, 0);
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        const ssize_t read = size > 0 ? ::fgetxattr(original, name, value.data(), value.size()) : 0;
        if (read >= 0) {
            ::fsetxattr(copy, name, value.data(), static_cast<std::size_t>(read), 0);
        }
    }
}

}  // namespace

char pathSeparator() { return '/'; }

std::string defaultTargetDirectory() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        return {};
    }
    std::string directory = home;
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory + "Tmp";
}

bool standardOutputIsInteractive() { return ::isatty(STDOUT_FILENO) == 1; }

bool standardErrorIsInteractive() { return ::isatty(STDERR_FILENO) == 1; }

ConsoleStreams openConsoleStreams() { return {}; }

// The locale is only asked for its character set and then set back, so that nothing else
// of the program (toupper in the suffix test, above all) ever depends on it.
bool standardOutputShowsUtf8() {
    if (!standardOutputIsInteractive()) {
        return false;
    }
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const std::string_view codeSet = ::nl_langinfo(CODESET);
        utf8 = codeSet == "UTF-8" || codeSet == "utf8";
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}

namespace {

bool hasParentStep(const std::filesystem::path& path) {
    return std::any_of(path.begin(), path.end(),
                       [](const std::filesystem::path& step) { return step == ".."; });
}

// Reading a link is left to the system: what it finds is what the path names.
std::string resolvedBySystem(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path.string() : resolved.string();
}

}  // namespace

bool pathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::string absolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path joined = std::filesystem::current_path(error) / path;
    return hasParentStep(joined) ? resolvedBySystem(joined) : joined.lexically_normal().string();
}

namespace {

bool isClosed(int descriptor) {
    struct stat status {};
    return ::fstat(descriptor, &status) != 0 && errno == EBADF;
}

// The standard streams 0, 1 and 2 that were closed when the program started, which by then
// hold the null device.
std::array<bool, 3>& closedAtStart() {
    static std::array<bool, 3> closed{};
    return closed;
}

}  // namespace

// Opening takes the lowest free number; the lower ones are open by then.
void openClosedStandardStreams() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (!isClosed(stream)) {
            continue;
        }
        closedAtStart().at(static_cast<std::size_t>(stream)) = true;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode argument is variadic
        const int opened = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != stream) {
            ::dup2(opened, stream);
            ::close(opened);
        }
    }
}

void keepRunningWhenWritesFail() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void FolderCloser::operator()(Folder* folder) const noexcept {
    ::close(folder->descriptor);
    delete folder;
}

FolderHandle openFolder(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode argument is variadic
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    return FolderHandle(new Folder{descriptor, path});
}

const std::string& folderPath(const Folder& folder) { return folder.path; }

// Opened afresh through the folder's descriptor: a duplicate would share its position with
// every other listing of the folder.
DIR* openDirectoryStream(const Folder& folder) {
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode argument is variadic
    const int descriptor = ::openat(folder.descriptor, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    DIR* stream = ::fdopendir(descriptor);
    if (stream == nullptr) {
        ::close(descriptor);
    }
    return stream;
}

bool storeFolderOnDisk(const Folder& folder) { return ::fsync(folder.descriptor) == 0; }

bool lockFolder(Folder& folder) {
    while (::flock(folder.descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return errno != EWOULDBLOCK;
        }
    }
    folder.locked = true;
    return true;
}

bool isBareEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool enterFolder(const Folder& folder) { return ::fchdir(folder.descriptor) == 0; }

bool entryExists(const Folder& folder, const std::string& name) {
    struct stat status {};
    return readStatus(folder, name, status) || errno != ENOENT;
}

// The mode bits stand for the read-only attribute of Windows: a file that nobody may write
// to is kept, as Windows keeps a read-only one.
bool removeEntry(const Folder& folder, const std::string& name) {
    struct stat status {};
    if (!readStatus(folder, name, status)) {
        return failedWith(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return failedWith(EISDIR);
    }
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return failedWith(EACCES);
    }
    return discardEntry(folder, name);
}

// unlinkat without AT_REMOVEDIR never removes a directory.
bool discardEntry(const Folder& folder, const std::string& name) {
    return ::unlinkat(folder.descriptor, name.c_str(), 0) == 0 || failedWith(errno);
}

bool renameEntry(const Folder& folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder.descriptor, from.c_str(), folder.descriptor, to.c_str(),
                    RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        return renameWithoutFlags(folder, from, to);
    }
    return failedWith(errno);
}

bool nameCanBeReplaced(const Folder& /*folder*/, const std::string& /*name*/) { return true; }

// rename never lets a file take the place of a directory.
bool replaceEntry(const Folder& folder, const std::string& from, const std::string& to) {
    return ::renameat(folder.descriptor, from.c_str(), folder.descriptor, to.c_str()) == 0 ||
           failedWith(errno);
}

bool sameFile(const FileStamp& one, const FileStamp& other) {
    return one.known && other.known && one.device == other.device && one.number == other.number;
}

FileStamp stampOfEntry(const Folder& folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder.descriptor, name.c_str(), &status, 0) != 0) {
        return {};
    }
    return stampFrom(status);
}

// Some file systems cannot exchange names; there the check comes right before the rename.
Placement replaceIfUnchanged(const Folder& folder, const std::string& from,
                             const FileStamp& written, const std::string& to,
                             const FileStamp& read) {
    const Placement checked = checkNames(folder, from, written, to, read);
    if (checked != Placement::placed) {
        return checked;
    }
    if (exchangeEntries(folder, from, to)) {
        return settleExchange(folder, from, written, to, read);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) {
        recordSystemFailure(errno);
        return Placement::failed;
    }
    return replaceEntry(folder, from, to) ? Placement::placed : Placement::failed;
}

// Without AT_SYMLINK_FOLLOW a symbolic link gets the second name itself, as a rename would
// move the link and not its target.
bool linkEntry(const Folder& folder, const std::string& existing, const std::string& newName) {
    return ::linkat(folder.descriptor, existing.c_str(), folder.descriptor, newName.c_str(), 0) ==
               0 ||
           failedWith(errno);
}

namespace {

// A relative name prefixed with "./", so that a program given it takes it for a file and
// never for an option or an address.
std::string asFileArgument(const std::string& documentName) {
    return documentName.starts_with('/') ? documentName : "./" + documentName;
}

// Whether what runs a document in the terminal could be started and ended: a pager the user
// has left, or an opener that says it succeeded (ended with status 0).
struct Ended {
    bool started = false;
    bool succeeded = false;
};

// Runs words[0], found through PATH, with the words as its arguments, and waits for its end;
// with silenced its standard streams are the null device.
Ended runToItsEnd(std::vector<std::string> words, bool silenced) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return {};
    }
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (silenced) {
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null",
                                             stream == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
    }
    pid_t child = 0;
    Ended ended;
    ended.started =
        posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ) == 0;
    if (ended.started) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        ended.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    return ended;
}

// The words of $PAGER, split at blanks and tabs; nothing when it is unset or blank.
std::vector<std::string> pagerWords() {
    const char* pager = std::getenv("PAGER");  // NOLINT(concurrency-mt-unsafe): one thread only
    std::vector<std::string> words;
    const std::string_view text = pager != nullptr ? pager : "";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        if (end > at) {
            words.emplace_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return words;
}

}  // namespace

// xdg-open, found through PATH, gets the name as its one argument. Its console output is not
// ours to show.
bool openDocument(const std::string& documentName) {
    return runToItsEnd({"xdg-open", asFileArgument(documentName)}, true).succeeded;
}

// The pager shares the terminal with the program, and whatever status it ends with, the user
// has seen the document.
bool pageDocument(const std::string& documentName) {
    std::vector<std::vector<std::string>> pagers{pagerWords(), {"less"}, {"more"}};
    for (std::vector<std::string>& pager : pagers) {
        if (pager.empty()) {
            continue;
        }
        pager.push_back(asFileArgument(documentName));
        if (runToItsEnd(pager, false).started) {
            return true;
        }
    }
    return false;
}

std::string installedHelpDocument() { return RYK_INSTALLED_HELP_DOCUMENT; }

std::string programFolder() { return {}; }

std::string_view systemLineEnd() { return "\n"; }

void TextFileCloser::operator()(TextFile* file) const noexcept {
    if (file->descriptor >= 0) {
        ::close(file->descriptor);
    }
    delete file;
}

namespace {

// The file unless it is a directory; else none, with the cause recorded.
TextFileHandle noDirectory(TextFileHandle file) {
    struct stat status {};
    if (file && ::fstat(file->descriptor, &status) != 0) {
        recordSystemFailure(errno);
        return nullptr;
    }
    if (file && S_ISDIR(status.st_mode)) {
        recordSystemFailure(EISDIR);
        return nullptr;
    }
    return file;
}

// The file when it is a regular file; else none, with the cause recorded.
TextFileHandle regularFileOnly(TextFileHandle file) {
    file = noDirectory(std::move(file));
    if (file && !isRegularFile(*file)) {
        recordFailure(FailureCause::notRegularFile);
        return nullptr;
    }
    return file;
}

}  // namespace

TextFileHandle openForReading(const std::string& path) {
    return noDirectory(openDescriptor(AT_FDCWD, path, O_RDONLY));
}

// Without O_NONBLOCK, opening a named pipe waits until something writes to it. On a regular
// file the flag changes nothing, so it can stay.
TextFileHandle openEntryForReading(const Folder& folder, const std::string& name) {
    return regularFileOnly(
        openDescriptor(folder.descriptor, name, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

namespace {

// What is written to a terminal or the null device is never what is read from it.
bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino && !S_ISCHR(one.st_mode);
}

}  // namespace

bool namesOpenFile(const std::string& path, const TextFile& file) {
    struct stat named {};
    struct stat open {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(file.descriptor, &open) == 0 &&
           sameFile(named, open);
}

namespace {

bool isStandardOutputOrError(const struct stat& status) {
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat streamStatus {};
        if (::fstat(stream, &streamStatus) == 0 && sameFile(status, streamStatus)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool isStandardOutputOrError(const TextFile& file) {
    struct stat status {};
    return ::fstat(file.descriptor, &status) == 0 && isStandardOutputOrError(status);
}

bool namesStandardOutputOrError(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && isStandardOutputOrError(status);
}

namespace {

TextFileHandle copyOfDescriptor(int descriptor) {
    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        recordSystemFailure(errno);
        return nullptr;
    }
    return TextFileHandle(new TextFile{copy});
}

}  // namespace

TextFileHandle openStandardInput() {
    if (closedAtStart()[STDIN_FILENO]) {
        recordSystemFailure(EBADF);
        return nullptr;
    }
    return noDirectory(copyOfDescriptor(STDIN_FILENO));
}

TextFileHandle openStandardOutput() {
    if (closedAtStart()[STDOUT_FILENO]) {
        recordSystemFailure(EBADF);
        return nullptr;
    }
    return copyOfDescriptor(STDOUT_FILENO);
}

TextFileHandle openRegularFileForReading(const std::string& path) {
    return regularFileOnly(openDescriptor(AT_FDCWD, path, O_RDONLY | O_NONBLOCK | O_NOCTTY));
}

TextFileHandle openForWriting(const std::string& path) {
    return openDescriptor(AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC);
}

namespace {

// The folder of a path and the name in it; "." for a bare name, "/" for one just below it.
std::pair<std::string, std::string> folderAndName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A folder that anyone may write to, with the sticky bit: there each user may remove only
// their own entries, and another user's link or file may have been put in the way.
bool isSharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// The kernel's protected_symlinks and protected_regular rules, whatever the system's setting.
bool isPutInTheWay(const struct stat& folder, const struct stat& entry) {
    return isSharedFolder(folder) && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

std::string linkTarget(const Folder& folder, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t size =
        ::readlinkat(folder.descriptor, name.c_str(), target.data(), target.size());
    target.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return target;
}

// The place of the entry name in folder, where it is no symbolic link.
OutputPlace placeOfEntry(FolderHandle folder, std::string name, const struct stat& folderStatus,
                         const struct stat& entry) {
    if (S_ISDIR(entry.st_mode)) {
        recordSystemFailure(EISDIR);
        return {};
    }
    if (isPutInTheWay(folderStatus, entry)) {
        recordSystemFailure(EACCES);
        return {};
    }
    if (::faccessat(folder->descriptor, name.c_str(), W_OK, AT_EACCESS) != 0) {
        recordSystemFailure(errno);
        return {};
    }
    if (!S_ISREG(entry.st_mode)) {
        return {OutputKind::inPlace, nullptr, {}};
    }
    return {OutputKind::wholeFile, std::move(folder), std::move(name)};
}

}  // namespace

// Links are followed one at a time, so that each is judged in the folder it stands in; as
// many as the kernel follows (40).
OutputPlace findOutputPlace(const std::string& path) {
    constexpr int linksFollowedAtMost = 40;
    std::string current = path;
    for (int followed = 0; followed <= linksFollowedAtMost; ++followed) {
        auto [folderPath, name] = folderAndName(current);
        FolderHandle folder = openFolder(folderPath);
        struct stat folderStatus {};
        if (!folder || ::fstat(folder->descriptor, &folderStatus) != 0) {
            recordFolderFailure(errno);
            return {};
        }
        if (name.empty()) {
            recordSystemFailure(EISDIR);  // the path ends in a slash
            return {};
        }
        struct stat entry {};
        if (!readStatus(*folder, name, entry)) {
            if (errno == ENOENT) {
                return {OutputKind::wholeFile, std::move(folder), name};
            }
            recordSystemFailure(errno);
            return {};
        }
        if (!S_ISLNK(entry.st_mode)) {
            return placeOfEntry(std::move(folder), name, folderStatus, entry);
        }
        const std::string target = linkTarget(*folder, name);
        if (target.empty() || isPutInTheWay(folderStatus, entry)) {
            recordSystemFailure(EACCES);
            return {};
        }
        if (target.starts_with('/')) {
            current = target;
        } else {
            current = folderPath;
            current += '/';
            current += target;
        }
    }
    recordSystemFailure(ELOOP);
    return {};
}

namespace {

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

constexpr mode_t permissionBits = 0777;

// What the input allows: all of its permission bits, or all of them when it is no regular
// file.
mode_t bitsAllowedBy(const TextFile* input) {
    struct stat status {};
    return input != nullptr && ::fstat(input->descriptor, &status) == 0 && S_ISREG(status.st_mode)
               ? status.st_mode & permissionBits
               : permissionBits;
}

}  // namespace

void giveOutputAccess(const Folder& folder, const std::string& name, const TextFile* input,
                      TextFile& scratch) {
    const mode_t allowed = bitsAllowedBy(input);
    struct stat existing {};
    if (!readStatus(folder, name, existing)) {
        const mode_t created = allowed == permissionBits ? 0666 : allowed;
        ::fchmod(scratch.descriptor, created & ~currentUmask());
        return;
    }
    static_cast<void>(giveOwner(existing, scratch.descriptor));
    ::fchmod(scratch.descriptor, existing.st_mode & permissionBits & allowed);
}

TextFileHandle createEntry(const Folder& folder, const std::string& name) {
    return openDescriptor(folder.descriptor, name, O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
}

FileStamp stampOf(const TextFile& file) {
    struct stat status {};
    if (::fstat(file.descriptor, &status) != 0) {
        return {};
    }
    return stampFrom(status);
}

void giveAccessOf(const TextFile& original, TextFile& copy) {
    struct stat status {};
    if (::fstat(original.descriptor, &status) != 0) {
        return;
    }
    // A process that may set neither leaves the file its own, as it was created.
    static_cast<void>(giveOwner(status, copy.descriptor));
    giveExtendedAttributes(original.descriptor, copy.descriptor);
    ::fchmod(copy.descriptor, status.st_mode & 07777);
}

std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t count = ::read(file.descriptor, buffer, size);
        if (count >= 0) {
            return count;
        }
        if (errno != EINTR) {
            recordSystemFailure(errno);
            return count;
        }
    }
}

bool isRegularFile(const TextFile& file) {
    struct stat status {};
    return ::fstat(file.descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

bool rewindToStart(TextFile& file) {
    return ::lseek(file.descriptor, 0, SEEK_SET) == 0 || failedWith(errno);
}

bool writeBytes(TextFile& file, std::string_view bytes) {
    while (!file.failed && !bytes.empty()) {
        const ssize_t count = ::write(file.descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            recordSystemFailure(count < 0 ? errno : ENOSPC);
            file.failed = true;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    return !file.failed;
}

bool closeAfterWriting(TextFileHandle& file, Durability durability) {
    const bool onDisk =
        durability == Durability::cached || ::fdatasync(file->descriptor) == 0 || failedWith(errno);
    const bool closed = (::close(file->descriptor) == 0 || failedWith(errno)) && onDisk;
    file->descriptor = -1;
    const bool stored = closed && !file->failed;
    file.reset();
    return stored;
}

}  // namespace ryk::platform
