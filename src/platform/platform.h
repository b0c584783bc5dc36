// The few operating-system services the program needs. Each platform has one
// implementation file (platform_posix.cpp, platform_windows.cpp); CMake picks it. What does
// not depend on the system is shared: directory_listing.cpp and whole_file.cpp.
// Everything above this header is portable and never asks which system it runs on.
// Paths are byte strings, used as given, relative to the current directory unless absolute.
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
// not exist and a path that is not a directory. The path is not resolved: callers that
// show the pattern pass an absolute path (absolutePath), once resolved for all they do.
ListingHandle openListing(const std::string& path);

// The pattern the listing searches: the path as it was given to openListing, the
// separator unless the path already ends in '\\' or '/', then '*'.
const std::string& searchPattern(const Listing& listing);

// Delivers the next entry name, without a directory part ("." and ".." included,
// subdirectories alike). Returns false once the listing is exhausted, and again at every
// further call until the listing is rewound.
bool readEntry(Listing& listing, std::string& name);

// The next readEntry starts a fresh listing of the directory as it is at that moment.
void rewindListing(Listing& listing);

// ---- File operations ---------------------------------------------------------------

// Renames a file or directory, and never replaces: fails when anything of the new name
// exists. Directory mode's backups depend on this; a replacing rename would destroy them.
bool renameWithoutReplacing(const std::string& from, const std::string& to);

// Deletes a file. Never deletes a directory, not even an empty one.
bool removeFile(const std::string& path);

// Makes path the current directory. Returns false when that failed; the current
// directory is then unchanged.
bool changeDirectory(const std::string& path);

// The seams where a test puts its own operation in place of the system's: records of
// operations, each member starting out as the system's operation.

// The file operations of directory mode, so that a test can replace one of them by a
// failing one.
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

// The help document's opener, so that a test can record what would be opened.
struct DocumentOperations {
    std::function<void(const std::string& documentName)> open = openDocument;
};

// ---- Text files --------------------------------------------------------------------
// Read and written in binary on every system: every byte of a file reaches the program
// and every byte it writes is stored, a Ctrl-Z (0x1A) too. The program handles the line
// ends itself.

struct TextFile;
struct TextFileCloser {
    void operator()(TextFile* file) const noexcept;
};
using TextFileHandle = std::unique_ptr<TextFile, TextFileCloser>;

// How text ends its lines on this system: "\r\n" on Windows, "\n" on POSIX. The runtime's
// text mode writes it for every line feed, on the console and in a text file.
std::string_view systemLineEnd();

// What a file opened for reading may be.
enum class InputKind {
    anyFile,      // also a named pipe or a device, read as it comes; opening a pipe waits
    regularFile,  // a regular file or a link to one; anything else is refused without waiting
};

// Opens an existing file for reading. Returns no handle when it cannot be opened; a
// directory is never a file that can be opened.
TextFileHandle openForReading(const std::string& path, InputKind kind = InputKind::anyFile);

// True when path names the file that is open in file: the same device and file number,
// whether path is its own name, a symbolic link or a hard link to it. False when nothing of
// that name exists or it cannot be examined.
bool namesOpenFile(const std::string& path, const TextFile& file);

// Creates a file, or truncates an existing one, for writing. Returns no handle when that
// fails.
TextFileHandle openForWriting(const std::string& path);

// Creates a new file that appears under path only when it is complete: it is written under
// a temporary name beside path (path, ".", the process id, ".ryk-neu"), and
// closeAfterWriting moves it to path, never replacing anything, once every byte was stored;
// otherwise the temporary file is removed. So path holds either nothing or the whole text,
// also when the program is stopped while it writes. Returns no handle when the temporary
// file cannot be created, also when a file of its name exists.
TextFileHandle openForWritingWhole(const std::string& path);

// Reads up to size bytes into buffer, which must hold size bytes; requires a file opened
// for reading. Returns the number read, 0 at the end of the file, or a negative number when
// reading failed.
std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size);

// Writes all bytes; requires a file opened for writing and not yet closed. Returns false
// when not all of them could be written; after a failure the file takes no further bytes.
bool writeBytes(TextFile& file, std::string_view bytes);

// Flushes and closes a file opened for writing; requires a non-empty handle from
// openForWriting or openForWritingWhole. Returns false when anything written to it could
// not be stored, or when a file opened with openForWritingWhole could not take its name.
// The handle is empty afterwards.
bool closeAfterWriting(TextFileHandle& file);

}  // namespace ryk::platform
