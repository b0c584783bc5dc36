// The platform layer against real directories: directory mode's safety rests on it.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/temporary_directory.h"

namespace ryk::platform {
namespace {

namespace fs = std::filesystem;

class Platform : public testing::Test {
protected:
    test::CurrentDirectoryGuard guard;
    test::TemporaryDirectory directory;

    // Joins a name onto the temporary directory and returns it as a string, because the platform
    // calls take plain strings.
    std::string path(const std::string& name) const { return (directory / name).string(); }
    // Opens the temporary directory as a folder for the entry operations. It uses EXPECT rather
    // than ASSERT because googletest's ASSERT macros only work in functions that return void.
    FolderHandle folder() const {
        FolderHandle opened = openFolder(directory.path().string());
        EXPECT_TRUE(opened);
        return opened;
    }
};

// Reads entries until readEntry reports the end, so the listing is left at its end afterwards. A
// set makes the comparison independent of the order the system lists entries in.
std::set<std::string> namesIn(Listing& listing) {
    std::set<std::string> names;
    std::string name;
    while (readEntry(listing, name)) {
        names.insert(name);
    }
    return names;
}

// Only an existing directory opens: the empty path, a missing name and a regular file are all
// refused.
TEST_F(Platform, FoldersOpenOnlyOnExistingDirectories) {
    test::writeFile(path("datei"), "");
    EXPECT_TRUE(openFolder(directory.path().string()));
    EXPECT_FALSE(openFolder(""));
    EXPECT_FALSE(openFolder(path("fehlt")));
    EXPECT_FALSE(openFolder(path("datei")));
}

// Unlike a plain POSIX rename, renaming onto a taken name must fail and leave both files' contents
// as they were.
TEST_F(Platform, RenameNeverReplacesAFile) {
    test::writeFile(path("alt"), "alt");
    test::writeFile(path("neu"), "neu");
    EXPECT_FALSE(renameEntry(*folder(), "alt", "neu"));
    EXPECT_EQ(test::readFile(path("alt")), "alt");
    EXPECT_EQ(test::readFile(path("neu")), "neu");
}

// A directory as the target neither gets replaced nor receives the file: the file keeps its text
// and the directory stays empty.
TEST_F(Platform, RenameNeverReplacesADirectoryNorMovesIntoIt) {
    test::writeFile(path("datei"), "bleibt");
    fs::create_directory(path("ordner"));
    EXPECT_FALSE(renameEntry(*folder(), "datei", "ordner"));
    EXPECT_EQ(test::readFile(path("datei")), "bleibt");
    EXPECT_TRUE(fs::is_empty(path("ordner")));
}

// One folder handle serves several operations in a row.
TEST_F(Platform, RenameMovesFilesAndDirectoriesToFreeNames) {
    test::writeFile(path("a"), "text");
    fs::create_directory(path("d"));
    const FolderHandle opened = folder();
    EXPECT_TRUE(renameEntry(*opened, "a", "b"));
    EXPECT_TRUE(renameEntry(*opened, "d", "e"));
    EXPECT_EQ(test::readFile(path("b")), "text");
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_TRUE(fs::is_directory(path("e")));
}

TEST_F(Platform, RenameOfAMissingFileFails) {
    EXPECT_FALSE(renameEntry(*folder(), "fehlt", "neu"));
    EXPECT_FALSE(fs::exists(path("neu")));
}

// The hard link "zweitname" still reads "vorher" after the replacement. So the old file is
// unlinked from the name "alt", not overwritten in place. A directory cannot be the target, and a
// failed replacement leaves both names as they were.
TEST_F(Platform, ReplaceTakesTheNameOfAFileThatKeepsItsOtherNames) {
    test::writeFile(path("alt"), "vorher");
    test::writeFile(path("neu"), "nachher");
    fs::create_hard_link(path("alt"), path("zweitname"));
    fs::create_directory(path("ordner"));
    const FolderHandle opened = folder();
    EXPECT_TRUE(replaceEntry(*opened, "neu", "alt"));
    EXPECT_EQ(test::readFile(path("alt")), "nachher");
    EXPECT_EQ(test::readFile(path("zweitname")), "vorher");
    EXPECT_FALSE(fs::exists(path("neu")));
    EXPECT_FALSE(replaceEntry(*opened, "alt", "ordner"));
    EXPECT_TRUE(fs::is_directory(path("ordner")));
    EXPECT_EQ(test::readFile(path("alt")), "nachher");
}

// The rewritten file "neu" takes the name "alt" only while "alt" holds the text as it was read.
TEST_F(Platform, AReplacementTakesTheNameOnlyWhileItHoldsTheTextRead) {
    // Each case changes the folder in one way between taking the stamps and the replacement. If
    // nothing changed, the file is placed. If "alt" was rewritten in place or saved anew by a
    // rename, the result is changed. If the written file itself was swapped, the result is failed.
    enum class Change { none, writtenInPlace, savedByRename, writtenFileSwapped };
    const std::vector<std::pair<Change, Placement>> cases = {
        {Change::none, Placement::placed},
        {Change::writtenInPlace, Placement::changed},
        {Change::savedByRename, Placement::changed},
        {Change::writtenFileSwapped, Placement::failed}};
    for (const auto& [change, expected] : cases) {
        test::writeFile(directory / "alt", "Text");
        const FolderHandle opened = folder();
        TextFileHandle text = openEntryForReading(*opened, "alt");
        ASSERT_TRUE(text);
        const FileStamp read = stampOf(*text);
        // Closes the reading handle, so from here on only the stamp stands for the text as read.
        text.reset();
        TextFileHandle created = createEntry(*opened, "neu");
        ASSERT_TRUE(created);
        // The stamp of the file as created lets the replacement notice when "neu" is no longer the
        // file this test wrote.
        const FileStamp written = stampOf(*created);
        ASSERT_TRUE(writeBytes(*created, "Neu"));
        ASSERT_TRUE(closeAfterWriting(created));
        if (change == Change::writtenInPlace) {
            test::writeFile(directory / "alt", "Text, bearbeitet");
        } else if (change == Change::savedByRename) {
            test::writeFile(directory / "gespeichert", "Gespeichert");
            fs::rename(directory / "gespeichert", directory / "alt");
        } else if (change == Change::writtenFileSwapped) {
            test::writeFile(directory / "fremd", "Fremd");
            fs::rename(directory / "fremd", directory / "neu");
        }
        // Taken just before the call, so the cases that must not place anything can check that
        // both names still hold exactly these texts.
        const std::string before = test::readFile(directory / "alt");
        const std::string beside = test::readFile(directory / "neu");
        EXPECT_EQ(replaceIfUnchanged(*opened, "neu", written, "alt", read), expected);
        if (expected == Placement::placed) {
            EXPECT_EQ(test::readFile(directory / "alt"), "Neu");
            EXPECT_FALSE(fs::exists(directory / "neu"));
        } else {
            EXPECT_EQ(test::readFile(directory / "alt"), before);
            EXPECT_EQ(test::readFile(directory / "neu"), beside);
        }
        // Clears "neu" for the next case, since createEntry refuses a taken name.
        fs::remove(directory / "neu");
    }
}

TEST(EntryNames, OnlyABareNameIsAnEntryOfTheFolder) {
    // Dots, including a name of only dots before the extension, and blanks are allowed inside a
    // bare name.
    for (const char* name : {"a.TXT", "notiz.txt", "...TXT", "a b.TXT"}) {
        EXPECT_TRUE(isBareEntryName(name)) << name;
    }
    // The empty name, "." and "..", and any name holding either separator are refused on every
    // platform.
    for (const char* name :
         {"", ".", "..", "../a.TXT", "/a.TXT", "b/a.TXT", "..\\a.TXT", "b\\a.TXT"}) {
        EXPECT_FALSE(isBareEntryName(name)) << name;
    }
    // The explicit length keeps the embedded null byte and the characters after it in the string;
    // a C string would end at the null.
    EXPECT_FALSE(isBareEntryName(std::string("a.TXT\0/x", 9)));
    // A colon names a drive or a stream on Windows only.
    EXPECT_EQ(isBareEntryName("C:a.TXT"), pathSeparator() == '/');
}

// A link adds a second name for the same file, as fs::equivalent confirms. It fails on a taken
// name, on a directory as the source and on a missing source, and creates nothing when it fails.
TEST_F(Platform, ALinkIsASecondNameThatNeverReplaces) {
    test::writeFile(path("datei"), "Text");
    test::writeFile(path("belegt"), "bleibt");
    fs::create_directory(path("ordner"));
    const FolderHandle opened = folder();
    EXPECT_TRUE(linkEntry(*opened, "datei", "zweitname"));
    EXPECT_TRUE(fs::equivalent(path("datei"), path("zweitname")));
    EXPECT_FALSE(linkEntry(*opened, "datei", "belegt"));
    EXPECT_EQ(test::readFile(path("belegt")), "bleibt");
    EXPECT_FALSE(linkEntry(*opened, "ordner", "ordner2"));
    EXPECT_FALSE(linkEntry(*opened, "fehlt", "neu"));
    EXPECT_FALSE(fs::exists(path("ordner2")));
    EXPECT_FALSE(fs::exists(path("neu")));
}

TEST_F(Platform, RemoveDeletesFilesButNeverDirectoriesNorWriteProtectedFiles) {
    test::writeFile(path("datei"), "x");
    test::writeFile(path("geschuetzt"), "bleibt");
    // Removes every write bit, so the file is write-protected for everyone.
    fs::permissions(path("geschuetzt"),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(path("leer"));
    const FolderHandle opened = folder();
    EXPECT_TRUE(removeEntry(*opened, "datei"));
    EXPECT_FALSE(fs::exists(path("datei")));
    EXPECT_FALSE(removeEntry(*opened, "geschuetzt"));
    EXPECT_EQ(test::readFile(path("geschuetzt")), "bleibt");
    EXPECT_FALSE(removeEntry(*opened, "leer"));
    // Neither removeEntry nor discardEntry touches a directory, even an empty one.
    EXPECT_FALSE(discardEntry(*opened, "leer"));
    EXPECT_TRUE(fs::is_directory(path("leer")));
    EXPECT_FALSE(removeEntry(*opened, "fehlt"));
    // Restores the owner's write permission so the temporary directory can be cleared up after the
    // test.
    fs::permissions(path("geschuetzt"), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Platform, EntriesExistAsFilesAndDirectories) {
    test::writeFile(path("datei"), "");
    fs::create_directory(path("ordner"));
    const FolderHandle opened = folder();
    // A directory counts as an existing entry too, not only a file.
    EXPECT_TRUE(entryExists(*opened, "datei"));
    EXPECT_TRUE(entryExists(*opened, "ordner"));
    EXPECT_FALSE(entryExists(*opened, "fehlt"));
}

TEST_F(Platform, EntriesAreCreatedOnlyUnderFreeNames) {
    test::writeFile(path("belegt"), "bleibt");
    const FolderHandle opened = folder();
    TextFileHandle created = createEntry(*opened, "neu");
    ASSERT_TRUE(created);
    EXPECT_TRUE(writeBytes(*created, "Text"));
    EXPECT_TRUE(closeAfterWriting(created));
    EXPECT_EQ(test::readFile(path("neu")), "Text");
    EXPECT_FALSE(createEntry(*opened, "belegt"));
    EXPECT_EQ(test::readFile(path("belegt")), "bleibt");
}

TEST_F(Platform, EntriesAreReadWhenTheyAreRegularFiles) {
    test::writeFile(path("datei"), "Text");
    fs::create_directory(path("ordner"));
    const FolderHandle opened = folder();
    TextFileHandle file = openEntryForReading(*opened, "datei");
    ASSERT_TRUE(file);
    std::string buffer(64, '\0');
    // All four bytes of "Text" arrive in one read, since the buffer holds 64.
    EXPECT_EQ(readBytes(*file, buffer.data(), buffer.size()), 4);
    EXPECT_FALSE(openEntryForReading(*opened, "ordner"));
    EXPECT_FALSE(openEntryForReading(*opened, "fehlt"));
}

// The first listing includes "." and "..". After the end, readEntry keeps failing. After a rewind,
// the listing shows the removed "a.TXT" gone and the new "b.BAK" present.
TEST_F(Platform, ListingDeliversEveryEntryAndRewindsToTheDirectoryAsItIsNow) {
    test::writeFile(path("a.TXT"), "");
    fs::create_directory(path("sub"));
    const FolderHandle opened = folder();
    ListingHandle listing = openListing(*opened);
    ASSERT_TRUE(listing);
    EXPECT_EQ(namesIn(*listing), (std::set<std::string>{".", "..", "a.TXT", "sub"}));
    std::string name;
    EXPECT_FALSE(readEntry(*listing, name));
    fs::remove(path("a.TXT"));
    test::writeFile(path("b.BAK"), "");
    rewindListing(*listing);
    EXPECT_EQ(namesIn(*listing), (std::set<std::string>{".", "..", "b.BAK", "sub"}));
}

TEST_F(Platform, TwoListingsOfAFolderKeepTheirOwnPlaces) {
    test::writeFile(path("a"), "");
    const FolderHandle opened = folder();
    ListingHandle first = openListing(*opened);
    ASSERT_TRUE(first);
    // Three names: ".", ".." and "a".
    EXPECT_EQ(namesIn(*first).size(), 3U);
    // The second listing, opened after the first was read to its end, still starts at the
    // beginning, so the two do not share a position.
    ListingHandle second = openListing(*opened);
    ASSERT_TRUE(second);
    EXPECT_EQ(namesIn(*second).size(), 3U);
}

TEST_F(Platform, SearchPatternIsTheFoldersPathWithOneSeparatorAndAStar) {
    const std::string absolute = directory.path().string();
    const char separator = pathSeparator();
    const FolderHandle plain = openFolder(absolute);
    // A path that already ends in a separator must not yield a doubled separator before the star.
    const FolderHandle trailing = openFolder(absolute + separator);
    ASSERT_TRUE(plain && trailing);
    EXPECT_EQ(searchPattern(*openListing(*plain)), absolute + separator + "*");
    EXPECT_EQ(searchPattern(*openListing(*trailing)), absolute + separator + "*");
}

TEST_F(Platform, EnteringAFolderMakesItTheCurrentDirectory) {
    EXPECT_TRUE(enterFolder(*folder()));
    // Compares the directories themselves rather than the spellings of their paths.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory.path()));
}

TEST_F(Platform, AbsolutePathResolvesAgainstTheCurrentDirectory) {
    // Sets the current directory; the fixture's guard is there for tests that change it.
    fs::current_path(directory.path());
    // Where ".." is resolved by the system, both steps of the path have to exist.
    fs::create_directory(directory / "a");
    fs::create_directory(directory / "b");
    const std::string separator(1, pathSeparator());
    // A relative name is joined to the current directory with one separator.
    EXPECT_EQ(absolutePath("x"), directory.path().string() + separator + "x");
    // "a/../b" must come out as the directory's "b" entry.
    EXPECT_EQ(absolutePath("a" + separator + ".." + separator + "b"),
              directory.path().string() + separator + "b");
    // An absolute path comes back unchanged, and the empty path stays empty.
    EXPECT_EQ(absolutePath(directory.path().string()), directory.path().string());
    EXPECT_EQ(absolutePath(""), "");
}

TEST_F(Platform, TextFilesRoundTripAndDirectoriesCannotBeRead) {
    TextFileHandle output = openForWriting(path("t"));
    ASSERT_TRUE(output);
    EXPECT_TRUE(writeBytes(*output, "eins\nzwei"));
    EXPECT_TRUE(closeAfterWriting(output));
    TextFileHandle input = openForReading(path("t"));
    ASSERT_TRUE(input);
    std::string buffer(64, '\0');
    const std::ptrdiff_t count = readBytes(*input, buffer.data(), buffer.size());
    // Checked before the cast, so a negative count, which signals a failed read, never becomes a
    // huge length.
    ASSERT_GT(count, 0);
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(count)), "eins\nzwei");
    // A read at the end of the file delivers 0 bytes.
    EXPECT_EQ(readBytes(*input, buffer.data(), buffer.size()), 0);
    // Directories are refused for reading and for writing, and a missing file is refused for
    // reading.
    EXPECT_FALSE(openForReading(directory.path().string()));
    EXPECT_FALSE(openForReading(path("fehlt")));
    EXPECT_FALSE(openForWriting(directory.path().string()));
}

TEST_F(Platform, EveryNameOfAnOpenFileIsKnownAndNoOther) {
    test::writeFile(path("datei"), "Text");
    test::writeFile(path("andere"), "Text");
    fs::create_hard_link(path("datei"), path("zweitname"));
    std::vector<std::string> same = {"datei", "zweitname"};
    std::vector<std::string> others = {"andere", "fehlt"};
    // The error_code overloads report a failure instead of throwing. Where symbolic links cannot
    // be created, their cases are simply left out.
    std::error_code noSymbolicLinks;
    fs::create_symlink(path("datei"), path("verweis"), noSymbolicLinks);
    fs::create_symlink(path("fehlt"), path("ins-leere"), noSymbolicLinks);
    if (!noSymbolicLinks) {
        same.emplace_back("verweis");
        others.emplace_back("ins-leere");
    }
    // The file is opened by path. The checks then compare other paths against this open file.
    TextFileHandle file = openForReading(path("datei"));
    ASSERT_TRUE(file);
    for (const std::string& name : same) {
        // The hard link and a symbolic link to the file both name it.
        EXPECT_TRUE(namesOpenFile(path(name), *file)) << name;
    }
    for (const std::string& name : others) {
        // A different file with the same text, a missing name and a dangling symbolic link do not
        // name it.
        EXPECT_FALSE(namesOpenFile(path(name), *file)) << name;
    }
}

// The encoding of a text is decided by reading it once before it is converted.
TEST_F(Platform, ARegularFileIsReadAgainFromItsStart) {
    test::writeFile(path("t"), "eins\nzwei");
    TextFileHandle input = openForReading(path("t"));
    ASSERT_TRUE(input);
    EXPECT_TRUE(isRegularFile(*input));
    std::string buffer(64, '\0');
    // Nine bytes, "eins\nzwei" (4 + 1 + 4), then 0 at the end of the file.
    ASSERT_EQ(readBytes(*input, buffer.data(), buffer.size()), 9);
    EXPECT_EQ(readBytes(*input, buffer.data(), buffer.size()), 0);
    ASSERT_TRUE(rewindToStart(*input));
    std::string again(64, '\0');
    ASSERT_EQ(readBytes(*input, again.data(), again.size()), 9);
    // Both buffers start zero-filled and receive the same nine bytes, so equal buffers mean the
    // second read delivered the same text from the start.
    EXPECT_EQ(again, buffer);
}

}  // namespace
}  // namespace ryk::platform
