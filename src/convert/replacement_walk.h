// The step-by-step walk over one line: the replacement walk as the table reads, for any
// table and any group limit. It is the reference the engine is held against, and it walks
// the lines of the tables the engine does not take.
#pragma once

#include <string>
#include <string_view>

#include "convert/conversion_options.h"
#include "convert/replacement_table.h"
#include "convert/text_encoding.h"

namespace ryk {

// Walks line by table, group after group up to the options' group limit, replacing each
// source entry's hits by the options' target in turn, and appends the report of every hit and of
// the backspaces that close each source entry to report. Returns the rewritten line: line itself
// when nothing was replaced, otherwise text in rewritten or in spare, which take turns; line must
// lie in neither. Lengths and positions are counted in encoding; the forms of a source entry are
// its text and its decomposed text, whichever comes first being the hit.
std::string_view walkStepByStep(std::string_view line, const ReplacementTableArray& table,
                                const ConversionOptions& options, TextEncoding encoding,
                                std::string& rewritten, std::string& spare, std::string& report);

}  // namespace ryk
