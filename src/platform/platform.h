// The few operating-system services the program needs. Each platform has one
// implementation file (platform_posix.cpp, platform_windows.cpp); CMake picks it. What does
// not depend on the system is shared: directory_listing.cpp.
// Everything above this header is portable and never asks which system it runs on.
// Paths are byte strings, used as given, relative to the current directory unless absolute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace ryk::platform {

// Separator of path components: '\\' on Windows, '/' on POSIX.
char pathSeparator();

// Directory that directory mode works on when none is given: "C:\Tmp" on Windows; on POSIX
// the folder Tmp in the home directory ($HOME/Tmp), or nothing (an empty path, with which
// directory mode touches nothing) when HOME is unset or empty.
std::string defaultTargetDirectory();

// True when standard output is an interactive terminal (on Windows a console), so that
// every finished console line should reach the user at once.
bool standardOutputIsInteractive();

// True when standard error is an interactive terminal (on Windows a console).
bool standardErrorIsInteractive();

// True when standard output is an interactive terminal that shows UTF-8: on POSIX, when
// the character set of the user's locale (LC_CTYPE from the environment) is UTF-8 (the
// program's own locale stays "C"); on Windows, when it is a console, which the stream of
// openConsoleStreams gives the characters of the UTF-8 written to it.
bool standardOutputShowsUtf8();

// Writes text to out in another form, as a console is to show it.
using TextPresentation = void (*)(std::ostream& out, std::string_view text);

// The standard streams that are consoles taking characters rather than bytes: on Windows,
// each standard stream that is a console (GetConsoleMode succeeds on its handle) as a stream
// that shows the UTF-8 written to it as its characters (WriteConsoleW, whatever the
// console's code page), a line feed as CR LF and a backspace as a step back, and ownText,
// which puts the program's own texts, whose file names are in the system's code page, into
// UTF-8. On POSIX nothing: a terminal takes the bytes as they are.
struct ConsoleStreams {
    std::unique_ptr<std::ostream> output;  // nothing when standard output is no console
    std::unique_ptr<std::ostream> error;   // nothing when standard error is no console
    TextPresentation ownText = nullptr;
};
ConsoleStreams openConsoleStreams();

// Absolute form of a path, resolved against the current directory. Windows uses the
// runtime's full-path function. POSIX joins the current directory and the path; a path
// without a ".." component is normalised lexically, one with it is resolved by the system
// (realpath), since ".." after a symbolic link leads to the parent of the link's target, and
// is left joined but unnormalised when it cannot be resolved. An empty path stays empty.
std::string absolutePath(const std::string& path);

// True when anything of the path exists, a file, a folder or a dangling symbolic link.
bool pathExists(const std::string& path);

// ---- Causes of failures -----------------------------------------------------------
// The operations below that open, read, write, rename, replace or delete a file record why
// they failed, as the system tells it, until the next failure: the caller that reports the
// failure asks for it at once.

// Why a file could not be had, in the terms a user acts on; a cause the program has no words
// of its own for keeps the system's text.
enum class FailureCause {
    notFound,        // nothing of the name, where its folder exists
    pathNotFound,    // a folder on the way to it is missing or is a file
    accessDenied,    // not permitted, also a write-protected file or file system
    isDirectory,     // a folder where a file is wanted
    noSpace,         // the disk or the user's quota is full
    heldOpen,        // another program holds it open and shares it with nobody
    notRegularFile,  // a named pipe, a device or a socket where a text file is wanted
    nameTaken,       // something of the new name exists
    outOfMemory,     // the line or the memory for it could not be had
    other,
};

struct Failure {
    FailureCause cause = FailureCause::other;
    // The system's own words for the cause, in the user's language where the system has it
    // (on POSIX the locale's messages, on Windows the user's language), without a line end.
    std::string systemText;
};

// The cause a code of the system stands for: errno on POSIX, a code of GetLastError on
// Windows; one table on each system. ENOENT on POSIX is notFound: whether the folder on the
// way is missing is told only by a look at it, which the operations make (lastFailure).
Failure failureOfSystemCode(long code);

