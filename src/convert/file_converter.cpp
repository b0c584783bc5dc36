#include "convert/file_converter.h"

#include <array>
#include <cassert>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/failure_report.h"
#include "console/output_block.h"
#include "convert/encodings.h"
#include "convert/line_reader.h"
#include "convert/line_walk.h"
#include "convert/line_walkers.h"
#include "convert/output_file.h"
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

// A line end as it is written, padded so that it is placed with one copy: up to two
// characters of UTF-16.
using LineEndBytes = PaddedText<4>;

// The line end in the encoding of Text: each of its characters in the bytes of an ASCII
// character there.
template <typename Text>
LineEndBytes bytesOf(std::string_view lineEnd) {
    LineEndBytes bytes;
    for (const char character : lineEnd) {
        bytes.bytes.at(bytes.size + Text::asciiBytePlace) = character;
        bytes.size += Text::asciiUnitSize;
    }
    return bytes;
}

// The bytes that end a line in the converted file, by how the line ended (LineEnd): a bare
// line feed comes back as the runtime's text mode wrote it, CR LF on Windows; a line that
// ended otherwise gets none. Looked up by the line end rather than chosen in a switch, as
// every line is; lineNotHeld is the last of LineEnd.
using LineEndsByEnd = std::array<LineEndBytes, static_cast<std::size_t>(LineEnd::lineNotHeld) + 1>;

LineEndsByEnd lineEndsIn(TextEncoding encoding) {
    return withTextOf(encoding, []<typename Text>(Text) {
        LineEndsByEnd ends{};
        ends.at(static_cast<std::size_t>(LineEnd::lineFeed)) =
            bytesOf<Text>(platform::systemLineEnd());
        ends.at(static_cast<std::size_t>(LineEnd::carriageReturnLineFeed)) = bytesOf<Text>("\r\n");
        return ends;
    });
}

// The converted text on its way to the file, a block at a time.
struct FileOutput {
    platform::TextFile& file;
    const platform::TextFileOperations& operations;
    LineEndsByEnd lineEnds = lineEndsIn(TextEncoding::windows1252);
    OutputBlock pending{};
    bool allWritten = true;
    platform::Failure writeFailure{};  // why the first write that failed, failed
};

void writeLineEndsIn(FileOutput& output, TextEncoding encoding) {
    output.lineEnds = lineEndsIn(encoding);
}

// Out of line: a write fails once a conversion at most.
[[gnu::noinline]] void keepWriteFailure(FileOutput& output) {
    output.writeFailure = platform::lastFailure();
}

// After a write that failed the file takes nothing more; the failure is reported once the
// whole input is read, with its cause as it was when it happened.
auto toFile(FileOutput& output) {
    return [&output](std::string_view bytes) {
        if (output.allWritten && !output.operations.write(output.file, bytes)) [[unlikely]] {
            output.allWritten = false;
            keepWriteFailure(output);
        }
    };
}

const LineEndBytes& lineEndBytes(const FileOutput& output, LineEnd end) {
    return output.lineEnds[static_cast<std::size_t>(end)];
}

// A converted line this long or shorter, most lines of a text, is placed with its line end
// from one roomFor: one commit, and the block's fill is not stored and read back between
// the line and its end, as a put of the two would.
constexpr std::size_t shortConvertedLine = 128;
static_assert(shortConvertedLine + LineEndBytes::capacity <= outputRoomLimit,
              "a short line and its end must fit the room of roomFor");

// Out of line, as a long line is rare: its write would crowd the loop over the lines.
[[gnu::noinline]] void writeLongLine(FileOutput& output, std::string_view line, LineEnd end) {
    put(output.pending, line, lineEndBytes(output, end), toFile(output));
}

[[gnu::always_inline]] inline void writeLine(FileOutput& output, std::string_view line,
                                             LineEnd end) {
    if (line.size() <= shortConvertedLine) [[likely]] {
        char* const at = roomFor(output.pending);
        copyText(at, line.data(), line.size());
        commit(output.pending, placePadded(at + line.size(), lineEndBytes(output, end)),
               toFile(output));
        return;
    }
    writeLongLine(output, line, end);
}

std::string fileMessage(const std::string& path, std::string_view problem) {
    std::string message = "Die Datei ";
    message += path;
    message += problem;
    return message;
}

