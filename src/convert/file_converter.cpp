#include "convert/file_converter.h"

#include <cstring>
#include <string_view>

#include "convert/replacement_walk.h"
#include "platform/platform.h"

namespace ryk {

namespace {

constexpr std::string_view heading =
    "\nDatei mit Umlaute als 1. und Neu und ohne als 2. oeffenen!\n"
    "----------------------------------------------------------";
static_assert(heading.size() == 118);
constexpr std::string_view columnHeader =
    "Zeile(Laenge): an Position ... Austausch [Von -> Zu], ...";

constexpr std::size_t fileBlockSize = std::size_t{1} << 16;

// How a line read from the input ended.
enum class LineEnd {
    lineFeed,
    carriageReturnLineFeed,  // written back as it came, so files from Windows keep their ends
    endOfInput,
    readError,
};

struct LineReader {
    platform::TextFile& file;
    bool carriageReturnsReachUs = platform::textFilesKeepCarriageReturns();
    std::string block = std::string(fileBlockSize, '\0');
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A CR before the line feed belongs to the line end, not to the line, unless the runtime's
// text mode has already taken it away.
LineEnd lineFeedEnding(const LineReader& reader, std::string& line) {
    if (reader.carriageReturnsReachUs && !line.empty() && line.back() == '\r') {
        line.pop_back();
        return LineEnd::carriageReturnLineFeed;
    }
    return LineEnd::lineFeed;
}

// Reads the next line into line, without its line end.
LineEnd readLine(LineReader& reader, std::string& line) {
    line.clear();
    for (;;) {
        if (reader.begin == reader.end) {
            const std::ptrdiff_t count =
                platform::readBytes(reader.file, reader.block.data(), reader.block.size());
            if (count <= 0) {
                return count == 0 ? LineEnd::endOfInput : LineEnd::readError;
            }
            reader.begin = 0;
            reader.end = static_cast<std::size_t>(count);
        }
        const char* start = reader.block.data() + reader.begin;
        const std::size_t available = reader.end - reader.begin;
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        if (lineFeed != nullptr) {
            line.append(start, static_cast<std::size_t>(lineFeed - start));
            reader.begin += static_cast<std::size_t>(lineFeed - start) + 1;
            return lineFeedEnding(reader, line);
        }
        line.append(start, available);
        reader.begin = reader.end;
    }
}

struct LineWriter {
    platform::TextFile& file;
    std::string pending{};
};

// A failure stays recorded in the file and is reported when it is closed.
void writeThrough(LineWriter& writer, std::string_view bytes) {
    platform::writeBytes(writer.file, bytes);
}

void drain(LineWriter& writer) {
    writeThrough(writer, writer.pending);
    writer.pending.clear();
}

std::string_view lineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::lineFeed:
            return "\n";
        case LineEnd::carriageReturnLineFeed:
            return "\r\n";
        case LineEnd::endOfInput:
        case LineEnd::readError:
            break;
    }
    return {};
}

// Collects lines into blocks; a line longer than a block goes to the file directly, so
// that it is never held twice.
void writeLine(LineWriter& writer, std::string_view line, LineEnd end) {
    if (line.size() >= fileBlockSize) {
        drain(writer);
        writeThrough(writer, line);
    } else {
        writer.pending.append(line);
    }
    writer.pending.append(lineEndBytes(end));
    if (writer.pending.size() >= fileBlockSize) {
        drain(writer);
    }
}

void reportFileProblem(Console& console, const std::string& path, std::string_view problem) {
    std::string message = "Die Datei ";
    message += path;
    message += problem;
    writeError(console, message);
}

void reportLine(Console& console, std::size_t lineNumber, std::string_view line) {
    endLine(console);
    char* at = placeCount(roomFor(console), lineNumber);
    *at++ = '(';
    at = placeCount(at, line.size());
    commit(console, placeText(at, "): "));
    write(console, line);
    write(console, ": ");
}

}  // namespace

void convertFile(Console& console, int groupLimit, bool useEntities, const std::string& inputPath,
                 const std::string& outputPath, OutputMode mode) {
    write(console, heading);
    endLine(console);
    platform::TextFileHandle input = platform::openForReading(inputPath);
    if (!input) {
        reportFileProblem(console, inputPath, " wurde NICHT erfolgreich geoeffnet!");
        return;
    }
    platform::TextFileHandle output = mode == OutputMode::createWhole
                                          ? platform::openForWritingWhole(outputPath)
                                          : platform::openForWriting(outputPath);
    if (!output) {
        reportFileProblem(console, outputPath, " wurde NICHT erfolgreich geoeffnet!");
        return;
    }
    write(console, columnHeader);
    endLine(console);

    LineReader reader{*input};
    LineWriter writer{*output};
    std::string line;
    WalkScratch scratch;
    std::size_t lineNumber = 0;
    LineEnd end = LineEnd::lineFeed;
    do {
        end = readLine(reader, line);
        ++lineNumber;
        reportLine(console, lineNumber, line);
        replaceInLine(console, line, scratch, groupLimit, useEntities);
        writeLine(writer, line, end);
    } while (end == LineEnd::lineFeed || end == LineEnd::carriageReturnLineFeed);

    drain(writer);
    const bool written = platform::closeAfterWriting(output);
    input.reset();
    if (end == LineEnd::readError) {
        reportFileProblem(console, inputPath, " wurde NICHT vollstaendig gelesen!");
    }
    if (!written) {
        reportFileProblem(console, outputPath, " wurde NICHT vollstaendig geschrieben!");
    }
}

}  // namespace ryk
