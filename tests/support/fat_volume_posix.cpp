#include "support/fat_volume.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "support/process.h"
#include "support/temporary_directory.h"

namespace ryk::test {

namespace fs = std::filesystem;

namespace {

// Through PATH, and in the administrator's folders, which a user's PATH often lacks.
fs::path findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        const fs::path candidate = fs::path(directory) / name;
        if (!directory.empty() && fs::exists(candidate)) {
            return candidate;
        }
    }
    return {};
}

// A mount point is another device than the folder it is in.
bool isMountPoint(const fs::path& path) {
    struct stat point {};
    struct stat parent {};
    return ::stat(path.c_str(), &point) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 &&
           point.st_dev != parent.st_dev;
}

constexpr std::uintmax_t imageSize = std::uintmax_t{8} << 20U;

}  // namespace

FatVolume::FatVolume(const fs::path& where) : mountPoint_(where / "fat") {
    const fs::path mkfs = findTool("mkfs.vfat");
    const fs::path fusefat = findTool("fusefat");
    if (mkfs.empty() || fusefat.empty()) {
        missingTool_ = true;
        problem_ =
            "mkfs.vfat (dosfstools) or fusefat is not installed: "
            "tools/install-debian-packages test";
        return;
    }
    const fs::path image = where / "fat.img";
    writeFile(image, "");
    fs::resize_file(image, imageSize);
    fs::create_directory(mountPoint_);
    const ProcessResult made = runProcess({mkfs, {image.string()}, where, true});
    if (made.status != 0) {
        problem_ = "mkfs.vfat failed: " + made.out;
        return;
    }
    // fusefat goes into the background once the volume is mounted.
    const ProcessResult mounting =
        runProcess({fusefat, {"-o", "rw+", image.string(), mountPoint_.string()}, where, true});
    mounted_ = mounting.status == 0 && isMountPoint(mountPoint_);
    if (!mounted_) {
        problem_ = "FUSE cannot be mounted on this machine (fusefat: status " +
                   std::to_string(mounting.status) + ", " + mounting.out + ")";
    }
}

// The file system's process may still be busy with the last call for a moment.
FatVolume::~FatVolume() {
    if (!mounted_) {
        return;
    }
    const fs::path fusermount = findTool("fusermount");
    for (int attempt = 0; attempt < 50 && isMountPoint(mountPoint_); ++attempt) {
        runProcess({fusermount, {"-u", mountPoint_.string()}, mountPoint_.parent_path(), true});
        if (isMountPoint(mountPoint_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

}  // namespace ryk::test