// A file the program refuses itself, which the message says why.
void reportFileProblem(Console& console, const std::string& path, std::string_view problem) {
    writeError(console, fileMessage(path, problem));
}

// A file the system refused, followed by its cause where the run tells causes.
void reportFileFailure(Console& console, const std::string& path, std::string_view problem,
                       const platform::Failure& failure, FileRole role) {
    reportFailure(console, fileMessage(path, problem), failure, role);
}

// The opening of the report of the line being read: the line feed that ends the report of
// the line before, the line's number as decimal text and the bracket before its length,
// kept from line to line and placed as one copy. Counting up digit by digit costs less
// than converting every line's number.
struct LineNumber {
    std::array<char, 1 + numberRoom + 1> text{'\n', '0', '('};  // the opening is text[0, length)
    std::size_t length = 3;
};

// The digits are text[1, length - 1).
void countLine(LineNumber& number) {
    for (std::size_t at = number.length - 1; at-- > 1;) {
        if (number.text[at] != '9') {
            ++number.text[at];
            return;
        }
        number.text[at] = '0';
    }
    number.text[1] = '1';  // all nines became zeros
    number.text[number.length - 1] = '0';
    number.text[number.length++] = '(';
}

constexpr std::string_view lengthClosing = "): ";

constexpr std::string_view lineClosing = ": ";

// A line this long or shorter is placed with its number and length, from one roomFor.
constexpr std::size_t shortLine = 128;

// The opening, copied whole, the line's length and its closing bracket, and a short line
// with its closing are placed from one roomFor.
static_assert(sizeof(LineNumber::text) + numberRoom + lengthClosing.size() + shortLine +
                      lineClosing.size() <=
                  outputRoomLimit,
              "a line's number and length and a short line must fit the room of roomFor");

// Places the report of a line as read up to the line itself, from the opening's byte from on
// (1 leaves out its line feed), and returns its end.
[[gnu::always_inline]] inline char* placeLineHead(char* at, const LineNumber& number,
                                                  std::size_t from, std::size_t length) {
    std::memcpy(at, number.text.data() + from, number.text.size() - 1);
    return placeText(placeCount(at + number.length - from, length), lengthClosing);
}

// Writes a long line and its closing behind the report of the line as read so far, which
// ends at at; out of line, as writeLongLine is.
[[gnu::noinline]] void writeLongLineAsRead(Console& console, char* at, std::string_view line) {
    commit(console, at);
    write(console, line, lineClosing);
}

// The report of a line as read where every line is handed on at once, to a terminal: the
// line feed ends the line before as endLine does, with its flush, and the line's control
// characters are shown as a terminal is to show them. Out of line, so that the loop over the
// lines pays a single look for it.
[[gnu::noinline]] void reportLineOnTerminal(Console& console, const LineNumber& number,
                                            std::string_view line, std::size_t length,
                                            GivenBytes bytes) {
    endLine(console);
    commit(console, placeLineHead(roomFor(console), number, 1, length));
    writeGiven(console, line, bytes, lineClosing);
}

// Writes the report of a line as read: its number, its length and its text. Inlined: it is
// the same few stores for every line.
[[gnu::always_inline]] inline void reportLineAsRead(Console& console, const LineNumber& number,
                                                    std::string_view line, std::size_t length,
                                                    GivenBytes bytes) {
    if (console.flushEveryLine) [[unlikely]] {
        reportLineOnTerminal(console, number, line, length, bytes);
        return;
    }
    // Standard output that shows control characters is a terminal, which takes every line at
    // once, unless the run is quiet and it takes nothing.
    assert(!console.controlsShownOnOutput || console.quiet);
    char* const at = placeLineHead(roomFor(console), number, 0, length);
    if (line.size() <= shortLine) [[likely]] {
        copyText(at, line.data(), line.size());
        commit(console, placeText(at + line.size(), lineClosing));
        return;
    }
    writeLongLineAsRead(console, at, line);
}

constexpr std::string_view notOpened = " wurde NICHT erfolgreich geoeffnet!";
constexpr std::string_view notWritten = " wurde NICHT vollstaendig geschrieben!";
// The report must never feed a conversion, nor a conversion the report.
constexpr std::string_view isStandardStream = " ist die Standardausgabe und wurde NICHT geoeffnet!";

constexpr std::string_view standardInputName = "(Standardeingabe)";
constexpr std::string_view standardOutputName = "(Standardausgabe)";

