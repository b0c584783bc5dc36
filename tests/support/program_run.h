// Runs the built program in a directory of the test's choosing.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace ryk::test {

// The program under test: RYK_PROGRAM when set, else the built program in the directory
// the test executable was started in.
const std::filesystem::path& programUnderTest();

ProcessResult runProgram(const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory, bool mergeStreams = false);

// What the program prints before any switch: the banner for the name it was started as.
std::string bannerFor(const std::string& programFileName);

// The program's file name as the banner shows it.
std::string programFileName();

}  // namespace ryk::test
