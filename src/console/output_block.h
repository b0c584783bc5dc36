// The block buffer in front of each of the program's outputs: the console's standard output
// and the converted file. Short texts are collected and handed on a block at a time, so
// that the stream or file sees few large writes; a text of a block or more is handed on
// directly, after what was collected before it, so that it is never copied.
//
// The owner says where the bytes go: every function that may hand bytes on takes a handOn
// that receives them, a block or a long text at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace ryk {

inline constexpr std::size_t outputBlockSize = std::size_t{1} << 16;

// The most bytes a writer may place from roomFor before it commits them.
inline constexpr std::size_t outputRoomLimit = 256;

struct OutputBlock {
    // Collected output: bytes[0, used). Between calls used stays below outputBlockSize, so
    // a text shorter than a block, or outputRoomLimit bytes placed from before blockEnd,
    // always fit behind it. Not zero-filled: only the bytes before used are ever read.
    // NOLINTBEGIN(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::unique_ptr<char[]> bytes =
        std::make_unique_for_overwrite<char[]>(2 * outputBlockSize + outputRoomLimit);
    // NOLINTEND(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    std::size_t used = 0;
};

// Where the next at most outputRoomLimit bytes may be placed directly; commit tells how far
// they went.
inline char* roomFor(OutputBlock& block) { return block.bytes.get() + block.used; }

// Short texts may be placed one after the other from roomFor without a commit in between
// as long as each starts before blockEnd; one commit then tells how far they all went.
inline char* blockEnd(OutputBlock& block) { return block.bytes.get() + outputBlockSize; }

// Hands on what was collected, even when that is nothing, and empties the block.
template <typename HandOn>
inline void drain(OutputBlock& block, HandOn handOn) {
    handOn(std::string_view(block.bytes.get(), block.used));
    block.used = 0;
}

// Takes the bytes placed from roomFor up to end; a full block is handed on.
template <typename HandOn>
inline void commit(OutputBlock& block, const char* end, HandOn handOn) {
    block.used = static_cast<std::size_t>(end - block.bytes.get());
    if (block.used >= outputBlockSize) {
        drain(block, handOn);
    }
}

// A short text in a fixed number of bytes, so that it is copied as one block whatever its
// length: bytes[0, size) count.
template <std::size_t Capacity>
struct PaddedText {
    static constexpr std::size_t capacity = Capacity;
    std::array<char, Capacity> bytes{};
    std::size_t size = 0;
};

// Copies the whole padded text, so at must have its capacity of room; returns the end of
// the text.
template <std::size_t Capacity>
inline char* placePadded(char* at, const PaddedText<Capacity>& text) {
    std::memcpy(at, text.bytes.data(), Capacity);
    return at + text.size;
}

// Copies count bytes in fixed-size copies of 16 bytes, the last of them overlapping the one
// before, or in two overlapping copies of a power of two when count is shorter: the lines
// and texts of the report are mostly short, and a call of memcpy would cost more than the
// copy. Longer texts go to memcpy.
inline void copyText(char* to, const char* from, std::size_t count) {
    constexpr std::size_t chunk = 16;
    constexpr std::size_t longestCopiedInChunks = 8 * chunk;
    const auto copyEnds = [&]<std::size_t Size>() {
        std::memcpy(to, from, Size);
        std::memcpy(to + count - Size, from + count - Size, Size);
    };
    if (count >= chunk) {
        if (count > longestCopiedInChunks) {
            std::memcpy(to, from, count);
            return;
        }
        for (std::size_t at = 0; at + chunk < count; at += chunk) {
            std::memcpy(to + at, from + at, chunk);
        }
        std::memcpy(to + count - chunk, from + count - chunk, chunk);
    } else if (count >= 8) {
        copyEnds.operator()<8>();
    } else if (count >= 4) {
        copyEnds.operator()<4>();
    } else if (count != 0) {
        to[0] = from[0];
        to[count / 2] = from[count / 2];
        to[count - 1] = from[count - 1];
    }
}

// Collects text, or hands it on directly when it is a block or more; the caller commits.
template <typename HandOn>
inline void collectOrHandOn(OutputBlock& block, std::string_view text, HandOn handOn) {
    if (text.size() >= outputBlockSize) {
        drain(block, handOn);
        handOn(text);
    } else {
        copyText(roomFor(block), text.data(), text.size());
        block.used += text.size();
    }
}

// Collects text, or hands it on directly when it is a block or more, and then collects
// tail, which must not exceed outputRoomLimit: as a put of each, with one look at whether
// the block is full.
template <typename HandOn>
inline void put(OutputBlock& block, std::string_view text, std::string_view tail, HandOn handOn) {
    collectOrHandOn(block, text, handOn);
    char* at = roomFor(block);
    tail.copy(at, tail.size());
    commit(block, at + tail.size(), handOn);
}

// The same with a padded tail, which is copied whole.
template <std::size_t Capacity, typename HandOn>
inline void put(OutputBlock& block, std::string_view text, const PaddedText<Capacity>& tail,
                HandOn handOn) {
    static_assert(Capacity <= outputRoomLimit, "a tail must fit the room of roomFor");
    collectOrHandOn(block, text, handOn);
    commit(block, placePadded(roomFor(block), tail), handOn);
}

// Collects text, or hands it on directly when it is a block or more.
template <typename HandOn>
inline void put(OutputBlock& block, std::string_view text, HandOn handOn) {
    put(block, text, {}, handOn);
}

}  // namespace ryk