// What the messages call a file of single-file mode.
std::string nameOf(const SingleFile& file, std::string_view standardStreamName) {
    return file.isStandardStream ? std::string(standardStreamName) : file.path;
}

// Refuses an output that is the input itself: the converted text would take the place of
// the text being read, or, written in place, truncate it before a line of it was read.
NamedOutput openOutputBesideInput(Console& console, const platform::TextFile& input,
                                  const std::string& inputPath, const std::string& outputPath) {
    if (platform::namesOpenFile(outputPath, input)) {
        reportFileProblem(console, outputPath,
                          " ist dieselbe Datei wie " + inputPath + " und wurde NICHT geoeffnet!");
        return {};
    }
    if (platform::namesStandardOutputOrError(outputPath)) {
        reportFileProblem(console, outputPath, isStandardStream);
        return {};
    }
    NamedOutput output = openNamedOutput(outputPath, input);
    if (!output.file) {
        reportFileFailure(console, outputPath, notOpened, platform::lastFailure(),
                          FileRole::output);
    }
    return output;
}

platform::TextFileHandle openInput(const SingleFile& input) {
    return input.isStandardStream ? platform::openStandardInput()
                                  : platform::openForReading(input.path);
}

// The input has been refused when it is standard output, so standard output as the output
// is never the input.
platform::TextFileHandle openStandardOutput(Console& console) {
    platform::TextFileHandle output = platform::openStandardOutput();
    if (!output) {
        reportFileFailure(console, std::string(standardOutputName), notOpened,
                          platform::lastFailure(), FileRole::output);
    }
    return output;
}

// The state of a conversion from line to line.
struct Conversion {
    LineReader reader;
    FileOutput converted;
    LineWalk walk{};
    WalkScratch scratch{};
    LineNumber lineNumber{};
    std::string shownLine{};  // room for a UTF-16 line in UTF-8, as its report shows it
    // A UTF-8 line with each byte outside well-formed characters as a NUL, as its report
    // counts it.
    std::string countedLine{};
};

// Reports, rewrites with walker and writes a line of a text whose encoding's type is Text.
// Only the line and its rewritten form grow with the input: when either cannot be allocated,
// the line cannot be held, here where it is grown and rewritten, and std::bad_alloc ends the
// conversion. The length of a Windows-1252 line is its size, known before the walk: its
// report comes first, so that a line whose rewritten form cannot be held is still reported as
// read. The characters of a UTF-8 or UTF-16 line are counted by the walk.
template <typename Text, typename Walker>
[[gnu::always_inline]] inline void convertReadLine(Console& console, Conversion& conversion,
                                                   const Walker& walker, const Line& line) {
    countLine(conversion.lineNumber);
    if constexpr (Text::lengthIsSize) {
        reportLineAsRead(console, conversion.lineNumber, line.text, line.text.size(),
                         Text::shownBytes);
    }
    const WalkedLine walked = walker.walkLine(line.text, conversion.scratch);
    if constexpr (!Text::lengthIsSize) {
        reportLineAsRead(console, conversion.lineNumber,
                         Text::shownForm(conversion.shownLine, line.text), walked.characters,
                         Text::shownBytes);
    }
    walker.reportHits(console, line.text, conversion.scratch);
    writeLine(conversion.converted, walked.text, line.end);
}

// Reads and converts the next line of a text whose encoding's type is Text, and tells how
// it ended. May throw std::bad_alloc.
template <typename Text, typename Walker>
[[gnu::always_inline]] inline LineEnd convertNextLine(Console& console, Conversion& conversion,
                                                      const Walker& walker) {
    const Line line = Text::readLineOf(conversion.reader);
    if (line.end != LineEnd::lineNotHeld) {
        convertReadLine<Text>(console, conversion, walker, line);
    }
    return line.end;
}

// Converts line after line of a text whose encoding's type is Text, up to the end of the
// input or to the line that ends it, and returns how the last line read ended. The walk is
// chosen once for all the lines, and a line that cannot be held ends the loop as it ends
// the conversion.
template <typename Text>
LineEnd convertLinesToTheEnd(Console& console, Conversion& conversion) {
    return withLineWalker<Text>(conversion.walk, [&](const auto& walker) {
        try {
            LineEnd end = LineEnd::lineFeed;
            do {
                end = convertNextLine<Text>(console, conversion, walker);
            } while (linesFollow(end));
            return end;
        } catch (const std::bad_alloc&) {
            return LineEnd::lineNotHeld;
        }
    });
}

