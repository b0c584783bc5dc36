// The program's own files in a target directory: the temporary file a rewritten text is
// written to, and the marker that stands while a text is only under its backup's name. A
// run that is stopped may leave them; the next run puts right what they tell and removes
// them.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "convert/output_file.h"
#include "platform/platform.h"

namespace ryk {

// The suffix of a marker, named as a scratch file is (createScratchFile); an earlier version
// named its temporary files after the text (NAME.TXT.<process id>.ryk-neu).
inline constexpr std::string_view markerSuffix = ".ryk-alt";

// Writes a marker that names entryName, the entry about to be found under its backup's name
// only. Returns the marker's name, or nothing when it could not be written whole.
std::string writeMarker(const platform::Folder& folder, ScratchNumbers& numbers,
                        const std::string& entryName);

// How a leftover of a stopped run was put right.
enum class Repair {
    notALeftover,  // any other entry, left alone
    repaired,
    failed,  // what it tells could not be put right, or it could not be removed
};

// When entryName is a file of the program's own that a stopped run left, gives the text it
// names its name back when only the backup holds it, and removes the file, writing a line
// for each step. Does nothing for any other entry.
Repair repairLeftover(Console& console, const platform::Folder& folder,
                      const std::string& entryName, const platform::FileOperations& operations);

}  // namespace ryk
