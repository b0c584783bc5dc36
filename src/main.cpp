// The process entry: the only place that knows the process's standard streams.
#include <iostream>

#include "driver/driver.h"
#include "platform/platform.h"

int main(int argumentCount, char* argumentVector[], char* environment[]) {
    ryk::platform::openClosedStandardStreams();
    ryk::platform::keepRunningWhenWritesFail();
    ryk::Console console{std::cout, std::cerr, ryk::platform::standardOutputIsInteractive(),
                         ryk::platform::standardOutputShowsUtf8()};
    return ryk::runProgram(console, argumentCount, argumentVector, environment);
}