// Converts line after line of a text in its encoding, with the line walk and the report
// that encoding takes.
LineEnd convertLinesToTheEndIn(TextEncoding encoding, Console& console, Conversion& conversion) {
    return withTextOf(encoding, [&]<typename Text>(Text) {
        return convertLinesToTheEnd<Text>(console, conversion);
    });
}

// How a terminal or console that shows UTF-8 shows the report of a text: a Windows-1252
// text in the characters of Windows-1252, so that the user reads the umlauts rather than
// bytes the terminal cannot show; a UTF-8 text, and a UTF-16 text, whose report is UTF-8,
// as its bytes.
Presentation reportPresentation(TextEncoding encoding) {
    return withTextOf(encoding, []<typename Text>(Text) { return Text::presentation; });
}

void presentReportOf(Console& console, std::optional<TextEncoding> encoding) {
    if (console.showsUtf8) {
        presentStandardOutput(console, encoding ? reportPresentation(*encoding) : nullptr);
    }
}

// Converts the lines of a text in its encoding, with their report in its presentation.
LineEnd convertLinesOf(TextEncoding encoding, Console& console, Conversion& conversion) {
    presentReportOf(console, encoding);
    const LineEnd end = convertLinesToTheEndIn(encoding, console, conversion);
    presentReportOf(console, std::nullopt);
    return end;
}

// Reads the next line and hands it to convert, and tells how it ended; a line that cannot
// be held, read or rewritten, ends the conversion.
template <typename Convert>
LineEnd readAndConvertLine(Conversion& conversion, const Convert& convert) {
    try {
        const Line line = readLine(conversion.reader);
        if (line.end != LineEnd::lineNotHeld) {
            convert(line);
        }
        return line.end;
    } catch (const std::bad_alloc&) {
        return LineEnd::lineNotHeld;
    }
}

// A line of a UTF-8 text told by its first character beyond ASCII may hold bytes outside
// well-formed characters: each of them stays as it is and is one character of the report.
// The report is that of the line with each such byte as a NUL, which no source holds, and
// the output the line rewritten as it is: every source is made of well-formed characters,
// so both find the same hits.
void convertLineKeepingMisfits(Console& console, Conversion& conversion, const Line& line) {
    if (isWellFormedUtf8(line.text)) {
        convertReadLine<Utf8Text>(console, conversion, ChosenLineWalker{conversion.walk}, line);
        return;
    }
    countLine(conversion.lineNumber);
    conversion.countedLine.clear();
    appendWithMisfitsAs(conversion.countedLine, line.text, '\0');
    const WalkedLine counted =
        walkLine(conversion.walk, conversion.countedLine, conversion.scratch);
    reportLineAsRead(console, conversion.lineNumber, line.text, counted.characters,
                     Utf8Text::shownBytes);
    reportHits(console, conversion.walk, conversion.countedLine, conversion.scratch);
    const WalkedLine walked = walkLine(conversion.walk, line.text, conversion.scratch);
    writeLine(conversion.converted, walked.text, line.end);
}

// Converts the lines of an input that went on past what could be held while all of it
// could be UTF-8. Its lines of ASCII alone come out alike in either encoding and are
// converted as Windows-1252; the first character beyond ASCII decides the encoding of its
// line and of all that follow.
LineEnd convertLinesByFirstCharacter(Console& console, Conversion& conversion,
                                     const ConversionOptions& options) {
    presentReportOf(console, TextEncoding::windows1252);
    std::optional<TextEncoding> decided;
    LineEnd end = LineEnd::lineFeed;
    do {
        end = readAndConvertLine(conversion, [&](const Line& line) {
            decided = encodingOfFirstCharacterBeyondAscii(line.text);
            if (decided) {
                conversion.walk = lineWalkFor(*decided, options);
                presentReportOf(console, decided);
            }
            if (decided == TextEncoding::utf8) {
                convertLineKeepingMisfits(console, conversion, line);
            } else {
                convertReadLine<Windows1252Text>(console, conversion,
                                                 ChosenLineWalker{conversion.walk}, line);
            }
        });
    } while (linesFollow(end) && !decided);
    if (decided == TextEncoding::utf8) {
        while (linesFollow(end)) {
            end = readAndConvertLine(conversion, [&](const Line& line) {
                convertLineKeepingMisfits(console, conversion, line);
            });
        }
    } else if (linesFollow(end)) {
        end = convertLinesToTheEnd<Windows1252Text>(console, conversion);
    }
    presentReportOf(console, std::nullopt);
    return end;
}

