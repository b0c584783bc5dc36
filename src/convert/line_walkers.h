// The walk of a text's lines chosen once for the text rather than for every
// line: the converter's loop over the lines is made for each kind of walk, so
// that the engine's walk of a line without a source, the common case, and its
// report are inlined into the loop instead of being reached through two calls
// that each choose the walk again. Private to src/convert/.
#pragma once

#include <cassert>
#include <string_view>
#include <type_traits>

#include "console/console.h"
#include "convert/encodings.h"
#include "convert/line_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

// The engine's walk of walk, a walk of a text whose encoding's type is Text, or
// none.
template <typename Text>
const PreparedWalk<typename Text::Policy>* engineOf(const LineWalk& walk) {
    assert(withTextOf(walk.encoding,
                      []<typename Chosen>(Chosen) { return std::is_same_v<Chosen, Text>; }));
    return static_cast<const PreparedWalk<typename Text::Policy>*>(walk.engine);
}

// The engine's walk of the lines of a text in the encoding of Policy.
template <EncodingPolicy Policy>
struct EngineLineWalker {
    const PreparedWalk<Policy>& walk;

    [[gnu::always_inline]] WalkedLine walkLine(std::string_view line, WalkScratch& scratch) const {
        return walkByEngine(walk, line, scratch);
    }
    [[gnu::always_inline]] void reportHits(Console& console, std::string_view line,
                                           const WalkScratch& scratch) const {
        reportByEngine(console, walk, line, scratch);
    }
};

// Any walk, chosen line by line: for the step-by-step walk, and where the
// encoding of a text's lines is not known before they are read.
struct ChosenLineWalker {
    const LineWalk& walk;

    WalkedLine walkLine(std::string_view line, WalkScratch& scratch) const {
        return ryk::walkLine(walk, line, scratch);
    }
    void reportHits(Console& console, std::string_view line, const WalkScratch& scratch) const {
        ryk::reportHits(console, walk, line, scratch);
    }
};

// Calls use with the walker of walk, a walk of a text whose encoding's type is
// Text: the engine's for the encoding where it walks the text, else the chosen
// one.
template <typename Text, typename Use>
decltype(auto) withLineWalker(const LineWalk& walk, const Use& use) {
    if (const auto* engine = engineOf<Text>(walk)) {
        return use(EngineLineWalker<typename Text::Policy>{*engine});
    }
    return use(ChosenLineWalker{walk});
}

}  // namespace ryk
