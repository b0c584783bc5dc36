// The platform layer with the kinds of file only POSIX systems make in a test: named pipes,
// devices and symbolic links.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/platform.h"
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

TEST(RegularFileInput, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    test::TemporaryDirectory directory;
    const fs::path pipe = directory / "rohr";
    ASSERT_TRUE(test::makeNamedPipe(pipe));
    const test::PipeWatch watch(pipe);
    EXPECT_FALSE(openForReading(pipe.string(), InputKind::regularFile));
    EXPECT_FALSE(watch.releasedAReader());
}

TEST(RegularFileInput, DevicesAndFoldersAreRefusedAndALinkToAFileIsRead) {
    test::TemporaryDirectory directory;
    test::writeFile(directory / "datei", "Text");
    fs::create_symlink(directory / "datei", directory / "verweis");
    EXPECT_FALSE(openForReading("/dev/zero", InputKind::regularFile));
    EXPECT_FALSE(openForReading(directory.path().string(), InputKind::regularFile));
    TextFileHandle linked =
        openForReading((directory / "verweis").string(), InputKind::regularFile);
    ASSERT_TRUE(linked);
    EXPECT_EQ(readAll(*linked), "Text");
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

}  // namespace
}  // namespace ryk::platform
