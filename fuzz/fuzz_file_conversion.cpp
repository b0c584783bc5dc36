// Converts a file holding the input and compares the written file and the console report
// with a reference conversion: the text's encoding decided by a plain decoder, the
// converter's line splitting done on the whole text at once, each line rewritten by the
// step-by-step walk.
//
// Input: bit 0 of byte 0 chooses the entities, bit 1 whether the converter opens its files by
// their paths or is handed them as directory mode opens them, in a folder. Bit 2 makes a
// read fail and bit 3 a write, each at the point that the next three bytes give
// (little-endian, taken modulo one more than the bytes there are to read or to write). Bit 4
// makes the file pass for a pipe, unless a read fails: it cannot be read again and the next
// three bytes give how much of it is held (modulo two more than its size); bit 5 then makes
// each read deliver at most 7 bytes. The rest is the file's content.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "captured_console.h"
#include "convert/file_converter.h"
#include "convert/text_encoding.h"
#include "expect.h"
#include "reference_walk.h"
#include "support/conversion_options.h"
#include "support/failing_files.h"
#include "support/plain_utf8.h"

namespace {

// Large enough to reach past the converter's 64 KiB read and write blocks and the engine's
// 64 KiB lines, small enough for many runs a second.
constexpr std::size_t largestContent = std::size_t{1} << 17;
constexpr int groupLimit = 7;

constexpr std::string_view heading =
    "\nDatei mit Umlaute als 1. und Neu und ohne als 2. oeffenen!\n"
    "----------------------------------------------------------\n";
constexpr std::string_view columnHeader =
    "Zeile(Laenge): an Position ... Austausch [Von -> Zu], ...\n";

struct WorkFiles {
    std::string directory;
    std::string input;
    std::string output;
};

// One directory per process, so that parallel fuzzing jobs never share files.
WorkFiles& workFiles() {
    static WorkFiles files;
    return files;
}

void removeWorkFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(workFiles().directory, ignored);
}

void writeWholeFile(const std::string& path, std::string_view content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    ryk::fuzz::expect(static_cast<bool>(file.flush()), "the input file could not be written");
}

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    ryk::fuzz::expect(file.is_open(), "the converter wrote no output file");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Nothing is written beside the output, and the output is there when it should be.
void expectOnlyInputAndOutput(const WorkFiles& files, bool outputExists) {
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files.directory)) {
        ryk::fuzz::expect(entry.path() == files.input || entry.path() == files.output,
                          "a stray file beside the output");
        ++entries;
    }
    ryk::fuzz::expect(entries == (outputExists ? 2 : 1), "input or output missing or left");
}

struct ReferenceLine {
    std::string text;  // as the converter reads it: without its line end
    std::string_view end;
};

// Lines end at LF; a CR right before the LF belongs to the line end. What follows the
// last LF, even nothing, is one more line without a line end.
std::vector<ReferenceLine> splitIntoLines(std::string_view content) {
    std::vector<ReferenceLine> lines;
    std::size_t start = 0;
    for (std::size_t lineFeed = content.find('\n'); lineFeed != std::string_view::npos;
         start = lineFeed + 1, lineFeed = content.find('\n', start)) {
        std::string_view text = content.substr(start, lineFeed - start);
        std::string_view end = "\n";
        if (text.ends_with('\r')) {
            text.remove_suffix(1);
            end = "\r\n";
        }
        lines.push_back({std::string(text), end});
    }
    lines.push_back({std::string(content.substr(start)), ""});
    return lines;
}

struct ReferenceConversion {
    std::string output;
    std::string report;
};

// A text is UTF-8 when a plain decoder takes all of it and finds a character of two or
// more bytes; its lengths then count characters.
ryk::TextEncoding encodingOf(std::string_view content) {
    const std::optional<std::u32string> decoded = ryk::test::decodeUtf8(content);
    return decoded && decoded->size() != content.size() ? ryk::TextEncoding::utf8
                                                        : ryk::TextEncoding::windows1252;
}