// Why the last of these operations that failed, failed. On POSIX a path that was not found
// is pathNotFound when its folder does not exist (the system says ENOENT for both); on
// Windows a path refused as ERROR_ACCESS_DENIED is isDirectory when it is a folder.
const Failure& lastFailure();

// Records a failure the program finds itself, before it asks the system (a backup name that
// is taken, a line it cannot hold), in the system's words for such a failure.
void recordFailure(FailureCause cause);

// ---- Standard streams --------------------------------------------------------------

// Opens each of the standard descriptors 0, 1 and 2 that is closed on the null device
// ("/dev/null", on Windows "NUL"), so that no file the program opens takes the number of one
// of them and receives what is meant for the console. Called before anything else. Which of
// them were closed is kept: openStandardInput and openStandardOutput give no handle for one.
void openClosedStandardStreams();

// Makes a write to a pipe whose reader has gone, or beyond the file size limit, fail as a
// write instead of ending the process (on POSIX SIGPIPE and SIGXFSZ are ignored; Windows
// sends neither).
void keepRunningWhenWritesFail();

// ---- Folders -----------------------------------------------------------------------
// Directory mode works on one folder, opened once at the start of a run; every operation
// names an entry of that folder by its bare name. On POSIX the folder holds a descriptor of
// the directory and the operations are the ...at calls on it, so each of them acts on the
// directory that was opened, even when its path is renamed or replaced by a link meanwhile.
// On Windows the folder holds its path, and each entry is named by the folder's path, a
// separator and the entry's name.

struct Folder;
struct FolderCloser {
    void operator()(Folder* folder) const noexcept;
};
using FolderHandle = std::unique_ptr<Folder, FolderCloser>;

// Opens a directory as a folder. Returns no handle for an empty path, a path that does not
// exist, one that is not a directory (a link to one counts) and one that cannot be read.
// The path is not resolved: directory mode passes an absolute path (absolutePath), which the
// listing's search pattern shows.
FolderHandle openFolder(const std::string& path);

// Makes the folder's entries as they are now (names made, renamed, removed) reach the disk:
// fsync of its descriptor on POSIX; on Windows the file system keeps its folders itself.
// Returns false when that failed.
bool storeFolderOnDisk(const Folder& folder);

// Takes the folder's lock, held until the folder is closed, so that no other run works on it
// meanwhile. On POSIX an flock on the folder's descriptor; on Windows a named mutex made from
// the folder's volume serial number and file index: nothing appears in the folder. Returns
// false when another run holds the lock. Where the file system has no locks (some network
// shares) the run is not refused: its own files are then guarded by their identity alone,
// and no rename there follows a mere check that the new name is free (renameEntry).
bool lockFolder(Folder& folder);

// True when name can only be an entry of a folder and never leads out of it: not empty, not
// "." or "..", without a separator of any system ('/', '\\') or a NUL byte, and on Windows
// without ':' (a drive or a stream).
bool isBareEntryName(std::string_view name);

// Makes the folder the current directory. Returns false when that failed; the current
// directory is then unchanged.
bool enterFolder(const Folder& folder);

// True when anything of the name exists in the folder, a dangling symbolic link too. Also
// true when it cannot be told, so that a caller that needs a free name never takes it.
bool entryExists(const Folder& folder, const std::string& name);

// Deletes a file of the folder. Never deletes a directory, not even an empty one, nor a file
// that is write-protected: on POSIX one whose mode grants write permission to nobody, on
// Windows one with the read-only attribute.
bool removeEntry(const Folder& folder, const std::string& name);

// Deletes a name the program made itself (a temporary file, a second name it gave a file),
// whatever the file's protection. Never deletes a directory.
bool discardEntry(const Folder& folder, const std::string& name);

// Renames an entry, a file or a directory, and never replaces: fails when anything of the
// new name exists. The backups depend on this; a replacing rename would destroy them. On a
// file system that refuses the flag of such a rename (on Linux RENAME_NOREPLACE, which FUSE
// file systems such as fusefat refuse), a file is linked under the new name and unlinked
// under the old; where it cannot take a second name either (FAT), and for a directory, the
// rename follows a check that the new name is free, and only while the folder's lock is
// held, so that no other run takes the name in between.
bool renameEntry(const Folder& folder, const std::string& from, const std::string& to);

