// The options of a conversion as the tests' tables give them: a group limit and whether the
// targets are the HTML entities.
#pragma once

#include <array>

#include "convert/conversion_options.h"

namespace ryk::test {

inline ConversionOptions optionsWith(int groupLimit, bool useEntities) {
    return {groupLimit, useEntities ? TargetKind::entity : TargetKind::plain};
}

// The same with the sharp s spelled as chosen, and the capital sharp s or not.
inline ConversionOptions optionsWith(int groupLimit, bool useEntities, TableChoice choice) {
    ConversionOptions options = optionsWith(groupLimit, useEntities);
    options.sharpS = choice.sharpS;
    options.capitalSharpS = choice.capitalSharpS;
    return options;
}

// Every table a conversion may take.
inline constexpr std::array<TableChoice, 4> everyTableChoice{{
    {SharpS::sz, false},
    {SharpS::ss, false},
    {SharpS::sz, true},
    {SharpS::ss, true},
}};

}  // namespace ryk::test
