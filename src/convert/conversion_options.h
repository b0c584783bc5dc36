// What a conversion is asked to do, as one value that goes from the driver through the
// converter to the walk: an option that changes what a conversion writes is a field here.
#pragma once

#include "convert/replacement_table.h"

namespace ryk {

// The groups a conversion applies unless told otherwise: the umlauts and the sharp s.
inline constexpr int umlautGroupLimit = sharpSGroup;

struct ConversionOptions {
    int groupLimit = umlautGroupLimit;  // groups whose number is greater are not applied
    TargetKind target = TargetKind::plain;
    SharpS sharpS = SharpS::sz;
    // In a UTF-8 or UTF-16 text the capital sharp s is a group of its own after the sharp s,
    // where the group limit takes the sharp s.
    bool capitalSharpS = false;
    // A capital umlaut before a lower-case letter is spelled "Ae", "Oe", "Ue", as in a word.
    bool mixedCase = false;
};

// The tables a conversion with the options walks.
constexpr TableChoice tableChoiceOf(const ConversionOptions& options) {
    return {options.sharpS, options.capitalSharpS};
}

}  // namespace ryk
