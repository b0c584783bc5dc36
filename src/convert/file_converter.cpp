#include "convert/file_converter.h"

#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>

#include "console/output_block.h"
#include "convert/replacement_walk.h"
#include "convert/text_encoding.h"
#include "platform/platform.h"

namespace ryk {

namespace {

constexpr std::string_view heading =
    "\nDatei mit Umlaute als 1. und Neu und ohne als 2. oeffenen!\n"
    "----------------------------------------------------------";
static_assert(heading.size() == 118);
constexpr std::string_view columnHeader =
    "Zeile(Laenge): an Position ... Austausch [Von -> Zu], ...";

constexpr std::size_t readBlockSize = std::size_t{1} << 16;

// The longest line the converter holds, as read: 1 GiB. A longer line, or one whose room
// cannot be allocated, cannot be held and ends the conversion, so that an input without
// line ends (a device, a file of zeros) cannot take all memory.
constexpr std::size_t longestLine = std::size_t{1} << 30;

// How a line read from the input ended.
enum class LineEnd {
    lineFeed,                // written back as the system ends a text line
    carriageReturnLineFeed,  // written back as it came, so files from Windows keep their ends
    endOfInput,
    readError,
    lineNotHeld,  // too long for the converter, or no memory for it
};

struct LineReader {
    platform::TextFile& file;
    const platform::TextFileOperations& operations;
    std::string block = std::string(readBlockSize, '\0');
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string carried{};  // a line that goes on past the end of the block
};

struct Line {
    std::string_view text;  // valid until the next line is read
    LineEnd end = LineEnd::lineFeed;
};

// A CR before the line feed belongs to the line end, not to the line, as in the runtime's
// text mode; any other CR is a byte of the line.
Line lineEndingInLineFeed(std::string_view text) {
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
        return {text, LineEnd::carriageReturnLineFeed};
    }
    return {text, LineEnd::lineFeed};
}

// Takes the next piece of a line that goes on past the end of the block; false when the
// line would be longer than the longest line.
bool carryOn(LineReader& reader, std::string_view piece) {
    if (piece.size() > longestLine - reader.carried.size()) {
        return false;
    }
    reader.carried.append(piece);
    return true;
}

// Reads the next line, without its line end. A line that lies in the block is not copied.
[[gnu::always_inline]] inline Line readLine(LineReader& reader) {
    reader.carried.clear();
    for (;;) {
        if (reader.begin == reader.end) {
            const std::ptrdiff_t count =
                reader.operations.read(reader.file, reader.block.data(), reader.block.size());
            if (count <= 0) {
                return {reader.carried, count == 0 ? LineEnd::endOfInput : LineEnd::readError};
            }
            reader.begin = 0;
            reader.end = static_cast<std::size_t>(count);
        }
        const char* start = reader.block.data() + reader.begin;
        const std::size_t available = reader.end - reader.begin;
        const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        if (lineFeed != nullptr) {
            std::string_view text(start, static_cast<std::size_t>(lineFeed - start));
            reader.begin += text.size() + 1;
            if (!reader.carried.empty()) {
                if (!carryOn(reader, text)) {
                    return {{}, LineEnd::lineNotHeld};
                }
                text = reader.carried;
            }
            return lineEndingInLineFeed(text);
        }
        if (!carryOn(reader, {start, available})) {
            return {{}, LineEnd::lineNotHeld};
        }
        reader.begin = reader.end;
    }
}

// A line end as it is written, padded so that it is placed with one copy.
using LineEndBytes = PaddedText<2>;

constexpr LineEndBytes bytesOf(std::string_view lineEnd) {
    LineEndBytes bytes;
    lineEnd.copy(bytes.bytes.data(), bytes.bytes.size());
    bytes.size = lineEnd.size();
    return bytes;
}

constexpr LineEndBytes carriageReturnLineFeedBytes = bytesOf("\r\n");

// Reads a regular input to its end, or to its first byte that cannot be UTF-8; an input
// that cannot be read twice is a Windows-1252 text. When the decision is made within the
// first block (as it is for most Windows-1252 texts, and for any text of one block), the
// conversion goes on with that block as it was read; otherwise the input goes back to its
// start. Returns nothing when that failed.
std::optional<TextEncoding> decideEncoding(LineReader& reader) {
    if (!platform::isRegularFile(reader.file)) {
        return TextEncoding::windows1252;
    }
    EncodingScan scan;
    std::size_t blocks = 0;
    std::size_t firstBlockSize = 0;
    std::ptrdiff_t count = 0;
    for (;;) {
        count = reader.operations.read(reader.file, reader.block.data(), reader.block.size());
        if (count <= 0) {
            break;
        }
        if (++blocks == 1) {
            firstBlockSize = static_cast<std::size_t>(count);
        }
        if (!scanForUtf8(scan, {reader.block.data(), static_cast<std::size_t>(count)})) {
            break;
        }
    }
    if (count < 0) {
        // The conversion meets the read error again and reports it.
        return reader.operations.rewind(reader.file) ? std::optional(TextEncoding::windows1252)
                                                     : std::nullopt;
    }
    const TextEncoding encoding = encodingAtEnd(scan);
    if (blocks <= 1) {
        reader.begin = 0;
        reader.end = firstBlockSize;
        return encoding;
    }
    return reader.operations.rewind(reader.file) ? std::optional(encoding) : std::nullopt;
}

// The converted text on its way to the file, a block at a time.
struct FileOutput {
    platform::TextFile& file;
    const platform::TextFileOperations& operations;
    // A bare line feed comes back as the runtime's text mode wrote it: CR LF on Windows.
    LineEndBytes lineFeedEnd = bytesOf(platform::systemLineEnd());
    OutputBlock pending{};
    bool allWritten = true;
};

// After a write that failed the file takes nothing more; the failure is reported once the
// whole input is read.
auto toFile(FileOutput& output) {
    return [&output](std::string_view bytes) {
        output.allWritten = output.allWritten && output.operations.write(output.file, bytes);
    };
}

const LineEndBytes& lineEndBytes(const FileOutput& output, LineEnd end) {
    static constexpr LineEndBytes none{};
    switch (end) {
        case LineEnd::lineFeed:
            return output.lineFeedEnd;
        case LineEnd::carriageReturnLineFeed:
            return carriageReturnLineFeedBytes;
        case LineEnd::endOfInput:
        case LineEnd::readError:
        case LineEnd::lineNotHeld:
            break;
    }
    return none;
}

[[gnu::always_inline]] inline void writeLine(FileOutput& output, std::string_view line,
                                             LineEnd end) {
    put(output.pending, line, lineEndBytes(output, end), toFile(output));
}

void reportFileProblem(Console& console, const std::string& path, std::string_view problem) {
    std::string message = "Die Datei ";
    message += path;
    message += problem;
    writeError(console, message);
}

// The number of the line being read, as decimal text: counting up digit by digit costs
// less than converting every line's number.
struct LineNumber {
    std::array<char, numberRoom> digits{'0'};  // the text is digits[0, length)
    std::size_t length = 1;
};

void countLine(LineNumber& number) {
    for (std::size_t at = number.length; at-- > 0;) {
        if (number.digits[at] != '9') {
            ++number.digits[at];
            return;
        }
        number.digits[at] = '0';
    }
    number.digits[0] = '1';  // all nines became zeros
    number.digits[number.length++] = '0';
}

constexpr std::string_view lengthOpening = "(";
constexpr std::string_view lengthClosing = "): ";

// The line number, copied whole, and the line's length between its brackets are placed
// from one roomFor.
static_assert(sizeof(LineNumber::digits) + lengthOpening.size() + numberRoom +
                      lengthClosing.size() <=
                  outputRoomLimit,
              "a line's number and length must fit the room of roomFor");

// What the report of a line shows besides its length.
struct LineReport {
    Console& console;
    const LineNumber& number;
    std::string_view line;
};

// Inlined: it is the same few stores for every line.
[[gnu::always_inline]] inline void reportLine(const LineReport& report, std::size_t length) {
    Console& console = report.console;
    endLine(console);
    char* at = roomFor(console);
    std::memcpy(at, report.number.digits.data(), report.number.digits.size());
    at = placeText(at + report.number.length, lengthOpening);
    at = placeCount(at, length);
    commit(console, placeText(at, lengthClosing));
    write(console, report.line, ": ");
}

constexpr std::string_view notOpened = " wurde NICHT erfolgreich geoeffnet!";
// The report must never feed a conversion, nor a conversion the report.
constexpr std::string_view isStandardStream = " ist die Standardausgabe und wurde NICHT geoeffnet!";

// Refuses an output that is the input itself, since opening it for writing would truncate
// the input before a line of it was read.
platform::TextFileHandle openOutputBesideInput(Console& console, const platform::TextFile& input,
                                               const std::string& inputPath,
                                               const std::string& outputPath) {
    if (platform::namesOpenFile(outputPath, input)) {
        reportFileProblem(console, outputPath,
                          " ist dieselbe Datei wie " + inputPath + " und wurde NICHT geoeffnet!");
        return nullptr;
    }
    if (platform::namesStandardOutputOrError(outputPath)) {
        reportFileProblem(console, outputPath, isStandardStream);
        return nullptr;
    }
    platform::TextFileHandle output = platform::openForWriting(outputPath);
    if (!output) {
        reportFileProblem(console, outputPath, notOpened);
    }
    return output;
}

// Reports a line and returns it as the walk of its text's encoding rewrites it.
template <TextEncoding Encoding>
std::string_view walkLine(Console& console, const LineNumber& lineNumber, std::string_view line,
                          WalkScratch& scratch, int groupLimit, bool useEntities) {
    const LineReport report{console, lineNumber, line};
    if constexpr (Encoding == TextEncoding::utf8) {
        const LineReporter reporter{[](const void* subject, std::size_t characters) {
                                        reportLine(*static_cast<const LineReport*>(subject),
                                                   characters);
                                    },
                                    &report};
        return replaceInUtf8Line(console, line, scratch, groupLimit, useEntities, reporter);
    } else {
        reportLine(report, line.size());
        return replaceInLine(console, line, scratch, groupLimit, useEntities);
    }
}

// The state of a conversion from line to line.
struct Conversion {
    LineReader reader;
    FileOutput converted;
    WalkScratch scratch{};
    LineNumber lineNumber{};
};

// Reads, reports, rewrites and writes the next line of a text in Encoding, and tells how it
// ended. Only the line and its rewritten form grow with the input: when either cannot be
// allocated, the line cannot be held, here where it is grown and rewritten, and the
// conversion ends.
template <TextEncoding Encoding>
LineEnd convertLine(Console& console, Conversion& conversion, int groupLimit, bool useEntities) {
    try {
        const Line line = readLine(conversion.reader);
        if (line.end == LineEnd::lineNotHeld) {
            return line.end;
        }
        countLine(conversion.lineNumber);
        writeLine(conversion.converted,
                  walkLine<Encoding>(console, conversion.lineNumber, line.text, conversion.scratch,
                                     groupLimit, useEntities),
                  line.end);
        return line.end;
    } catch (const std::bad_alloc&) {
        return LineEnd::lineNotHeld;
    }
}

// Converts line after line of a text in Encoding, up to the end of the input or to the
// line that ends it, and returns how the last line read ended.
template <TextEncoding Encoding>
LineEnd convertLinesIn(Console& console, Conversion& conversion, int groupLimit, bool useEntities) {
    LineEnd end = LineEnd::lineFeed;
    do {
        end = convertLine<Encoding>(console, conversion, groupLimit, useEntities);
    } while (end == LineEnd::lineFeed || end == LineEnd::carriageReturnLineFeed);
    return end;
}

// How a terminal or console that shows UTF-8 shows the report of a text: a Windows-1252
// text in the characters of Windows-1252, so that the user reads the umlauts rather than
// bytes the terminal cannot show; a UTF-8 text as its bytes.
Presentation reportPresentation(TextEncoding encoding) {
    return encoding == TextEncoding::windows1252 ? writeWindows1252AsUtf8 : writeAsTheyAre;
}

// Converts the lines of a text in its encoding, with their report in its presentation.
LineEnd convertLinesOf(TextEncoding encoding, Console& console, Conversion& conversion,
                       int groupLimit, bool useEntities) {
    if (console.showsUtf8) {
        presentStandardOutput(console, reportPresentation(encoding));
    }
    const LineEnd end =
        encoding == TextEncoding::utf8
            ? convertLinesIn<TextEncoding::utf8>(console, conversion, groupLimit, useEntities)
            : convertLinesIn<TextEncoding::windows1252>(console, conversion, groupLimit,
                                                        useEntities);
    if (console.showsUtf8) {
        presentStandardOutput(console, nullptr);
    }
    return end;
}

// How the lines of a file went.
struct LinesConverted {
    LineEnd lastEnd = LineEnd::endOfInput;  // how the last line read ended
    bool allWritten = false;                // every one of them went to the output
};

// Converts line after line: ends at a read error before the first line when the input
// could not be read from its start again.
LinesConverted convertLines(Console& console, platform::TextFile& input, platform::TextFile& output,
                            int groupLimit, bool useEntities,
                            const platform::TextFileOperations& operations) {
    Conversion conversion{{input, operations}, {output, operations}};
    const std::optional<TextEncoding> encoding = decideEncoding(conversion.reader);
    const LineEnd end =
        encoding ? convertLinesOf(*encoding, console, conversion, groupLimit, useEntities)
                 : LineEnd::readError;
    drain(conversion.converted.pending, toFile(conversion.converted));
    return {end, conversion.converted.allWritten};
}

// Writes the heading, then opens the input with open, reporting when it cannot be opened or
// is standard output or error.
template <typename Open>
platform::TextFileHandle openInputAfterHeading(Console& console, const std::string& inputPath,
                                               const Open& open) {
    write(console, heading);
    endLine(console);
    platform::TextFileHandle input = open();
    if (!input) {
        reportFileProblem(console, inputPath, notOpened);
    } else if (platform::isStandardOutputOrError(*input)) {
        reportFileProblem(console, inputPath, isStandardStream);
        return nullptr;
    }
    return input;
}

ConversionResult convertOpenFiles(Console& console, int groupLimit, bool useEntities,
                                  platform::TextFileHandle input, platform::TextFileHandle output,
                                  const std::string& inputPath, const std::string& outputPath,
                                  const platform::TextFileOperations& operations) {
    write(console, columnHeader);
    endLine(console);

    const LinesConverted lines =
        convertLines(console, *input, *output, groupLimit, useEntities, operations);
    const bool written = platform::closeAfterWriting(output) && lines.allWritten;
    input.reset();
    const bool readToTheEnd = lines.lastEnd == LineEnd::endOfInput;
    if (!readToTheEnd) {
        reportFileProblem(console, inputPath, " wurde NICHT vollstaendig gelesen!");
    }
    if (!written) {
        reportFileProblem(console, outputPath, " wurde NICHT vollstaendig geschrieben!");
    }
    return readToTheEnd && written ? ConversionResult::completed : ConversionResult::incomplete;
}

}  // namespace

