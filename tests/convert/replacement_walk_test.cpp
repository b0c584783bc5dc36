#include "convert/replacement_walk.h"

#include <gtest/gtest.h>

#include <string>

#include "support/report.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

struct Walked {
    std::string line;
    std::string report;

    bool operator==(const Walked&) const = default;
};

void PrintTo(const Walked& walked, std::ostream* stream) {
    *stream << testing::PrintToString(walked.line) << ", " << testing::PrintToString(walked.report);
}

Walked walked(std::string_view line, const ReplacementTableArray& table, int groupLimit,
              TargetKind kind, TextEncoding encoding) {
    std::string rewritten;
    std::string spare;
    std::string report;
    const std::string_view result =
        walkStepByStep(line, table, {groupLimit, kind}, encoding, rewritten, spare, report);
    return {std::string(result), report};
}

// The walk takes any table: a later group finds what an earlier one inserted, a source of
// several bytes is found where it stands, and a group of two sources shares the search
// position, whose second source searches only behind the first one's last target.
TEST(WalkStepByStep, TakesAnyTable) {
    const ReplacementTableArray table{{
        {1, "ae"},
        {1, "&auml;"},
        {1, "\xE4"},
        {2, "E"},
        {2, "&E;"},
        {2, "e"},
        {3, "<"},
        {3, "&lt;"},
        {3, "ab"},
        {3, "b"},
        {0, ""},
    }};
    EXPECT_EQ(walked("b\xE4 ab", table, 3, TargetKind::plain, TextEncoding::windows1252),
              (Walked{"baE <", hit(2, "\xE4", "ae") + std::string(after) + hit(3, "e", "E") +
                                   std::string(after) + hit(5, "ab", "<") + std::string(after) +
                                   std::string(after)}));
    EXPECT_EQ(
        walked("b\xE4 ab", table, 2, TargetKind::entity, TextEncoding::windows1252),
        (Walked{"b&auml; ab", hit(2, "\xE4", "&auml;") + std::string(after) + std::string(miss)}));
}

// Where only one of a source's forms stands, all over a long line, the other form is
// searched for once, not once per hit: the walk stays linear.
TEST(WalkStepByStep, ALongLineOfOneFormIsWalkedInLinearTime) {
    constexpr std::size_t count = 1000000;
    const Walked result = walked(repeat("\xC3\xA4", count), Utf8ReplacementTable, 19,
                                 TargetKind::plain, TextEncoding::utf8);
    EXPECT_EQ(result.line, repeat("ae", count));
    EXPECT_TRUE(result.report.ends_with(hit(2 * count - 1, "\xC3\xA4", "ae") + repeat(after, 2) +
                                        repeat(miss, 17)));
}

}  // namespace
}  // namespace ryk
