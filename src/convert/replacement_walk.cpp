// The step-by-step walk, the engine for any table and any line: each source of each group
// in turn is searched in the line as rewritten by the sources before it, and every hit is
// replaced and reported where it lies. And the walk's entries, which give every line to a
// walk in one pass; those engines hand back the lines they do not take.
#include "convert/replacement_walk.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "convert/one_pass_walk.h"
#include "convert/utf8_one_pass_walk.h"
#include "convert/walk_engine.h"

namespace ryk {

namespace {

constexpr std::size_t none = std::string_view::npos;

// One backspace when the group's search position is 0, two otherwise.
void closeSource(Console& console, std::size_t searchPosition) {
    char* at = roomFor(console);
    at[0] = '\b';
    at[1] = '\b';
    commit(console, at + (searchPosition != 0 ? 2 : 1));
}

[[gnu::always_inline]] inline std::size_t find(std::string_view line, std::string_view text,
                                               std::size_t from) {
    if (text.size() != 1) {
        return line.find(text, from);
    }
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a search, the line is not copied
    const void* hit = std::memchr(line.data() + from, text.front(), line.size() - from);
    return hit == nullptr ? none
                          : static_cast<std::size_t>(static_cast<const char*>(hit) - line.data());
}

// The first place at or after from where form stands in line, found by its anchor.
std::size_t findForm(std::string_view line, const SourceForm& form, std::size_t from) {
    const std::string_view lead = form.text.substr(0, form.anchor);
    const std::string_view rest = form.text.substr(form.anchor);
    for (std::size_t at = from + form.anchor; at <= line.size();) {
        const std::size_t found = find(line, rest, at);
        if (found == none || line.substr(found - form.anchor, form.anchor) == lead) {
            return found == none ? none : found - form.anchor;
        }
        at = found + 1;
    }
    return none;
}

struct Hit {
    std::size_t index = none;
    std::size_t form = precomposedForm;
};

// The search for the hits of one step: whichever of its forms comes first, each form's
// next place kept until the search passes it, so that the line is searched once for each.
struct HitSearch {
    std::string_view line;
    const WalkStep& step;
    std::array<std::size_t, formCount> next{};
    std::array<bool, formCount> searched{};
};

Hit nextHit(HitSearch& search, std::size_t from) {
    Hit first;
    for (std::size_t form = 0; form < formCount; ++form) {
        const SourceForm& sourceForm = search.step.forms.at(form);
        if (sourceForm.text.empty()) {
            continue;
        }
        std::size_t& next = search.next.at(form);
        if (!search.searched.at(form) || next < from) {
            next = findForm(search.line, sourceForm, from);
            search.searched.at(form) = true;
        }
        if (next < first.index) {
            first = {next, form};
        }
    }
    return first;
}

std::size_t endOf(const HitSearch& search, const Hit& hit) {
    return hit.index + search.step.forms.at(hit.form).text.size();
}

// The size of the line once every hit from first on is replaced by target. The hits of a
// source of one byte in one form are counted, not searched one by one.
std::size_t rewrittenSize(HitSearch search, Hit first, const Piece& target) {
    const std::string_view line = search.line;
    const std::string_view text = search.step.forms[precomposedForm].text;
    if (text.size() == 1 && search.step.forms[decomposedForm].text.empty()) {
        const auto hits = static_cast<std::size_t>(std::count(
            line.begin() + static_cast<std::ptrdiff_t>(first.index), line.end(), text.front()));
        return line.size() - hits + hits * target.size;
    }
    std::size_t size = line.size();
    for (Hit hit = first; hit.index != none; hit = nextHit(search, endOf(search, hit))) {
        size = size - search.step.forms.at(hit.form).text.size() + target.size;
    }
    return size;
}

// Replaces every hit of step at or after searchPosition (an index into the line) by its
// target and returns the search position that follows: the index behind the last inserted
// target, or the given one when nothing was found. The rewritten line is built in one pass
// into `into`, sized once for it, which line then shows: a line full of hits costs no more
// than copying it, and holds no more memory than it needs. Reported positions are those the
// hits have in the line as rewritten so far, counted as the report counts.
template <TextEncoding Encoding>
std::size_t replaceSource(Console& console, std::string_view& line, std::string& into,
                          const WalkStep& step, TargetKind kind, std::size_t searchPosition) {
    HitSearch search{line, step};
    Hit hit = nextHit(search, searchPosition);
    if (hit.index == none) {
        return searchPosition;
    }
    const Piece& target = targetOf(step, kind);
    const std::size_t size = rewrittenSize(search, hit, target);
    into.resize(size + Piece::capacity);  // room for the last target's padding
    char* const begin = into.data();
    char* out = begin;
    std::memcpy(out, line.data(), hit.index);
    out += hit.index;
    std::size_t position = reportedLength(line.substr(0, hit.index), Encoding);
    std::size_t nextSearchPosition = 0;
    for (;;) {
        const SourceForm& form = step.forms.at(hit.form);
        commit(console, placeHit(roomFor(console), position + 1, form.reportEnd.at(indexOf(kind))));
        out = placePadded(out, target);
        position += step.length.at(indexOf(kind));
        nextSearchPosition = static_cast<std::size_t>(out - begin);
        const std::size_t rest = endOf(search, hit);
        hit = nextHit(search, rest);
        const std::string_view stretch = line.substr(rest, std::min(hit.index, line.size()) - rest);
        std::memcpy(out, stretch.data(), stretch.size());
        out += stretch.size();
        if (hit.index == none) {
            break;
        }
        position += reportedLength(stretch, Encoding);
    }
    into.resize(size);
    line = into;
    return nextSearchPosition;
}

template <TextEncoding Encoding>
std::string_view walkStepByStepIn(Console& console, std::string_view line, WalkScratch& scratch,
                                  int groupLimit, TargetKind kind) {
    std::size_t searchPosition = 0;  // shared by all sources of a group
    for (const WalkStep& step : walkSteps(Encoding)) {
        if (step.groupId > groupLimit) {
            break;
        }
        if (step.startsGroup) {
            searchPosition = 0;
        }
        if (!step.repeatsSource) {
            // Into whichever buffer does not hold the line as it is; the line as read is
            // never copied.
            std::string& into = line.data() == scratch.line.data() ? scratch.spare : scratch.line;
            searchPosition =
                replaceSource<Encoding>(console, line, into, step, kind, searchPosition);
        }
        closeSource(console, searchPosition);
    }
    return line;
}

TargetKind kindOf(bool useEntities) { return useEntities ? TargetKind::entity : TargetKind::plain; }

}  // namespace

std::string_view walkStepByStep(Console& console, std::string_view line, WalkScratch& scratch,
                                int groupLimit, TargetKind kind, TextEncoding encoding) {
    return encoding == TextEncoding::utf8
               ? walkStepByStepIn<TextEncoding::utf8>(console, line, scratch, groupLimit, kind)
               : walkStepByStepIn<TextEncoding::windows1252>(console, line, scratch, groupLimit,
                                                             kind);
}

std::string_view replaceInLine(Console& console, std::string_view line, WalkScratch& scratch,
                               int groupLimit, bool useEntities) {
    return walkInOnePass(console, line, scratch, groupLimit, kindOf(useEntities));
}

std::string_view replaceInUtf8Line(Console& console, std::string_view line, WalkScratch& scratch,
                                   int groupLimit, bool useEntities,
                                   const LineReporter& lineReporter) {
    return walkUtf8InOnePass(console, line, scratch, groupLimit, kindOf(useEntities), lineReporter);
}

}  // namespace ryk
