#include "console/console.h"

namespace ryk {

void drainBlock(Console& console) {
    console.out.write(console.buffer.get(), static_cast<std::streamsize>(console.used));
    console.used = 0;
}

// So that a long line of the report is never copied whole.
void writeThrough(Console& console, std::string_view text) {
    drainBlock(console);
    console.out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void flush(Console& console) {
    drainBlock(console);
    console.out.flush();
}

void endLine(Console& console) {
    write(console, '\n');
    if (console.flushEveryLine) {
        flush(console);
    }
}

void writeError(Console& console, std::string_view message) {
    flush(console);
    console.err.write(message.data(), static_cast<std::streamsize>(message.size()));
    console.err.flush();
}

}  // namespace ryk