// The characters of text, each byte that begins no well-formed character counted as one.
std::size_t charactersKeepingMisfits(std::string_view text) {
    std::size_t characters = 0;
    while (!text.empty()) {
        const std::optional<ryk::test::DecodedCharacter> character = ryk::test::decodeFirst(text);
        text.remove_prefix(character ? character->length : 1);
        ++characters;
    }
    return characters;
}

// The line with each byte that begins no well-formed character as a NUL, a character that no
// source holds.
std::string misfitsAsNul(std::string_view text) {
    std::string replaced;
    while (!text.empty()) {
        const std::optional<ryk::test::DecodedCharacter> character = ryk::test::decodeFirst(text);
        const std::size_t length = character ? character->length : 1;
        replaced += character ? text.substr(0, length) : std::string_view("\0", 1);
        text.remove_prefix(length);
    }
    return replaced;
}

// A UTF-8 text that may hold bytes outside well-formed characters: each stays as it is and
// is one character of the report.
ReferenceConversion convertKeepingMisfits(std::string_view content, bool useEntities) {
    ReferenceConversion conversion;
    conversion.report = std::string(heading) + std::string(columnHeader);
    long long lineNumber = 0;
    for (ReferenceLine& line : splitIntoLines(content)) {
        conversion.report += "\n" + std::to_string(++lineNumber) + "(" +
                             std::to_string(charactersKeepingMisfits(line.text)) +
                             "): " + line.text + ": ";
        std::string counted = misfitsAsNul(line.text);
        conversion.report +=
            ryk::fuzz::walkInPlace(counted, groupLimit, useEntities, ryk::TextEncoding::utf8);
        ryk::fuzz::walkInPlace(line.text, groupLimit, useEntities, ryk::TextEncoding::utf8);
        conversion.output += line.text;
        conversion.output += line.end;
    }
    return conversion;
}

// True when every byte of held could still be UTF-8: it is well-formed but for a character
// cut off at its end, which some continuation bytes would complete.
bool couldBeUtf8(std::string_view held) {
    std::size_t at = 0;
    for (std::optional<ryk::test::DecodedCharacter> character;
         at < held.size() && (character = ryk::test::decodeFirst(held.substr(at)));
         at += character->length) {
    }
    const std::string_view rest = held.substr(at);
    if (rest.empty()) {
        return true;
    }
    for (unsigned second = 0x80; second <= 0xBF; ++second) {
        std::string completed(rest);
        if (completed.size() == 1) {
            completed += static_cast<char>(second);
        }
        completed += "\x80\x80\x80";
        const std::optional<ryk::test::DecodedCharacter> character =
            ryk::test::decodeFirst(completed);
        if (character && character->length > rest.size()) {
            return true;
        }
    }
    return false;
}

// The code units of text read as UTF-32 or UTF-16 in one byte order, as far as its whole
// units go: whether they are well-formed so far (a high surrogate at the end may still be
// paired) and how many are ASCII but NUL.
struct PlainUnits {
    bool wellFormed = true;
    bool pairPending = false;
    std::size_t units = 0;
    std::size_t ascii = 0;
};

PlainUnits plainUnitsOf(std::string_view text, std::size_t unitSize, bool bigEndian) {
    PlainUnits read;
    for (std::size_t at = 0; at + unitSize <= text.size(); at += unitSize) {
        char32_t unit = 0;
        for (std::size_t byte = 0; byte < unitSize; ++byte) {
            const std::size_t place = bigEndian ? byte : unitSize - 1 - byte;
            unit = unit << 8U | static_cast<unsigned char>(text[at + place]);
        }
        ++read.units;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (unitSize == 4) {
            read.wellFormed = read.wellFormed && unit <= 0x10FFFF && !high && !low;
        } else if (read.pairPending) {
            read.wellFormed = read.wellFormed && low;
            read.pairPending = false;
            continue;
        } else {
            read.wellFormed = read.wellFormed && !low;
            read.pairPending = high;
        }
        read.ascii += unit >= 1 && unit <= 0x7F ? 1 : 0;
    }
    return read;
}

