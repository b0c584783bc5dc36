// The process entry: the only place that knows the process's standard streams.
#include <iostream>

#include "driver/driver.h"
#include "platform/platform.h"

int main(int argumentCount, char* argumentVector[], char* environment[]) {
    ryk::platform::openClosedStandardStreams();
    ryk::platform::keepRunningWhenWritesFail();
    // A console that takes characters gets its own stream in place of the standard stream.
    const ryk::platform::ConsoleStreams consoles = ryk::platform::openConsoleStreams();
    ryk::Console console{consoles.output ? *consoles.output : std::cout,
                         consoles.error ? *consoles.error : std::cerr,
                         ryk::platform::standardOutputIsInteractive(),
                         ryk::platform::standardOutputShowsUtf8()};
    console.ownTextOnOutput = consoles.output ? consoles.ownText : nullptr;
    console.ownTextOnError = consoles.error ? consoles.ownText : nullptr;
    console.controlsShownOnOutput = ryk::platform::standardOutputIsInteractive();
    console.controlsShownOnError = ryk::platform::standardErrorIsInteractive();
    return ryk::runProgram(console, argumentCount, argumentVector, environment);
}
