// The platform layer with the kinds of file only POSIX systems make in a test: named pipes,
// devices and symbolic links.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/fat_volume.h"
#include "support/named_pipe.h"
#include "support/temporary_directory.h"

namespace ryk::platform {
namespace {

namespace fs = std::filesystem;

std::string readAll(TextFile& file) {
    std::string text;
    std::string buffer(64, '\0');
    for (std::ptrdiff_t count = 0; (count = readBytes(file, buffer.data(), buffer.size())) > 0;) {
        text.append(buffer, 0, static_cast<std::size_t>(count));
    }
    return text;
}

// Where a named output goes: the kind of place, and for a whole file the entry it replaces.
TEST(OutputPlaces, LinksAreFollowedToTheFileTheyLeadTo) {
    test::TemporaryDirectory directory;
    fs::create_directory(directory / "ziel");
    test::writeFile(directory / "ziel" / "echt.txt", "x");
    fs::create_symlink("ziel/echt.txt", directory / "eins");
    fs::create_symlink("eins", directory / "zwei");
    fs::create_symlink("schleife", directory / "schleife");
    fs::create_symlink("ziel/neu.txt", directory / "offen");
    ASSERT_TRUE(test::makeNamedPipe(directory / "rohr"));
    struct Case {
        std::string name;
        OutputKind kind;
        std::string entry;  // wholeFile: the name in its folder
    };
    const std::vector<Case> cases{
        {"zwei", OutputKind::wholeFile, "echt.txt"},
        {"offen", OutputKind::wholeFile, "neu.txt"},
        {"ziel/fehlt.txt", OutputKind::wholeFile, "fehlt.txt"},
        {"schleife", OutputKind::refused, ""},
        {"ziel", OutputKind::refused, ""},
        {"fehlt/a.txt", OutputKind::refused, ""},
        {"ziel/", OutputKind::refused, ""},
        {"rohr", OutputKind::inPlace, ""},
        {"/dev/null", OutputKind::inPlace, ""},
    };
    for (const Case& place : cases) {
        SCOPED_TRACE(place.name);
        const std::string path =
            place.name.starts_with('/') ? place.name : (directory / place.name).string();
        const OutputPlace found = findOutputPlace(path);
        EXPECT_EQ(found.kind, place.kind);
        EXPECT_EQ(found.name, place.entry);
        EXPECT_EQ(found.folder != nullptr, place.kind == OutputKind::wholeFile);
    }
}

TEST(RegularFileInput, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    test::TemporaryDirectory directory;
    const fs::path pipe = directory / "rohr";
    ASSERT_TRUE(test::makeNamedPipe(pipe));
    const test::PipeWatch watch(pipe);
    EXPECT_FALSE(openEntryForReading(*openFolder(directory.path().string()), "rohr"));
    EXPECT_FALSE(watch.releasedAReader());
}

TEST(RegularFileInput, DevicesAreRefusedAndALinkToAFileIsRead) {
    test::TemporaryDirectory directory;
    test::writeFile(directory / "datei", "Text");
    fs::create_symlink(directory / "datei", directory / "verweis");
    fs::create_symlink("/dev/zero", directory / "nullen");
    const FolderHandle folder = openFolder(directory.path().string());
    EXPECT_FALSE(openEntryForReading(*folder, "nullen"));
    TextFileHandle linked = openEntryForReading(*folder, "verweis");
    ASSERT_TRUE(linked);
    EXPECT_EQ(readAll(*linked), "Text");
}

// A symbolic link is an entry of its own: it is named and renamed, never its target.
TEST(Entries, ASymbolicLinkExistsAndGetsASecondNameItselfEvenWhenItPointsNowhere) {
    test::TemporaryDirectory directory;
    test::writeFile(directory / "ziel", "Ziel");
    fs::create_symlink(directory / "ziel", directory / "verweis");
    fs::create_symlink(directory / "fehlt", directory / "ins-leere");
    const FolderHandle folder = openFolder(directory.path().string());
    EXPECT_TRUE(entryExists(*folder, "ins-leere"));
    EXPECT_TRUE(linkEntry(*folder, "verweis", "zweitname"));
    EXPECT_TRUE(fs::is_symlink(directory / "zweitname"));
    EXPECT_TRUE(removeEntry(*folder, "ins-leere"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(directory / "ins-leere")));
}

// Every operation acts on the directory that was opened, wherever its path leads now.
TEST(Folders, AFolderStaysTheDirectoryItWasWhenItsPathIsRenamedAndReplaced) {
    test::TemporaryDirectory root;
    fs::create_directory(root / "texte");
    fs::create_directory(root / "anders");
    test::writeFile(root / "texte" / "a.TXT", "Text");
    const FolderHandle folder = openFolder((root / "texte").string());
    ASSERT_TRUE(folder);
    fs::rename(root / "texte", root / "texte.alt");
    fs::create_directory_symlink(root / "anders", root / "texte");
    EXPECT_TRUE(linkEntry(*folder, "a.TXT", "a.BAK"));
    EXPECT_TRUE(renameEntry(*folder, "a.BAK", "a.TMP"));
    TextFileHandle created = createEntry(*folder, "neu");
    ASSERT_TRUE(created);
    EXPECT_TRUE(closeAfterWriting(created));
    std::set<std::string> moved;
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "texte.alt")) {
        moved.insert(entry.path().filename().string());
    }
    EXPECT_EQ(moved, (std::set<std::string>{"a.TXT", "a.TMP", "neu"}));
    EXPECT_TRUE(fs::is_empty(root / "anders"));
    EXPECT_EQ(searchPattern(*openListing(*folder)), (root / "texte").string() + "/*");
}