struct UnitForm {
    std::size_t unitSize;
    bool bigEndian;
    ryk::TextEncoding encoding;
};

// In the order they are tried: UTF-32 first, each in little-endian order first.
constexpr std::array<UnitForm, 4> unitForms{{{4, false, ryk::TextEncoding::utf32},
                                             {4, true, ryk::TextEncoding::utf32},
                                             {2, false, ryk::TextEncoding::utf16LittleEndian},
                                             {2, true, ryk::TextEncoding::utf16BigEndian}}};

// A whole text without a byte-order mark is UTF-32 or UTF-16 when its size is a whole number
// of units that are well-formed and at least half of them, one at least, ASCII but NUL.
std::optional<ryk::TextEncoding> encodingOfCodeUnits(std::string_view text) {
    for (const UnitForm& form : unitForms) {
        const PlainUnits read = plainUnitsOf(text, form.unitSize, form.bigEndian);
        if (text.size() % form.unitSize == 0 && read.wellFormed && !read.pairPending &&
            read.ascii != 0 && 2 * read.ascii >= read.units) {
            return form.encoding;
        }
    }
    return std::nullopt;
}

// Whether the text read so far could still be units of any form: its groups of four bytes
// from the start, each one UTF-32 unit and two UTF-16 units, are well-formed in one form.
bool couldBeCodeUnits(std::string_view read) {
    const std::string_view groups = read.substr(0, read.size() - read.size() % 4);
    return std::any_of(unitForms.begin(), unitForms.end(), [groups](const UnitForm& form) {
        return plainUnitsOf(groups, form.unitSize, form.bigEndian).wellFormed;
    });
}

// A pipe decides as a file of the same bytes unless it goes on past what it holds while
// every byte held could be UTF-8: then its first character beyond ASCII decides by itself,
// and a UTF-8 text told so keeps the bytes that are no UTF-8.
bool keepsMisfitsAsAPipe(std::string_view content, std::size_t holdLimit) {
    if (content.size() <= holdLimit || !couldBeUtf8(content.substr(0, holdLimit))) {
        return false;
    }
    const auto* const beyondAscii =
        std::find_if(content.begin(), content.end(), [](char byte) { return (byte & 0x80) != 0; });
    return beyondAscii != content.end() &&
           ryk::test::decodeFirst(
               content.substr(static_cast<std::size_t>(beyondAscii - content.begin()))) &&
           !ryk::test::decodeUtf8(content);
}

ReferenceConversion convertLikeTheConverter(std::string_view content, bool useEntities,
                                            ryk::TextEncoding encoding) {
    ReferenceConversion conversion;
    conversion.report = std::string(heading) + std::string(columnHeader);
    long long lineNumber = 0;
    for (ReferenceLine& line : splitIntoLines(content)) {
        const std::size_t length = encoding == ryk::TextEncoding::utf8
                                       ? ryk::test::decodeUtf8(line.text)->size()
                                       : line.text.size();
        conversion.report += "\n" + std::to_string(++lineNumber) + "(" + std::to_string(length) +
                             "): " + line.text + ": ";
        conversion.report += ryk::fuzz::walkInPlace(line.text, groupLimit, useEntities, encoding);
        conversion.output += line.text;
        conversion.output += line.end;
    }
    return conversion;
}

ryk::ConversionResult convertInFolder(ryk::Console& console, bool useEntities,
                                      const WorkFiles& files,
                                      const ryk::platform::TextFileOperations& operations) {
    const ryk::platform::FolderHandle folder = ryk::platform::openFolder(files.directory);
    ryk::fuzz::expect(static_cast<bool>(folder), "the work directory could not be opened");
    const ryk::FileOpeners openers{
        files.input, [&] { return ryk::platform::openEntryForReading(*folder, "in.TXT"); },
        files.output, [&] { return ryk::platform::createEntry(*folder, "out.TXT"); }};
    return ryk::convertFile(console, ryk::test::optionsWith(groupLimit, useEntities), openers,
                            operations);
}

