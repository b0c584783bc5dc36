// The part of the text files that does not depend on the system: files that appear under
// their name only when they are complete.
#include "platform/system_file.h"

namespace ryk::platform {

namespace {

// Moves a completely written file to its name, or removes it when it is not complete.
bool putInPlace(const Placement& placement, bool complete) {
    if (complete && renameWithoutReplacing(placement.temporaryPath, placement.finalPath)) {
        return true;
    }
    removeFile(placement.temporaryPath);
    return false;
}

}  // namespace

TextFileHandle openForWritingWhole(const std::string& path) {
    std::string temporaryPath = path + "." + std::to_string(currentProcessId()) + ".ryk-neu";
    TextFileHandle file = createNewFile(temporaryPath);
    if (file) {
        placementOf(*file) = {std::move(temporaryPath), path};
    }
    return file;
}

bool closeAfterWriting(TextFileHandle& file) {
    bool stored = closeStoringEverything(*file);
    const Placement& placement = placementOf(*file);
    if (!placement.temporaryPath.empty()) {
        stored = putInPlace(placement, stored);
    }
    file.reset();
    return stored;
}

}  // namespace ryk::platform
