// The replacement walk: rewrites one line by a replacement table, group by group, and
// reports every hit with its position in the line as rewritten so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"

namespace ryk {

// Working space of the replacement walk, kept from line to line so that no line allocates.
struct WalkScratch {
    std::string line;
    std::string spare;
    // NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::unique_ptr<std::uint32_t[]> positions;  // of the hits, by group; not zero-filled
    // NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
};

// What writes the report of a line as read once its length is known: a plain function and
// what it reports on, so that handing it to the walk costs no more than a call.
struct LineReporter {
    void (*write)(const void* subject, std::size_t length);
    const void* subject;
};

inline void reportLine(const LineReporter& reporter, std::size_t length) {
    reporter.write(reporter.subject, length);
}

// The replacement walk over one line of a Windows-1252 text: reports every hit and the
// backspaces that close each source entry, and returns the rewritten line. That is line
// itself when nothing was replaced, otherwise text in scratch, valid until scratch is used
// again; line must not lie in scratch. Positions count bytes.
std::string_view replaceInLine(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, bool useEntities);

// The replacement walk over one line of a UTF-8 text, by the UTF-8 table, with the contract
// of replaceInLine. A source entry finds whichever of its forms, precomposed or
// decomposed, comes first at or after the group's search position and reports the bytes it
// found; a hit's position is the number of the character it starts at in the line as
// rewritten so far, and the search position goes on behind the inserted target. Of
// ill-formed bytes it reads nothing outside the line, but the hits and positions it reports
// are of no meaning.
//
// The walk counts the line's characters on its way; lineReporter receives their number and
// writes the report of the line as read, before the walk writes anything.
std::string_view replaceInUtf8Line(Console& console, std::string_view line, WalkScratch& scratch,
                                   int groupLimit, bool useEntities,
                                   const LineReporter& lineReporter);

}  // namespace ryk