// Renames the file from to the name to, replacing the file of that name, which must not be
// a directory. Other names of the replaced file keep it.
bool replaceEntry(const Folder& folder, const std::string& from, const std::string& to);

// True when another file may take the entry's name by a replacing rename (replaceEntry):
// always on POSIX; on Windows not for a read-only file, whose name Windows never replaces.
bool nameCanBeReplaced(const Folder& folder, const std::string& name);

// Gives the file existing the second name newName: a hard link, which never replaces
// anything. Returns false when the name is taken, and wherever the file cannot take a
// second name: the file system has no hard links (FAT, exFAT, some network shares), the
// entry is a directory, and on Windows it is read-only (its name could not be replaced).
bool linkEntry(const Folder& folder, const std::string& existing, const std::string& newName);

// What tells whether a name still holds the file that was read, unchanged: the file's
// identity (device and file number; on Windows volume serial number and file index), its
// size and its modification time. known is false when the file could not be examined.
struct FileStamp {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // in the system's finest unit

    bool operator==(const FileStamp&) const = default;
};

// True when both stamps are known and name the same file, whatever its size and time.
bool sameFile(const FileStamp& one, const FileStamp& other);

// The entry's stamp; a symbolic link is followed, as reading it follows it.
FileStamp stampOfEntry(const Folder& folder, const std::string& name);

// How a rewritten text took the place of the text it was made from.
enum class Placement {
    placed,
    changed,  // the name no longer held the text that was read, unchanged: nothing replaced
    failed,
};

// Gives the file from, which must be the file written, the name to in place of the file
// there, but only while to holds the text that was read: the same file, size and
// modification time. Both names are checked first. On Linux the two names are then
// exchanged and what was exchanged out is checked again, and exchanged back when it is not
// the text read, so no save between the check and the replacement is lost; a save over the
// rewritten text after the exchange is kept. The text that was replaced loses the name
// from. Where the file system cannot exchange names, and on Windows, the check comes right
// before the replacement. On changed and failed, both names hold what they held before.
Placement replaceIfUnchanged(const Folder& folder, const std::string& from,
                             const FileStamp& written, const std::string& to,
                             const FileStamp& read);

// ---- Directory listings ------------------------------------------------------------

struct Listing;
struct ListingCloser {
    void operator()(Listing* listing) const noexcept;
};
// Released when its owner ends.
using ListingHandle = std::unique_ptr<Listing, ListingCloser>;

// Opens a listing of the folder. Returns no handle when it cannot be listed.
ListingHandle openListing(const Folder& folder);

// The pattern the listing searches: the path the folder was opened with, the separator
// unless the path already ends in '\\' or '/', then '*'.
const std::string& searchPattern(const Listing& listing);

// Delivers the next entry name, without a directory part ("." and ".." included,
// subdirectories alike). Returns false once the listing is exhausted, and again at every
// further call until the listing is rewound.
bool readEntry(Listing& listing, std::string& name);

// The next readEntry starts a fresh listing of the directory as it is at that moment.
void rewindListing(Listing& listing);

// ---- Documents ---------------------------------------------------------------------

// Opens a document, of the current directory unless its name is an absolute path, with the
// application the desktop associates with it, and returns when the opener has done so.
// Never hands a command line to a shell, so no character of the name can run anything.
// Returns whether the opener took it: false when no opener can be started or it ends with a
// failure (xdg-open without a desktop), on Windows when the shell cannot open it. Reports
// nothing.
bool openDocument(const std::string& documentName);

// Shows a document in the terminal through a pager and returns when the user has left it:
// on POSIX the first that can be started of $PAGER (its words split at blanks and tabs, as
// "less -R" is commonly set; no shell sees it), less and more, with the standard streams of
// the program. Returns false when none could be started; on Windows always, as its console
// has no pager that takes a file.
bool pageDocument(const std::string& documentName);

// The help document that the installed program comes with, as an absolute path fixed when
// the program was built (on POSIX the Linux help document in the installation's data
// folder); empty where the help document is looked for beside the program (Windows).
std::string installedHelpDocument();

