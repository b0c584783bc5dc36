// A FAT file system of its own for a test, in user space (Debian's fusefat on FUSE): no hard
// links, no rename flags. POSIX only; tools/install-debian-packages installs what it needs.
#pragma once

#include <filesystem>
#include <string>

namespace ryk::test {

class FatVolume {
public:
    // Makes an image in the folder where and mounts it on where/fat.
    explicit FatVolume(const std::filesystem::path& where);
    ~FatVolume();
    FatVolume(const FatVolume&) = delete;
    FatVolume& operator=(const FatVolume&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    // Why the volume is not mounted: a tool is missing (missingTool), or the machine mounts
    // no FUSE file system.
    [[nodiscard]] const std::string& problem() const { return problem_; }
    [[nodiscard]] bool missingTool() const { return missingTool_; }
    [[nodiscard]] const std::filesystem::path& path() const { return mountPoint_; }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const {
        return mountPoint_ / name;
    }

private:
    std::filesystem::path mountPoint_;
    bool mounted_ = false;
    bool missingTool_ = false;
    std::string problem_;
};

}  // namespace ryk::test
