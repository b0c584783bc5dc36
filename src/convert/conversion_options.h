// What a conversion is asked to do, as one value that goes from the driver through the
// converter to the walk: an option that changes what a conversion writes is a field here.
#pragma once

#include "convert/replacement_table.h"

namespace ryk {

// The groups a conversion applies unless told otherwise: the umlauts and the sharp s.
inline constexpr int umlautGroupLimit = 7;

struct ConversionOptions {
    int groupLimit = umlautGroupLimit;  // groups whose number is greater are not applied
    TargetKind target = TargetKind::plain;
};

}  // namespace ryk
