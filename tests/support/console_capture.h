// A console whose streams are string streams, so tests can compare the exact bytes.
#pragma once

#include <sstream>
#include <string>

#include "console/console.h"

namespace ryk::test {

struct CapturedConsole {
    std::ostringstream out;
    std::ostringstream err;
    Console console{out, err};

    std::string output() {
        flush(console);
        return out.str();
    }
    std::string errors() { return err.str(); }
};

// Both streams go to one string stream, to check the order in which they were written.
struct MergedConsole {
    std::ostringstream both;
    Console console{both, both};

    std::string output() {
        flush(console);
        return both.str();
    }
};

}  // namespace ryk::test
