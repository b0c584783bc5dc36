#include "platform/console.h"

namespace ryk {

void drainBlock(Console& console) {
    console.out.write(console.pending.data(), static_cast<std::streamsize>(console.pending.size()));
    console.pending.clear();
}

// A text as long as a block goes to the stream directly, so that it is never copied whole.
void writeBeyondBlock(Console& console, std::string_view text) {
    drainBlock(console);
    if (text.size() < consoleBlockSize) {
        console.pending.append(text);
    } else {
        console.out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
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
