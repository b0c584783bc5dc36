// The walk of a text's lines chosen once for the text rather than for every line: the
// converter's loop over the lines is made for each kind of walk, so that the engine's walk
// of a line without a source, the common case, and its report are inlined into the loop
// instead of being reached through two calls that each choose the walk again. Private to
// src/convert/.
#pragma once

#include <string_view>

#include "console/console.h"
#include "convert/line_walk.h"
#include "convert/text_encoding.h"
#include "convert/utf16_policy.h"
#include "convert/utf8_policy.h"
#include "convert/walk_engine.h"
#include "convert/windows1252_policy.h"

namespace ryk {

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

// Any walk, chosen line by line: for the step-by-step walk, and where the encoding of a
// text's lines is not known before they are read.
struct ChosenLineWalker {
    const LineWalk& walk;

    WalkedLine walkLine(std::string_view line, WalkScratch& scratch) const {
        return ryk::walkLine(walk, line, scratch);
    }
    void reportHits(Console& console, std::string_view line, const WalkScratch& scratch) const {
        ryk::reportHits(console, walk, line, scratch);
    }
};

// Calls use with the walker of walk, a walk of a text in Encoding: the engine's for the
// encoding where it walks the text, else the chosen one.
template <TextEncoding Encoding, typename Use>
decltype(auto) withLineWalker(const LineWalk& walk, const Use& use) {
    if constexpr (Encoding == TextEncoding::utf8) {
        if (walk.utf8 != nullptr) {
            return use(EngineLineWalker<Utf8Policy>{*walk.utf8});
        }
    } else if constexpr (Encoding == TextEncoding::utf16LittleEndian) {
        if (walk.utf16LittleEndian != nullptr) {
            return use(EngineLineWalker<Utf16Policy<false>>{*walk.utf16LittleEndian});
        }
    } else if constexpr (Encoding == TextEncoding::utf16BigEndian) {
        if (walk.utf16BigEndian != nullptr) {
            return use(EngineLineWalker<Utf16Policy<true>>{*walk.utf16BigEndian});
        }
    } else {
        if (walk.windows1252 != nullptr) {
            return use(EngineLineWalker<Windows1252Policy>{*walk.windows1252});
        }
    }
    return use(ChosenLineWalker{walk});
}

}  // namespace ryk
