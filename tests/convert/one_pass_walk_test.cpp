#include "convert/one_pass_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "convert/walk_engine.h"
#include "support/console_capture.h"
#include "support/report.h"

namespace ryk {
namespace {

using test::after;
using test::hit;
using test::miss;
using test::repeat;

// The rewritten line and the report of one walk.
using Walked = std::pair<std::string, std::string>;

// Fails the test when the line would not be walked in one pass.
Walked walkedInOnePass(const std::string& line, int groupLimit, TargetKind kind) {
    if (!walksInOnePass(groupLimit, kind)) {
        ADD_FAILURE() << "not walked in one pass: group limit " << groupLimit << ", " << line.size()
                      << " bytes";
        return {};
    }
    test::CapturedConsole captured;
    WalkScratch scratch;
    std::string rewritten(walkInOnePass(captured.console, line, scratch, groupLimit, kind));
    return {rewritten, captured.output()};
}

Walked walkedStepByStep(const std::string& line, int groupLimit, TargetKind kind) {
    test::CapturedConsole captured;
    WalkScratch scratch;
    std::string rewritten(walkStepByStep(captured.console, line, scratch, groupLimit, kind));
    return {rewritten, captured.output()};
}

struct Applicability {
    int groupLimit;
    TargetKind kind;
    bool walks;
};

// Up to group 15 every source is one byte that no earlier target holds; group 16 searches
// " < ".
TEST(OnePassWalk, TakesTheGroupsWhileEverySourceIsOneByte) {
    for (const Applicability& expected : {
             Applicability{0, TargetKind::plain, true},
             Applicability{7, TargetKind::plain, true},
             Applicability{7, TargetKind::entity, true},
             Applicability{15, TargetKind::plain, true},
             Applicability{15, TargetKind::entity, true},
             Applicability{16, TargetKind::plain, false},
             Applicability{19, TargetKind::entity, false},
         }) {
        EXPECT_EQ(walksInOnePass(expected.groupLimit, expected.kind), expected.walks)
            << "group limit " << expected.groupLimit << ", kind " << indexOf(expected.kind);
    }
}

std::vector<std::string> crossCheckLines() {
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte += static_cast<char>(byte);
    }
    // A source of every group, and the texts groups 16 and 17 search.
    const std::string everyGroup =
        "\xC4pfel, \xF6l und Gr\xF6\xDF"
        "e: \x80 5, m\xB2 und m\xB3, it's `so` \xB4gut\xB4 \x84hier\x93 \xAB"
        "da\xBB, a < b > c";
    return {
        "",
        "Hallo Welt",
        everyGroup,
        everyByte + everyByte,
        std::string(bucketLineLimit, '\xFC'),  // a full bucket
        repeat("\xE4\xC4", 1000) + "x",
        // Longer than a bucket: walked in a pass per group.
        std::string(bucketLineLimit + 1, '\xFC'),
        repeat(everyGroup, static_cast<int>(bucketLineLimit / everyGroup.size()) + 1),
        repeat(everyByte, static_cast<int>(bucketLineLimit / everyByte.size()) + 1),
        std::string(bucketLineLimit + 7, 'x') + "\xDF",
        std::string(bucketLineLimit + 1, 'x'),
    };
}

// The step-by-step walk is the reference: the walk in one pass must write its bytes for
// every group limit it applies to, with either kind of target.
TEST(OnePassWalk, WritesTheSameBytesAsTheStepByStepWalk) {
    const std::vector<std::string> lines = crossCheckLines();
    int checkedLimits = 0;
    for (int groupLimit = -1; groupLimit <= replacementGroupCount + 1; ++groupLimit) {
        for (const TargetKind kind : targetKinds) {
            if (!walksInOnePass(groupLimit, kind)) {
                continue;
            }
            ++checkedLimits;
            for (std::size_t index = 0; index < lines.size(); ++index) {
                EXPECT_EQ(walkedInOnePass(lines[index], groupLimit, kind),
                          walkedStepByStep(lines[index], groupLimit, kind))
                    << "line " << index << ", group limit " << groupLimit << ", kind "
                    << indexOf(kind);
            }
        }
    }
    EXPECT_EQ(checkedLimits, 2 * 17);  // -1, 0 and 1 to 15, each with both kinds
}

// The walk looks at eight bytes at a time and at the end of a line at the last eight, which
// overlap those before them: every hit is found once, wherever it lies.
TEST(OnePassWalk, FindsAHitAtEveryPlaceOfLinesOfAnyLength) {
    for (std::size_t size = 1; size <= 20; ++size) {
        for (std::size_t place = 0; place < size; ++place) {
            std::string line(size, 'a');
            line[place] = '\xF6';
            line.back() = place + 1 == size ? '\xF6' : '\xDF';
            std::string rewritten = line.substr(0, place) + "oe" + line.substr(place + 1);
            std::string report =
                repeat(miss, 5) + hit(place + 1, "\xF6", "oe") + std::string(after);
            if (place + 1 == size) {
                report += repeat(miss, 3);
            } else {
                rewritten = rewritten.substr(0, rewritten.size() - 1) + "sz";
                report += repeat(miss, 2) + hit(size + 1, "\xDF", "sz") + std::string(after);
            }
            EXPECT_EQ(walkedInOnePass(line, 7, TargetKind::plain), Walked(rewritten, report))
                << "size " << size << ", place " << place;
        }
    }
}

}  // namespace
}  // namespace ryk
