// The few operating-system services the program needs. Each platform has one
// implementation file (platform_posix.cpp, platform_windows.cpp); CMake picks it.
// Everything above this header is portable and never asks which system it runs on.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ryk::platform {

// Separator of path components: '\\' on Windows, '/' on POSIX.
char pathSeparator();

// Directory that directory mode works on when none is given: "C:\Tmp" or "/tmp".
std::string defaultTargetDirectory();

// True when standard output is an interactive terminal, so that every finished
// console line should reach the user at once.
bool standardOutputIsInteractive();

// Absolute form of a path, resolved against the current directory. Windows uses the
// runtime's full-path function; POSIX joins the current directory and the path and
// normalises "." and ".." lexically. An empty path stays empty.
std::string absolutePath(const std::string& path);

// ---- Directory listings ------------------------------------------------------------

struct Listing;
struct ListingCloser {
    void operator()(Listing* listing) const noexcept;
};
// Released when its owner ends.
using ListingHandle = std::unique_ptr<Listing, ListingCloser>;

// Opens a listing of a directory. Returns no handle for an empty path, a path that does
// not exist and a path that is not a directory.
ListingHandle openListing(const std::string& path);

// The pattern the listing searches: the directory's absolute path, the separator unless
// the path already ends in '\\' or '/', then '*'.
const std::string& searchPattern(const Listing& listing);

// Delivers the next entry name, without a directory part ("." and ".." included,
// subdirectories alike). Returns false once the listing is exhausted.
bool readEntry(Listing& listing, std::string& name);

// The next readEntry starts a fresh listing of the directory as it is at that moment.
void rewindListing(Listing& listing);

// ---- File operations ---------------------------------------------------------------

// Renames a file or directory, and never replaces: fails when anything of the new name
// exists. Directory mode's backups depend on this; a replacing rename would destroy them.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Deletes a file. Never deletes a directory, not even an empty one.
bool removeFile(const std::string& path);

// Makes path the current directory. Returns false when that failed.
bool changeDirectory(const std::string& path);

// The file operations of directory mode, as one record so that a test can replace one
// of them by a failing one; every member starts out as the system's operation above.
struct FileOperations {
    std::function<bool(const std::string& from, const std::string& to)> rename =
        renameWithoutReplacing;
    std::function<bool(const std::string& path)> remove = removeFile;
    std::function<bool(const std::string& path)> changeDirectory = platform::changeDirectory;
};

// ---- Documents ---------------------------------------------------------------------

// Opens a document of the current directory with the application the desktop associates
// with it, and returns when the opener has done so. Never hands a command line to a shell,
// so no character of the name can run anything. Reports nothing when no opener exists or
// when it fails.
void openDocument(const std::string& documentName);

// ---- Text files --------------------------------------------------------------------
// Opened in the platform's text mode: on Windows the runtime turns CR LF into LF when
// reading and LF into CR LF when writing; on POSIX the bytes pass unchanged.

struct TextFile;
struct TextFileCloser {
    void operator()(TextFile* file) const noexcept;
};
using TextFileHandle = std::unique_ptr<TextFile, TextFileCloser>;

// True when a text file read shows a CR LF line end as it is stored (POSIX), false when
// the runtime's text mode has already turned it into a line feed (Windows). Where it is
// true, the program removes such a CR itself and writes it back, so that a file keeps its
// line ends and its lines are reported as the runtime's text mode would report them.
bool textFilesKeepCarriageReturns();

// What a file opened for reading may be.
enum class InputKind {
    anyFile,      // also a named pipe or a device, read as it comes; opening a pipe waits
    regularFile,  // a regular file or a link to one; anything else is refused without waiting
};

// Opens an existing file for reading. A directory is never a file that can be opened.
TextFileHandle openForReading(const std::string& path, InputKind kind = InputKind::anyFile);

// True when path names the file that is open in file: the same device and file number,
// whether path is its own name, a symbolic link or a hard link to it. False when nothing of
// that name exists or it cannot be examined.
bool namesOpenFile(const std::string& path, const TextFile& file);

// Creates a file, or truncates an existing one, for writing.
TextFileHandle openForWriting(const std::string& path);

// Creates a new file that appears under path only when it is complete: it is written under
// a temporary name beside path (ending in ".ryk-neu"), and closeAfterWriting moves it to
// path, never replacing anything, once every byte was stored; otherwise the temporary file
// is removed. So path holds either nothing or the whole text, also when the program is
// stopped while it writes.
TextFileHandle openForWritingWhole(const std::string& path);

// Reads up to size bytes. Returns the number read, 0 at the end of the file, or a
// negative number when reading failed.
std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size);

// Writes all bytes. Returns false when not all of them could be written; after a failure
// the file takes no further bytes.
bool writeBytes(TextFile& file, std::string_view bytes);

// Flushes and closes a file opened for writing. Returns false when anything written
// to it could not be stored, or when a file opened with openForWritingWhole could not take
// its name. The handle is empty afterwards.
bool closeAfterWriting(TextFileHandle& file);

}  // namespace ryk::platform
