// The reference the fuzz targets hold the program against: the program's own step-by-step
// walk, which takes any table and any group limit, on a line held as a string.
#pragma once

#include <cstdint>
#include <string>

#include "convert/line_walk.h"
#include "convert/replacement_table.h"
#include "convert/replacement_walk.h"
#include "convert/text_encoding.h"
#include "support/conversion_options.h"

namespace ryk::fuzz {

// Rewrites line step by step by the table of encoding and the options and returns the report
// of its hits.
inline std::string walkInPlace(std::string& line, const ConversionOptions& options,
                               TextEncoding encoding = TextEncoding::windows1252) {
    const ReplacementTableArray& table = stepByStepTableOf(encoding, options);
    std::string rewritten;
    std::string spare;
    std::string report;
    line = std::string(walkStepByStep(line, table, options, encoding, rewritten, spare, report));
    return report;
}

inline std::string walkInPlace(std::string& line, int groupLimit, bool useEntities,
                               TextEncoding encoding = TextEncoding::windows1252) {
    return walkInPlace(line, test::optionsWith(groupLimit, useEntities), encoding);
}

// The options of a walk from a group limit and the bits of a byte: bit 0 the entities, the
// bits from optionsShift on the spelling "ss" of the sharp s, the capital sharp s and the
// capital umlauts in mixed case.
inline ConversionOptions fuzzedOptions(int groupLimit, std::uint8_t bits, unsigned optionsShift) {
    ConversionOptions options = test::optionsWith(groupLimit, (bits & 1U) != 0);
    options.sharpS = ((bits >> optionsShift) & 1U) != 0 ? SharpS::ss : SharpS::sz;
    options.capitalSharpS = ((bits >> (optionsShift + 1)) & 1U) != 0;
    options.mixedCase = ((bits >> (optionsShift + 2)) & 1U) != 0;
    return options;
}

}  // namespace ryk::fuzz