// How the lines of a file went.
struct LinesConverted {
    LineEnd lastEnd = LineEnd::endOfInput;  // how the last line read ended
    bool allWritten = false;                // every one of them went to the output
    platform::Failure readFailure{};        // why the input was not read to its end
    platform::Failure writeFailure{};       // why not all of them went to the output
};

// A line that cannot be held is the program's own finding; a read error the system's.
platform::Failure failureOfReading(LineEnd end) {
    if (end == LineEnd::lineNotHeld) {
        platform::recordFailure(platform::FailureCause::outOfMemory);
    }
    return end == LineEnd::endOfInput ? platform::Failure{} : platform::lastFailure();
}

// Converts line after line of the input the reader reads, whose encoding is decided, or
// is left to its first character beyond ASCII.
LinesConverted convertLines(Console& console, LineReader reader, const DecidedEncoding& decision,
                            platform::TextFile& output, const ConversionOptions& options,
                            const platform::TextFileOperations& operations) {
    assert(decision.encoding);
    const TextEncoding encoding = *decision.encoding;
    Conversion conversion{std::move(reader), {output, operations}};
    writeLineEndsIn(conversion.converted, encoding);
    conversion.walk = lineWalkFor(encoding, options);
    const LineEnd end = decision.byFirstCharacterBeyondAscii
                            ? convertLinesByFirstCharacter(console, conversion, options)
                            : convertLinesOf(encoding, console, conversion);
    platform::Failure readFailure = failureOfReading(end);
    drain(conversion.converted.pending, toFile(conversion.converted));
    return {end, conversion.converted.allWritten, std::move(readFailure),
            std::move(conversion.converted.writeFailure)};
}

// Writes the heading, then opens the input with open, reporting when it cannot be opened or
// is standard output or error.
template <typename Open>
platform::TextFileHandle openInputAfterHeading(Console& console, const std::string& inputPath,
                                               FileRole role, const Open& open) {
    write(console, heading);
    endLine(console);
    platform::TextFileHandle input = open();
    if (!input) {
        reportFileFailure(console, inputPath, notOpened, platform::lastFailure(), role);
    } else if (platform::isStandardOutputOrError(*input)) {
        reportFileProblem(console, inputPath, isStandardStream);
        return nullptr;
    }
    return input;
}

// The input opened and its encoding decided, before an output is made for it.
struct DecidedInput {
    platform::TextFileHandle file;
    LineReader reader;
    DecidedEncoding decision;
};

DecidedInput decidedInput(platform::TextFileHandle input,
                          const platform::TextFileOperations& operations) {
    LineReader reader{*input, operations};
    const DecidedEncoding decision = decideEncoding(reader);
    return {std::move(input), std::move(reader), decision};
}

constexpr std::string_view notReadToTheEnd = " wurde NICHT vollstaendig gelesen!";

// A text whose encoding could not be decided, as a read failed, is a text not read, and
// guessing its encoding would damage it; a UTF-32 text is not converted, as the program
// would damage it. Nothing is made for either.
bool isRefused(Console& console, const DecidedInput& input, const std::string& inputPath,
               FileRole role) {
    if (!input.decision.encoding) {
        reportFileFailure(console, inputPath, notReadToTheEnd, platform::lastFailure(), role);
        return true;
    }
    if (input.decision.encoding != TextEncoding::utf32) {
        return false;
    }
    reportFileProblem(console, inputPath, " ist ein UTF-32-Text und wurde NICHT umgewandelt!");
    return true;
}

// The names the messages give the two files of a conversion, and whether they are those of
// single-file mode, whose cause lines say which of the two they are.
struct FileNames {
    const std::string& input;
    const std::string& output;
    bool singleFile = false;
};

FileRole inputRole(const FileNames& names) {
    return names.singleFile ? FileRole::input : FileRole::none;
}

FileRole outputRole(const FileNames& names) {
    return names.singleFile ? FileRole::output : FileRole::none;
}

// The output and how it is closed.
struct OpenOutput {
    platform::TextFileHandle file;
    platform::Durability durability = platform::Durability::cached;
};