// The folder of the running program's file, where the zip puts the help document: on
// Windows the folder of the module's file name; empty on POSIX, where the installed help
// document stands in for it.
std::string programFolder();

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

// Opens an existing file for reading, whatever it is (a named pipe or a device too; opening
// a named pipe waits for a writer). Returns no handle when it cannot be opened; a directory
// is never a file that can be opened.
TextFileHandle openForReading(const std::string& path);

// True when path names the file that is open in file: the same device and file number,
// whether path is its own name, a symbolic link or a hard link to it. False when nothing of
// that name exists or it cannot be examined. A character device (a terminal, the null
// device) is never the same file as another: what is written to it is not what is read.
bool namesOpenFile(const std::string& path, const TextFile& file);

// True when the open file is the process's standard output or standard error: the same
// device and file number (on Windows the same volume and file index), a character device
// never. On Windows a standard stream that is a file on disk whose identity cannot be read
// (a handle that Wine inherited from the host) is told by its final path, and counts as the
// file when even that cannot be read: a refusal too many never loses a text.
bool isStandardOutputOrError(const TextFile& file);

// True when path names the process's standard output or standard error, whether by its own
// name or through a link, as isStandardOutputOrError tells it. False when nothing of that
// name exists or it cannot be examined.
bool namesStandardOutputOrError(const std::string& path);

// The process's standard input as a file to read, in binary on every system, as a named
// file is read; a copy of the descriptor, so that closing it leaves the stream itself open.
// No handle when it was closed when the program started, or is a directory.
TextFileHandle openStandardInput();

// The process's standard output as a file to write, in binary on every system, as a named
// file is written; a copy of the descriptor, as for standard input. No handle when it was
// closed when the program started or cannot be had.
TextFileHandle openStandardOutput();

// Opens a file for reading only when it is a regular file or a link to one; anything else
// (a named pipe, a device, a directory) is refused, and opening never waits.
TextFileHandle openRegularFileForReading(const std::string& path);

// Creates a file, or truncates an existing one, for writing. Returns no handle when that
// fails.
TextFileHandle openForWriting(const std::string& path);

// Where a named output goes. A file that is no regular file (a named pipe, a device such as
// the null device or a terminal) takes the text in place. A regular file, or a name that
// holds nothing yet, takes it as a whole, through a file written beside it: the place is
// then the folder of the file the name leads to, a symbolic link followed (its target
// replaced, the link kept), and the entry's name in it. Refused: a directory, a file the
// user may not write to, a name that cannot be examined or whose folder cannot be opened,
// and in a folder that others may write to and whose sticky bit is set, as the kernel's
// protected_symlinks and protected_regular rules have it, a symbolic link and a file owned
// by someone other than the user and the folder's owner. Windows follows no link itself.
enum class OutputKind { wholeFile, inPlace, refused };
struct OutputPlace {
    OutputKind kind = OutputKind::refused;
    FolderHandle folder;  // wholeFile: the folder the output is in
    std::string name;     // wholeFile: its entry in the folder, which may not exist yet
};
OutputPlace findOutputPlace(const std::string& path);

// Gives scratch, a file created in folder to take the place of the entry name, who may read
// and write it. An entry that exists keeps its owner and group (where the process may set
// them) and its permission bits, but never more of them than input has; a new one gets the
// permission bits of input less the umask. An input that is no regular file limits nothing,
// and a new output from it gets what a created file gets (0666 less the umask). On Windows
// an entry that exists gives its attributes and its security descriptor's access list, a
// new one keeps what it was created with.
void giveOutputAccess(const Folder& folder, const std::string& name, const TextFile* input,
                      TextFile& scratch);

// Opens an entry of the folder for reading when it is a regular file or a link to one.
// Anything else (a directory, a named pipe, a device, a socket) is refused, and opening it
// never waits, not even for a named pipe.
TextFileHandle openEntryForReading(const Folder& folder, const std::string& name);

// Creates a new entry of the folder for writing, readable and writable by its owner alone
// (mode 0600 on POSIX). Fails when anything of the name exists, so it never replaces a file.
TextFileHandle createEntry(const Folder& folder, const std::string& name);

