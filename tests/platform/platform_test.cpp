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

    std::string path(const std::string& name) const { return (directory / name).string(); }
};

TEST_F(Platform, RenameNeverReplacesAFile) {
    test::writeFile(path("alt"), "alt");
    test::writeFile(path("neu"), "neu");
    EXPECT_FALSE(renameWithoutReplacing(path("alt"), path("neu")));
    EXPECT_EQ(test::readFile(path("alt")), "alt");
    EXPECT_EQ(test::readFile(path("neu")), "neu");
}

TEST_F(Platform, RenameNeverReplacesADirectoryNorMovesIntoIt) {
    test::writeFile(path("datei"), "bleibt");
    fs::create_directory(path("ordner"));
    EXPECT_FALSE(renameWithoutReplacing(path("datei"), path("ordner")));
    EXPECT_EQ(test::readFile(path("datei")), "bleibt");
    EXPECT_TRUE(fs::is_empty(path("ordner")));
}

TEST_F(Platform, RenameMovesFilesAndDirectoriesToFreeNames) {
    test::writeFile(path("a"), "text");
    fs::create_directory(path("d"));
    EXPECT_TRUE(renameWithoutReplacing(path("a"), path("b")));
    EXPECT_TRUE(renameWithoutReplacing(path("d"), path("e")));
    EXPECT_EQ(test::readFile(path("b")), "text");
    EXPECT_FALSE(fs::exists(path("a")));
    EXPECT_TRUE(fs::is_directory(path("e")));
}

TEST_F(Platform, RenameOfAMissingFileFails) {
    EXPECT_FALSE(renameWithoutReplacing(path("fehlt"), path("neu")));
    EXPECT_FALSE(fs::exists(path("neu")));
}

TEST_F(Platform, RemoveDeletesFilesButNeverDirectories) {
    test::writeFile(path("datei"), "x");
    fs::create_directory(path("leer"));
    EXPECT_TRUE(removeFile(path("datei")));
    EXPECT_FALSE(fs::exists(path("datei")));
    EXPECT_FALSE(removeFile(path("leer")));
    EXPECT_TRUE(fs::is_directory(path("leer")));
    EXPECT_FALSE(removeFile(path("fehlt")));
}

TEST_F(Platform, ListingDeliversEveryEntryAndRewindsToTheDirectoryAsItIsNow) {
    test::writeFile(path("a.TXT"), "");
    fs::create_directory(path("sub"));
    ListingHandle listing = openListing(directory.path().string());
    ASSERT_TRUE(listing);
    std::set<std::string> names;
    std::string name;
    while (readEntry(*listing, name)) {
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "a.TXT", "sub"}));
    EXPECT_FALSE(readEntry(*listing, name));
    fs::remove(path("a.TXT"));
    test::writeFile(path("b.BAK"), "");
    rewindListing(*listing);
    names.clear();
    while (readEntry(*listing, name)) {
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "b.BAK", "sub"}));
}

TEST_F(Platform, SearchPatternIsThePathAsGivenWithOneSeparatorAndAStar) {
    const std::string absolute = directory.path().string();
    const char separator = pathSeparator();
    ListingHandle plain = openListing(absolute);
    ListingHandle trailing = openListing(absolute + separator);
    ASSERT_TRUE(plain && trailing);
    EXPECT_EQ(searchPattern(*plain), absolute + separator + "*");
    EXPECT_EQ(searchPattern(*trailing), absolute + separator + "*");
    fs::create_directory(path("Texte"));
    ASSERT_TRUE(changeDirectory(absolute));
    ListingHandle relative = openListing("Texte");
    ASSERT_TRUE(relative);
    EXPECT_EQ(searchPattern(*relative), "Texte" + std::string(1, separator) + "*");
}

TEST_F(Platform, ListingOpensOnlyExistingDirectories) {
    test::writeFile(path("datei"), "");
    EXPECT_FALSE(openListing(""));
    EXPECT_FALSE(openListing(path("fehlt")));
    EXPECT_FALSE(openListing(path("datei")));
}

TEST_F(Platform, AbsolutePathResolvesAgainstTheCurrentDirectory) {
    ASSERT_TRUE(changeDirectory(directory.path().string()));
    const std::string separator(1, pathSeparator());
    EXPECT_EQ(absolutePath("x"), directory.path().string() + separator + "x");
    EXPECT_EQ(absolutePath("a" + separator + ".." + separator + "b"),
              directory.path().string() + separator + "b");
    EXPECT_EQ(absolutePath(directory.path().string()), directory.path().string());
    EXPECT_EQ(absolutePath(""), "");
}

TEST_F(Platform, ChangeDirectoryReportsFailure) {
    EXPECT_FALSE(changeDirectory(path("fehlt")));
    EXPECT_TRUE(changeDirectory(directory.path().string()));
    EXPECT_TRUE(fs::equivalent(fs::current_path(), directory.path()));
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
    ASSERT_GT(count, 0);
    EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(count)), "eins\nzwei");
    EXPECT_EQ(readBytes(*input, buffer.data(), buffer.size()), 0);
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
    std::error_code noSymbolicLinks;
    fs::create_symlink(path("datei"), path("verweis"), noSymbolicLinks);
    fs::create_symlink(path("fehlt"), path("ins-leere"), noSymbolicLinks);
    if (!noSymbolicLinks) {
        same.emplace_back("verweis");
        others.emplace_back("ins-leere");
    }
    TextFileHandle file = openForReading(path("datei"));
    ASSERT_TRUE(file);
    for (const std::string& name : same) {
        EXPECT_TRUE(namesOpenFile(path(name), *file)) << name;
    }
    for (const std::string& name : others) {
        EXPECT_FALSE(namesOpenFile(path(name), *file)) << name;
    }
}

}  // namespace
}  // namespace ryk::platform