ConversionResult convertFile(Console& console, int groupLimit, bool useEntities,
                             const std::string& inputPath, const std::string& outputPath,
                             const platform::TextFileOperations& operations) {
    platform::TextFileHandle input = openInputAfterHeading(
        console, inputPath, [&inputPath] { return platform::openForReading(inputPath); });
    if (!input) {
        return ConversionResult::notOpened;
    }
    platform::TextFileHandle output = openOutputBesideInput(console, *input, inputPath, outputPath);
    if (!output) {
        return ConversionResult::notOpened;
    }
    return convertOpenFiles(console, groupLimit, useEntities, std::move(input), std::move(output),
                            inputPath, outputPath, operations);
}

ConversionResult convertFile(Console& console, int groupLimit, bool useEntities,
                             const FileOpeners& files,
                             const platform::TextFileOperations& operations) {
    platform::TextFileHandle input =
        openInputAfterHeading(console, files.inputPath, files.openInput);
    if (!input) {
        return ConversionResult::notOpened;
    }
    platform::TextFileHandle output = files.openOutput();
    if (!output) {
        reportFileProblem(console, files.outputPath, notOpened);
        return ConversionResult::notOpened;
    }
    return convertOpenFiles(console, groupLimit, useEntities, std::move(input), std::move(output),
                            files.inputPath, files.outputPath, operations);
}

}  // namespace ryk