// What one input asks for.
struct FuzzedConversion {
    bool useEntities = false;
    bool openedInAFolder = false;
    std::optional<std::size_t> readFailsAt;
    std::optional<std::size_t> writeFailsAt;
    std::optional<std::size_t> holdLimit;  // the file passes for a pipe holding as many bytes
    bool smallReads = false;
    std::string_view content;
};

constexpr std::size_t pointBytes = 3;

// Takes a failure point from the front of rest, when the flag asks for one and rest holds it.
std::optional<std::size_t> takePoint(bool wanted, std::string_view& rest) {
    if (!wanted || rest.size() < pointBytes) {
        return std::nullopt;
    }
    std::size_t point = 0;
    for (std::size_t index = pointBytes; index-- > 0;) {
        point = point << 8U | static_cast<unsigned char>(rest[index]);
    }
    rest.remove_prefix(pointBytes);
    return point;
}

FuzzedConversion fuzzedConversion(const std::uint8_t* data, std::size_t size) {
    FuzzedConversion fuzzed;
    if (size == 0) {
        return fuzzed;
    }
    const unsigned flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    fuzzed.useEntities = (flags & 1U) != 0;
    fuzzed.openedInAFolder = (flags & 2U) != 0;
    fuzzed.readFailsAt = takePoint((flags & 4U) != 0, rest);
    fuzzed.writeFailsAt = takePoint((flags & 8U) != 0, rest);
    fuzzed.holdLimit = takePoint((flags & 16U) != 0 && !fuzzed.readFailsAt, rest);
    fuzzed.smallReads = (flags & 32U) != 0;
    fuzzed.content = rest;
    if (fuzzed.holdLimit) {
        *fuzzed.holdLimit %= rest.size() + 2;
    }
    return fuzzed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::string pattern = (std::filesystem::temp_directory_path() / "ryk-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        ryk::fuzz::fail("no temporary directory could be created");
    }
    workFiles() = {pattern, pattern + "/in.TXT", pattern + "/out.TXT"};
    std::atexit(removeWorkFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > largestContent + 1 + 2 * pointBytes) {
        return 0;
    }
    const FuzzedConversion fuzzed = fuzzedConversion(data, size);
    // The reference knows Windows-1252 and UTF-8 texts; a byte-order mark of UTF-16 or
    // UTF-32 makes another text, which the reference cannot follow.
    if (ryk::encodingOfByteOrderMark(fuzzed.content.substr(0, ryk::longestByteOrderMark))) {
        return 0;
    }
    // A pipe that goes on past its hold is decided by the code units of the bytes held, as a
    // whole text would be. A read failure leaves no whole text to decide by its units.
    const std::string_view decidedByUnits =
        fuzzed.holdLimit && fuzzed.content.size() > *fuzzed.holdLimit
            ? fuzzed.content.substr(0, *fuzzed.holdLimit)
            : fuzzed.content;
    const std::optional<ryk::TextEncoding> byUnits =
        fuzzed.readFailsAt ? std::nullopt : encodingOfCodeUnits(decidedByUnits);
    // A UTF-16 text without a mark is another text the reference cannot follow.
    if (byUnits && *byUnits != ryk::TextEncoding::utf32) {
        return 0;
    }
    const WorkFiles& files = workFiles();
    writeWholeFile(files.input, fuzzed.content);
    // The output of the previous input must not pass for this one's, and a file created in a
    // folder may only be created where none exists.
    std::filesystem::remove(files.output);

    // A read that fails at the end of the content takes the place of its end: every read
    // failure is seen. A write fails only when there are bytes beyond its point.
    const std::string_view readable = fuzzed.content.substr(
        0, fuzzed.readFailsAt.value_or(fuzzed.content.size()) % (fuzzed.content.size() + 1));
    // The decision reads on until the bytes read can be neither UTF-8 nor code units: a read
    // that fails before fails the whole file, and nothing is converted.
    const bool decisionFails =
        fuzzed.readFailsAt && (couldBeUtf8(readable) || couldBeCodeUnits(readable));
    // A UTF-32 text is not converted either.
    const bool refused = decisionFails || byUnits.has_value();
    // An input that cannot be read to its end and is decided before the failure is a
    // Windows-1252 text.
    const ryk::TextEncoding encoding =
        fuzzed.readFailsAt ? ryk::TextEncoding::windows1252 : encodingOf(fuzzed.content);
    const ReferenceConversion expected =
        fuzzed.holdLimit && keepsMisfitsAsAPipe(fuzzed.content, *fuzzed.holdLimit)
            ? convertKeepingMisfits(fuzzed.content, fuzzed.useEntities)
            : convertLikeTheConverter(readable, fuzzed.useEntities, encoding);
    const std::size_t writable =
        fuzzed.writeFailsAt.value_or(expected.output.size()) % (expected.output.size() + 1);
    ryk::test::FailingFiles failing;
    if (fuzzed.readFailsAt) {
        failing.readable = readable.size();
    }
    failing.writable = writable;
    const bool writeFails = writable < expected.output.size();

    ryk::fuzz::CapturedConsole& captured = ryk::fuzz::emptiedConsole();
    const ryk::platform::TextFileOperations operations =
        fuzzed.holdLimit ? ryk::test::readLikeAPipe(failing.operations(), *fuzzed.holdLimit,
                                                    fuzzed.smallReads ? 7 : SIZE_MAX)
                         : failing.operations();
    const ryk::ConversionResult result =
        fuzzed.openedInAFolder
            ? convertInFolder(captured.console, fuzzed.useEntities, files, operations)
            : ryk::convertFile(captured.console,
                               ryk::test::optionsWith(groupLimit, fuzzed.useEntities), files.input,
                               files.output, operations);

    if (refused) {
        ryk::fuzz::expectEqual(captured.output(), std::string(heading), "console report");
        ryk::fuzz::expectEqual(
            captured.errors(),
            "Die Datei " + files.input +
                (decisionFails ? " wurde NICHT vollstaendig gelesen!"
                               : " ist ein UTF-32-Text und wurde NICHT umgewandelt!"),
            "standard error");
        ryk::fuzz::expect(result == ryk::ConversionResult::notOpened, "conversion result");
        expectOnlyInputAndOutput(files, false);
        return 0;
    }
    std::string errors;
    if (fuzzed.readFailsAt) {
        errors += "Die Datei " + files.input + " wurde NICHT vollstaendig gelesen!";
    }
    if (writeFails) {
        errors += "Die Datei " + files.output + " wurde NICHT vollstaendig geschrieben!";
    }
    const bool completes = !fuzzed.readFailsAt && !writeFails;
    // A file handed to the converter keeps what was written of it, for directory mode to
    // remove; a named output takes its name only when it is complete.
    const bool outputExists = fuzzed.openedInAFolder || completes;
    if (outputExists) {
        ryk::fuzz::expectEqual(readWholeFile(files.output), expected.output.substr(0, writable),
                               "output file");
    }
    ryk::fuzz::expectEqual(captured.output(), expected.report, "console report");
    ryk::fuzz::expectEqual(captured.errors(), errors, "standard error");
    ryk::fuzz::expect((result == ryk::ConversionResult::completed) == completes,
                      "conversion result");
    ryk::fuzz::expect(failing.writesAfterTheFailure == 0, "a write after a failed one");
    expectOnlyInputAndOutput(files, outputExists);
    return 0;
}
