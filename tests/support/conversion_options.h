// The options of a conversion as the tests' tables give them: a group limit and whether the
// targets are the HTML entities.
#pragma once

#include "convert/conversion_options.h"

namespace ryk::test {

inline ConversionOptions optionsWith(int groupLimit, bool useEntities) {
    return {groupLimit, useEntities ? TargetKind::entity : TargetKind::plain};
}

}  // namespace ryk::test
