// The line that tells why a file could not be opened, read, written, renamed, replaced or
// deleted, which follows the message of the failure in a run given a long option.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/platform.h"

namespace ryk {

// Which file of single-file mode a message names; none for any other file.
enum class FileRole { none, input, output };

// "  Grund: ", or with a role "  Grund (Eingabe): " or "  Grund (Ausgabe): ", and the cause
// in the program's German, or in the system's words for a cause it has none for.
std::string causeLine(const platform::Failure& failure, FileRole role);

// Writes a message with writeError and, in a run that tells causes, the failure's cause as a
// line of standard error; the message's line is ended first where writeError leaves it open.
void reportFailure(Console& console, std::string_view message, const platform::Failure& failure,
                   FileRole role);

// Writes a line with writeFailureLine and, in a run that tells causes, the failure's cause as
// a line of standard error.
void writeFailureLineWithCause(Console& console, std::string_view text,
                               const platform::Failure& failure = platform::lastFailure());

}  // namespace ryk
