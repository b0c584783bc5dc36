// Rewrites one text file line by line, replacing umlauts and the other entries of the
// replacement table, and reports every line and every replacement on the console.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "convert/conversion_options.h"
#include "platform/platform.h"

namespace ryk {

// How a conversion ended.
enum class ConversionResult {
    // Every line was read up to the end of the input, every rewritten byte was stored and
    // the output was closed: the output holds the whole rewritten text.
    completed,
    // The input or the output could not be opened, the output is the input itself, either
    // is standard output or error, the input is a UTF-32 text, which is not converted, or a
    // read failed while its encoding was decided: nothing was written, and the output was
    // neither created nor changed.
    notOpened,
    // The output was opened, but the input could not be read to its end, a line could not
    // be held, or the output did not take every byte or could not be closed. A named output
    // that is a file keeps what it held before; one written in place (a named pipe, a
    // device), standard output and the output of openers hold what was written.
    incomplete,
};

// A file of single-file mode: one of the file system by its path, or a standard stream
// (standard input as the input, standard output as the output), which the messages name
// "(Standardeingabe)" and "(Standardausgabe)".
struct SingleFile {
    std::string path;
    bool isStandardStream = false;
};

// Reads inputPath and writes the rewritten text, in the input's encoding (a UTF-16 text's
// report is UTF-8), to outputPath: to a scratch file beside the file that the name leads to,
// which takes that file's place only once the whole text is written and on the disk
// (openNamedOutput), or, where outputPath is no regular file (a named pipe, a device), to it
// in place as the lines come. Only groups whose
// number is at most the options' group limit are applied, with the options' target: the
// plain transliterations or the HTML entities. An output that is the input itself, under its own
// name or through a link, is refused before it is opened, so the input is never truncated; so is a
// UTF-32 input, which is not converted, and an input that fails to be read while its encoding is
// decided, which is reported as not read to its end. An input or output that is the process's
// standard output or standard error is refused too, so the report is never converted nor mixed
// into the text. Every failure is reported on the console; the result tells the caller how far
// the conversion came. The console output starts with a line feed and never ends with one,
// so the caller's next output continues its last line. The files are read and written with
// operations; a write that fails ends the writing, not the reading.
[[nodiscard]] ConversionResult convertFile(Console& console, const ConversionOptions& options,
                                           const std::string& inputPath,
                                           const std::string& outputPath,
                                           const platform::TextFileOperations& operations = {});

// The same conversion of a file or standard input into a file or standard output, each
// refused as above; standard output as the output only when the input is standard output.
[[nodiscard]] ConversionResult convertFile(Console& console, const ConversionOptions& options,
                                           const SingleFile& input, const SingleFile& output,
                                           const platform::TextFileOperations& operations = {});

// The files of a conversion whose caller opens them itself (directory mode, in its folder):
// each opener returns the file, or no handle when it cannot be opened. The paths are what
// the messages name.
struct FileOpeners {
    std::string inputPath;
    std::function<platform::TextFileHandle()> openInput;
    std::string outputPath;
    std::function<platform::TextFileHandle()> openOutput;
};

// The same conversion on the files the openers give, reported in the same words; an input
// that is standard output or error is refused alike. The output is closed at the end and
// left as it is, whatever the result: what becomes of it is the caller's to decide. Its text
// is on the disk when it is closed, so that the caller may give it a name.
[[nodiscard]] ConversionResult convertFile(Console& console, const ConversionOptions& options,
                                           const FileOpeners& files,
                                           const platform::TextFileOperations& operations = {});

}  // namespace ryk