ConversionResult convertOpenFiles(Console& console, const ConversionOptions& options,
                                  DecidedInput input, OpenOutput output, const FileNames& names,
                                  const platform::TextFileOperations& operations) {
    write(console, columnHeader);
    endLine(console);

    const LinesConverted lines = convertLines(console, std::move(input.reader), input.decision,
                                              *output.file, options, operations);
    const bool closed = platform::closeAfterWriting(output.file, output.durability);
    const bool written = closed && lines.allWritten;
    // Where every byte was taken, the close lost what was written.
    const platform::Failure writeFailure =
        lines.allWritten ? platform::lastFailure() : lines.writeFailure;
    input.file.reset();
    const bool readToTheEnd = lines.lastEnd == LineEnd::endOfInput;
    if (!readToTheEnd) {
        reportFileFailure(console, names.input, notReadToTheEnd, lines.readFailure,
                          inputRole(names));
    }
    if (!written) {
        reportFileFailure(console, names.output, notWritten, writeFailure, outputRole(names));
    }
    return readToTheEnd && written ? ConversionResult::completed : ConversionResult::incomplete;
}

// A named output that could not take its name is reported as one not written whole.
ConversionResult convertIntoNamedOutput(Console& console, const ConversionOptions& options,
                                        DecidedInput input, NamedOutput named,
                                        const FileNames& names,
                                        const platform::TextFileOperations& operations) {
    const platform::Durability durability = durabilityOf(named);
    const ConversionResult converted = convertOpenFiles(
        console, options, std::move(input), {std::move(named.file), durability}, names, operations);
    const bool complete = converted == ConversionResult::completed;
    if (finishNamedOutput(named, complete) || !complete) {
        return converted;
    }
    reportFileFailure(console, names.output, notWritten, named.failure, outputRole(names));
    return ConversionResult::incomplete;
}

}  // namespace

ConversionResult convertFile(Console& console, const ConversionOptions& options,
                             const std::string& inputPath, const std::string& outputPath,
                             const platform::TextFileOperations& operations) {
    return convertFile(console, options, SingleFile{inputPath}, SingleFile{outputPath}, operations);
}

ConversionResult convertFile(Console& console, const ConversionOptions& options,
                             const SingleFile& input, const SingleFile& output,
                             const platform::TextFileOperations& operations) {
    const std::string inputName = nameOf(input, standardInputName);
    platform::TextFileHandle inputFile = openInputAfterHeading(
        console, inputName, FileRole::input, [&input] { return openInput(input); });
    if (!inputFile) {
        return ConversionResult::notOpened;
    }
    DecidedInput decided = decidedInput(std::move(inputFile), operations);
    if (isRefused(console, decided, inputName, FileRole::input)) {
        return ConversionResult::notOpened;
    }
    if (output.isStandardStream) {
        platform::TextFileHandle outputFile = openStandardOutput(console);
        if (!outputFile) {
            return ConversionResult::notOpened;
        }
        return convertOpenFiles(console, options, std::move(decided), {std::move(outputFile)},
                                {inputName, std::string(standardOutputName), true}, operations);
    }
    NamedOutput named = openOutputBesideInput(console, *decided.file, inputName, output.path);
    if (!named.file) {
        return ConversionResult::notOpened;
    }
    return convertIntoNamedOutput(console, options, std::move(decided), std::move(named),
                                  {inputName, output.path, true}, operations);
}

ConversionResult convertFile(Console& console, const ConversionOptions& options,
                             const FileOpeners& files,
                             const platform::TextFileOperations& operations) {
    platform::TextFileHandle input =
        openInputAfterHeading(console, files.inputPath, FileRole::none, files.openInput);
    if (!input) {
        return ConversionResult::notOpened;
    }
    DecidedInput decided = decidedInput(std::move(input), operations);
    if (isRefused(console, decided, files.inputPath, FileRole::none)) {
        return ConversionResult::notOpened;
    }
    platform::TextFileHandle output = files.openOutput();
    if (!output) {
        reportFileFailure(console, files.outputPath, notOpened, platform::lastFailure(),
                          FileRole::none);
        return ConversionResult::notOpened;
    }
    // The caller gives the output a name: its text must be on the disk first.
    return convertOpenFiles(console, options, std::move(decided),
                            {std::move(output), platform::Durability::onDisk},
                            {files.inputPath, files.outputPath, false}, operations);
}

}  // namespace ryk