// fusefat refuses RENAME_NOREPLACE and hard links: a rename follows a check that the new
// name is free, and only under the folder's lock, so that no other run takes it in between.
TEST(Folders, WithoutRenameFlagsAndLinksARenameUnderTheLockNeverReplaces) {
    test::TemporaryDirectory root;
    const test::FatVolume volume(root.path());
    ASSERT_FALSE(volume.missingTool()) << volume.problem();
    if (!volume.mounted()) {
        GTEST_SKIP() << volume.problem();
    }
    const fs::path texts = volume / "texte";
    fs::create_directory(texts);
    test::writeFile(texts / "a.TXT", "a");
    test::writeFile(texts / "b.TXT", "b");
    fs::create_directory(texts / "d.BAK");
    const FolderHandle folder = openFolder(texts.string());
    ASSERT_TRUE(folder);
    EXPECT_FALSE(linkEntry(*folder, "a.TXT", "a.BAK"));
    EXPECT_FALSE(renameEntry(*folder, "a.TXT", "a.BAK"));
    ASSERT_TRUE(lockFolder(*folder));
    EXPECT_TRUE(renameEntry(*folder, "a.TXT", "a.BAK"));
    EXPECT_FALSE(renameEntry(*folder, "b.TXT", "a.BAK"));
    EXPECT_TRUE(renameEntry(*folder, "d.BAK", "d.TMP"));
    EXPECT_FALSE(renameEntry(*folder, "fehlt", "neu"));
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(texts)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"a.BAK", "b.TXT", "d.TMP"}));
    EXPECT_EQ(test::readFile(texts / "a.BAK"), "a");
    EXPECT_EQ(test::readFile(texts / "b.TXT"), "b");
}

// Until it is given the access of the text it replaces, nobody else may read it.
TEST(Entries, ACreatedEntryIsTheOwnersAlone) {
    test::TemporaryDirectory directory;
    const mode_t saved = ::umask(0);
    TextFileHandle created = createEntry(*openFolder(directory.path().string()), "neu");
    ::umask(saved);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(directory / "neu").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AnyInput, ANamedPipeIsReadAsItsWriterFeedsIt) {
    test::TemporaryDirectory directory;
    const fs::path pipe = directory / "rohr";
    ASSERT_TRUE(test::makeNamedPipe(pipe));
    std::thread writer([&] { EXPECT_TRUE(test::feedNamedPipe(pipe, "aus dem Rohr")); });
    TextFileHandle input = openForReading(pipe.string());
    ASSERT_TRUE(input);
    EXPECT_EQ(readAll(*input), "aus dem Rohr");
    writer.join();
}