// The stamp of an open file.
FileStamp stampOf(const TextFile& file);

// Gives copy, a file the run created and is writing, who may read and write original: on
// POSIX its owner and group (where the process may set them), its POSIX ACL and other
// extended attributes and its permission bits; on Windows its attributes (read-only, hidden,
// system, archive) and its security descriptor's access list. What cannot be given is left
// as copy was created: for its owner alone.
void giveAccessOf(const TextFile& original, TextFile& copy);

// Reads up to size bytes into buffer, which must hold size bytes; requires a file opened
// for reading. Returns the number read, 0 at the end of the file, or a negative number when
// reading failed.
std::ptrdiff_t readBytes(TextFile& file, char* buffer, std::size_t size);

// True when a file opened for reading is a regular file, which can be read more than once;
// false for a named pipe, a device or a file that cannot be examined.
bool isRegularFile(const TextFile& file);

// Makes the next readBytes of a regular file start again at its first byte; requires a file
// opened for reading. Returns false when that failed.
bool rewindToStart(TextFile& file);

// Writes all bytes; requires a file opened for writing and not yet closed. Returns false
// when not all of them could be written; after a failure the file takes no further bytes.
bool writeBytes(TextFile& file, std::string_view bytes);

// Whether a file is closed with its data on the disk, so that a name given to it afterwards
// never names a file that a power loss could leave empty or cut (fdatasync; on Windows
// FlushFileBuffers), or left to the system's cache.
enum class Durability { cached, onDisk };

// Flushes and closes a file opened for writing; requires a non-empty handle from
// openForWriting or createEntry. Returns false when anything written to it could not be
// stored. The handle is empty afterwards.
bool closeAfterWriting(TextFileHandle& file, Durability durability = Durability::cached);

// ---- Seams for tests ---------------------------------------------------------------
// Records of operations, each member starting out as the system's operation, so that a test
// can put its own in place of one of them (a failing one, or one that changes the folder).

// The most bytes of an input that cannot be read twice (a pipe, a terminal, a device) that
// are held in memory while its encoding is decided: 64 MiB.
inline constexpr std::size_t longestHeldInput = std::size_t{64} << 20U;

// The reading and writing of text files, so that a test can make either fail at a point of
// its choosing, let a regular file pass for a pipe and hold less of a pipe than a run does.
struct TextFileOperations {
    std::function<std::ptrdiff_t(TextFile& file, char* buffer, std::size_t size)> read = readBytes;
    std::function<bool(TextFile& file)> rewind = rewindToStart;
    std::function<bool(TextFile& file, std::string_view bytes)> write = writeBytes;
    std::function<bool(const TextFile& file)> readsAgain = isRegularFile;
    std::size_t holdLimit = longestHeldInput;
};

// The folder operations of directory mode.
struct FileOperations {
    std::function<bool(const Folder& folder)> enter = enterFolder;
    std::function<bool(const Folder& folder, const std::string& name)> remove = removeEntry;
    std::function<bool(const Folder& folder, const std::string& from, const std::string& to)>
        rename = renameEntry;
    std::function<bool(const Folder& folder, const std::string& existing,
                       const std::string& newName)>
        link = linkEntry;
    std::function<bool(const Folder& folder, const std::string& name)> replaceable =
        nameCanBeReplaced;
    std::function<Placement(const Folder& folder, const std::string& from, const FileStamp& written,
                            const std::string& to, const FileStamp& read)>
        replace = replaceIfUnchanged;
    // The reading and writing of the texts the run converts.
    TextFileOperations textFiles{};
};

// The help document's opener and pager, the places the document is looked for and whether
// standard output is a terminal, so that a test can record what would be opened or shown and
// put the documents where it likes.
struct DocumentOperations {
    std::function<bool(const std::string& documentName)> open = openDocument;
    std::function<bool(const std::string& documentName)> page = pageDocument;
    std::string installed = installedHelpDocument();
    std::string besideProgram = programFolder();
    bool toTerminal = standardOutputIsInteractive();
};

}  // namespace ryk::platform
