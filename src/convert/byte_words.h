// Eight bytes looked at as one machine word, as the scans over a text do to pass over the
// bytes they need not look at one by one; private to src/convert/.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ryk {

inline constexpr std::size_t wordSize = sizeof(std::uint64_t);
inline constexpr std::uint64_t highBitOfEveryByte = 0x8080808080808080U;

// Eight bytes as one word, the first byte in the lowest bits.
inline std::uint64_t wordAt(const unsigned char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, wordSize);
    if constexpr (std::endian::native == std::endian::big) {
        std::uint64_t swapped = 0;
        for (std::size_t byte = 0; byte < wordSize; ++byte, word >>= 8U) {
            swapped = (swapped << 8U) | (word & 0xFFU);
        }
        word = swapped;
    }
    return word;
}

// Whether every one of count bytes is below 0x80, ending at the first block that is not:
// sixteen bytes at a time with SSE2 where the compiler offers it, a word at a time
// otherwise; the last block overlaps the one before, so that no byte outside the count is
// read.
inline bool allBelow0x80(const unsigned char* bytes, std::size_t count) {
#if defined(__SSE2__)
    constexpr std::size_t blockSize = 16;
    const auto blockIsBelow0x80 = [bytes](std::size_t at) {
        return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at))) ==
               0;
    };
#else
    constexpr std::size_t blockSize = wordSize;
    const auto blockIsBelow0x80 = [bytes](std::size_t at) {
        return (wordAt(bytes + at) & highBitOfEveryByte) == 0;
    };
#endif
    if (count >= blockSize) {
        for (std::size_t at = 0; at + blockSize < count; at += blockSize) {
            if (!blockIsBelow0x80(at)) {
                return false;
            }
        }
        return blockIsBelow0x80(count - blockSize);
    }
    if (count >= wordSize) {
        return ((wordAt(bytes) | wordAt(bytes + count - wordSize)) & highBitOfEveryByte) == 0;
    }
    std::uint32_t half = 0;
    std::uint32_t otherHalf = 0;
    if (count >= sizeof half) {
        std::memcpy(&half, bytes, sizeof half);
        std::memcpy(&otherHalf, bytes + count - sizeof half, sizeof half);
    } else if (count != 0) {
        half = bytes[0] | bytes[count / 2] | bytes[count - 1];
    }
    return ((half | otherHalf) & 0x80808080U) == 0;
}

}  // namespace ryk
