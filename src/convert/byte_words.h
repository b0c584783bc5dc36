// Eight bytes looked at as one machine word, as the scans over a text do to pass over the
// bytes they need not look at one by one; private to src/convert/.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

}  // namespace ryk
