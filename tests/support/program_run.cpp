/*
 * Finds the program under test once, from RYK_PROGRAM or the path of the built file, runs it
 * through the shared process runner, and builds the banner and file name it prints.
 */
#include "support/program_run.h"

#include <cstdlib>

namespace ryk::test {

namespace {

std::filesystem::path locateProgram() {
    const char* chosen = std::getenv("RYK_PROGRAM");
    // absolute resolves against the current directory of that moment, which is why this runs
    // during static initialization.
    return std::filesystem::absolute(chosen != nullptr ? chosen : RYK_PROGRAM_FILE);
}

// Taken when the test executable starts, before any test changes the current directory.
const std::filesystem::path locatedProgram = locateProgram();

}  // namespace

const std::filesystem::path& programUnderTest() { return locatedProgram; }

ProcessResult runProgram(const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDirectory, bool mergeStreams) {
    // Only the first four request fields are set, so the environment is inherited, input is the
    // null device and there is no time limit.
    return runProcess({programUnderTest(), arguments, workingDirectory, mergeStreams});
}

std::string bannerFor(const std::string& fileName) { return "\n" + fileName + " Basic v1.140: \n"; }

std::string programFileName() { return RYK_PROGRAM_FILE; }

}  // namespace ryk::test
