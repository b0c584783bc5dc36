#include "console/console.h"

namespace ryk {

void handToStandardOutput(Console& console, std::string_view bytes) {
    if (console.presentation != nullptr) {
        console.presentation(console.out, bytes);
    } else {
        console.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

void presentStandardOutput(Console& console, Presentation presentation) {
    drain(console.pending, toStandardOutput(console));
    console.presentation = presentation;
}

void flush(Console& console) {
    drain(console.pending, toStandardOutput(console));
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
