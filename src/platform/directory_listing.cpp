// Directory listings on the runtime's POSIX-style calls, which both the C library of POSIX
// systems and the Windows runtime provide: one implementation for every platform, on a
// directory stream that each system opens on its folder.
#include "platform/system_file.h"

namespace ryk::platform {

struct Listing {
    DIR* directory;
    std::string pattern;
};

namespace {

bool endsInSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

}  // namespace

void ListingCloser::operator()(Listing* listing) const noexcept {
    closedir(listing->directory);
    delete listing;
}

ListingHandle openListing(const Folder& folder) {
    DIR* directory = openDirectoryStream(folder);
    if (directory == nullptr) {
        return nullptr;
    }
    std::string pattern = folderPath(folder);
    if (!endsInSeparator(pattern)) {
        pattern += pathSeparator();
    }
    pattern += '*';
    return ListingHandle(new Listing{directory, std::move(pattern)});
}

const std::string& searchPattern(const Listing& listing) { return listing.pattern; }

bool readEntry(Listing& listing, std::string& name) {
    const dirent* entry = readdir(listing.directory);
    if (entry == nullptr) {
        return false;
    }
    name.assign(entry->d_name);  // NOLINT(cppcoreguidelines-pro-bounds-array-to-pointer-decay)
    return true;
}

void rewindListing(Listing& listing) { rewinddir(listing.directory); }

}  // namespace ryk::platform
