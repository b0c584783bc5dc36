// One console for the whole fuzzing process, on string streams, as the program keeps one
// console for its whole run: whatever an input leaves in the console's state is carried
// into the next input, and no input pays for setting up a console.
#pragma once

#include "support/console_capture.h"

namespace ryk::fuzz {

using test::CapturedConsole;

// The process's console, its streams emptied.
inline CapturedConsole& emptiedConsole() {
    static CapturedConsole captured;
    captured.out.str({});
    captured.err.str({});
    return captured;
}

}  // namespace ryk::fuzz