// The table of errno: each code the program has words for, and one it has none for, which
// keeps the system's text.
TEST(SystemFailures, EachCodeOfTheTableHasItsCause) {
    const std::vector<std::pair<int, FailureCause>> table{
        {ENOENT, FailureCause::notFound},     {ENOTDIR, FailureCause::pathNotFound},
        {EACCES, FailureCause::accessDenied}, {EPERM, FailureCause::accessDenied},
        {EROFS, FailureCause::accessDenied},  {EISDIR, FailureCause::isDirectory},
        {ENOSPC, FailureCause::noSpace},      {EDQUOT, FailureCause::noSpace},
        {ETXTBSY, FailureCause::heldOpen},    {EEXIST, FailureCause::nameTaken},
        {ENOTEMPTY, FailureCause::nameTaken}, {ENOMEM, FailureCause::outOfMemory},
        {ENOBUFS, FailureCause::outOfMemory}, {EFBIG, FailureCause::other},
        {EIO, FailureCause::other},           {ELOOP, FailureCause::other},
    };
    ::setenv("LC_ALL", "C", 1);
    for (const auto& [code, cause] : table) {
        const Failure failure = failureOfSystemCode(code);
        EXPECT_EQ(failure.cause, cause) << code;
        EXPECT_EQ(failure.systemText, std::strerror(code)) << code;
    }
    ::unsetenv("LC_ALL");
}

// ENOENT is a missing name where the folder exists, a missing folder on the way where not;
// a folder opened as a file is a folder; a failure the program finds itself has the
// system's words for it.
TEST(SystemFailures, TheLastFailureTellsAMissingFolderFromAMissingName) {
    test::TemporaryDirectory directory;
    fs::create_directory(directory / "ordner");
    test::writeFile(directory / "datei", "x");
    const std::vector<std::pair<fs::path, FailureCause>> opened{
        {directory / "fehlt.txt", FailureCause::notFound},
        {directory / "nichtda" / "x.txt", FailureCause::pathNotFound},
        {directory / "datei" / "x.txt", FailureCause::pathNotFound},
        {directory / "ordner", FailureCause::isDirectory},
    };
    for (const auto& [path, cause] : opened) {
        EXPECT_FALSE(openForReading(path.string())) << path;
        EXPECT_EQ(lastFailure().cause, cause) << path;
        if (cause != FailureCause::notFound) {  // writing would create it
            EXPECT_FALSE(openForWriting(path.string())) << path;
            EXPECT_EQ(lastFailure().cause, cause) << path;
        }
    }
    const FolderHandle folder = openFolder((directory / "ordner").string());
    ASSERT_TRUE(folder);
    EXPECT_FALSE(removeEntry(*folder, "fehlt.TMP"));
    EXPECT_EQ(lastFailure().cause, FailureCause::notFound);
    fs::create_directory(directory / "ordner" / "a.TMP");
    EXPECT_FALSE(removeEntry(*folder, "a.TMP"));
    EXPECT_EQ(lastFailure().cause, FailureCause::isDirectory);
    EXPECT_FALSE(renameEntry(*folder, "fehlt.BAK", "a.TMP"));
    EXPECT_EQ(lastFailure().cause, FailureCause::notFound);
    ::setenv("LC_ALL", "C", 1);
    recordFailure(FailureCause::nameTaken);
    EXPECT_EQ(lastFailure().cause, FailureCause::nameTaken);
    EXPECT_EQ(lastFailure().systemText, std::strerror(EEXIST));
    ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace ryk::platform
