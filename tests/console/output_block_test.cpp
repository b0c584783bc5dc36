/*
 * Tests OutputBlock, a fixed-size buffer that gathers short texts and hands them to a receiver
 * callback once full. A text too long for the block is handed on from its own address after the
 * gathered bytes, and a tail given with a text lands as a second put would. roomFor, blockEnd and
 * commit let a caller write into the block directly; drain hands on what remains, and used counts
 * the bytes held.
 */
#include "console/output_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace ryk {
namespace {

// What an output block hands on, call by call, and where each text lay.
struct HandedOn {
    std::vector<std::string> texts;
    std::vector<const char*> addresses;

    // Captures this, so the HandedOn must outlive every put that uses the receiver; addresses lets
    // tests tell a passed-through text from a copy.
    auto receiver() {
        return [this](std::string_view bytes) {
            texts.emplace_back(bytes);
            addresses.push_back(bytes.data());
        };
    }

    [[nodiscard]] std::string all() const {
        std::string joined;
        for (const std::string& text : texts) {
            joined += text;
        }
        return joined;
    }
};

TEST(OutputBlock, CollectsShortTextsUntilABlockIsFull) {
    OutputBlock block;
    HandedOn handedOn;
    const std::string text(1000, 'a');
    std::string written;
    // Puts 1000 bytes at a time until the first hand-on.
    while (handedOn.texts.empty()) {
        put(block, text, handedOn.receiver());
        written += text;
    }
    ASSERT_EQ(handedOn.texts.size(), 1U);
    // The block goes out in one piece once it holds at least a block, before one more put could
    // add to it.
    EXPECT_GE(handedOn.texts[0].size(), outputBlockSize);
    EXPECT_LT(handedOn.texts[0].size(), outputBlockSize + text.size());
    EXPECT_EQ(handedOn.texts[0], written);
    // Nothing stays gathered after that hand-on.
    EXPECT_EQ(block.used, 0U);
}

// Short texts are copied in fixed-size pieces that overlap: every length, up to those that
// go to memcpy, comes out whole, and nothing behind it is touched.
TEST(OutputBlock, CopiesATextOfEveryLengthWhole) {
    std::string source;
    // Repeating letters make any byte out of place visible.
    for (std::size_t at = 0; at < 300; ++at) {
        source += static_cast<char>('A' + at % 26);
    }
    for (std::size_t count = 0; count <= source.size(); ++count) {
        // One '.' more than the source, so a write past count would show.
        std::string target(source.size() + 1, '.');
        copyText(target.data(), source.data(), count);
        EXPECT_EQ(target, source.substr(0, count) + std::string(source.size() + 1 - count, '.'))
            << "length " << count;
    }
}

TEST(OutputBlock, HandsOnALongTextDirectlyAfterWhatWasCollected) {
    OutputBlock block;
    HandedOn handedOn;
    const std::string large(outputBlockSize, 'x');
    // The gathered text is handed on first to keep the order, then the long text without copying;
    // "nachher" stays until drain.
    put(block, "vorher", handedOn.receiver());
    put(block, large, handedOn.receiver());
    put(block, "nachher", handedOn.receiver());
    EXPECT_EQ(handedOn.texts, (std::vector<std::string>{"vorher", large}));
    EXPECT_EQ(handedOn.addresses[1], large.data()) << "the long text was copied";
    drain(block, handedOn.receiver());
    EXPECT_EQ(handedOn.all(), "vorher" + large + "nachher");
}

TEST(OutputBlock, PutsATailBehindItsTextAsTwoPutsWould) {
    OutputBlock block;
    HandedOn handedOn;
    const std::string large(outputBlockSize, 'x');
    const std::string almostABlock(outputBlockSize - 1, 'y');
    put(block, "kurz", ": ", handedOn.receiver());
    EXPECT_TRUE(handedOn.texts.empty());
    put(block, large, "\r\n", handedOn.receiver());
    EXPECT_EQ(handedOn.texts, (std::vector<std::string>{"kurz: ", large}));
    // With "\r\n" still gathered, the tail and the almost-full text go out together as one full
    // block, not split.
    put(block, almostABlock, "\r\n", handedOn.receiver());
    EXPECT_EQ(handedOn.texts.back(), "\r\n" + almostABlock + "\r\n") << "the full block stayed";
    EXPECT_EQ(block.used, 0U);
}

TEST(OutputBlock, PutsOnlyTheBytesOfAPaddedTailThatCount) {
    OutputBlock block;
    HandedOn handedOn;
    const std::string large(outputBlockSize, 'x');
    // PaddedText<2> holds two bytes and a count; only the first count bytes are put, and a count
    // of 0 adds nothing.
    put(block, "kurz", PaddedText<2>{{'\r', 'z'}, 1}, handedOn.receiver());
    put(block, large, PaddedText<2>{{'\r', '\n'}, 2}, handedOn.receiver());
    put(block, "leer", PaddedText<2>{{'z', 'z'}, 0}, handedOn.receiver());
    drain(block, handedOn.receiver());
    EXPECT_EQ(handedOn.all(), "kurz\r" + large + "\r\nleer");
    EXPECT_EQ(handedOn.addresses[1], large.data()) << "the long text was copied";
}

// Pieces of up to outputRoomLimit bytes may be placed as long as each starts before the
// block's end; the one commit behind them hands them on together.
TEST(OutputBlock, TakesPiecesPlacedFromRoomForWithOneCommit) {
    OutputBlock block;
    HandedOn handedOn;
    const std::string piece(outputRoomLimit, 'p');
    char* at = roomFor(block);
    std::string placed;
    // Each piece starts before blockEnd, so the last one may run past it by up to outputRoomLimit
    // minus one bytes.
    while (at < blockEnd(block)) {
        at = std::copy(piece.begin(), piece.end(), at);
        placed += piece;
    }
    EXPECT_TRUE(handedOn.texts.empty());
    // commit takes the end of what was placed and hands all of it on in one call, leaving the
    // block empty.
    commit(block, at, handedOn.receiver());
    EXPECT_EQ(handedOn.texts, std::vector<std::string>{placed});
    EXPECT_EQ(block.used, 0U);
}

}  // namespace
}  // namespace ryk
