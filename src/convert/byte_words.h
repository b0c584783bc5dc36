// Eight bytes looked at as one machine word, as the scans over a text do to pass over the
// bytes they need not look at one by one; private to src/convert/.
#pragma once

#include <bit>
#include <concepts>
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

// A bit for each byte of a word whose bit 7 is set in highBits, the first byte in bit 0: the
// high bits gathered into the top byte by one multiplication, each at its own place.
inline std::uint32_t bitPerByte(std::uint64_t highBits) {
    constexpr std::uint64_t gather = 0x0102040810204080U;
    return static_cast<std::uint32_t>((((highBits & highBitOfEveryByte) >> 7U) * gather) >> 56U);
}

// The bytes whose marks one look gives: a vector register's.
inline constexpr std::size_t markBlockSize = 16;

// The marks of a line's bytes, a bit for each byte: Mark tells blockMarks, the bits of the
// sixteen bytes from a place, and wordMarks, bit 7 of each byte of a word that it marks.
template <typename Mark>
concept ByteMark = requires(const unsigned char* bytes, std::uint64_t word) {
    { Mark::blockMarks(bytes) } -> std::same_as<std::uint32_t>;
    { Mark::wordMarks(word) } -> std::same_as<std::uint64_t>;
};

// The marks of sixteen bytes from their two words, where no vector register does it at once.
template <typename Mark>
inline std::uint32_t blockMarksOfWords(const unsigned char* bytes) {
    return bitPerByte(Mark::wordMarks(wordAt(bytes))) |
           (bitPerByte(Mark::wordMarks(wordAt(bytes + wordSize))) << wordSize);
}

// The bytes of 0x80 or more.
struct HighBytes {
    static std::uint32_t blockMarks(const unsigned char* bytes) {
#if defined(__SSE2__)
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))));
#else
        return blockMarksOfWords<HighBytes>(bytes);
#endif
    }
    static std::uint64_t wordMarks(std::uint64_t word) { return word & highBitOfEveryByte; }
};

// Hands take the place of every marked byte of the count bytes from bytes, in order: a block
// of sixteen at a time, and the rest as a whole block whose marks behind the count are left
// out where readable bytes from bytes on reach that far, else as the end of the last block,
// without the bytes taken before. Either the readable bytes reach a block behind the count
// or the count is a block at least. A lambda given as take is marked
// __attribute__((always_inline)), the spelling GCC takes on a lambda, so that it is inlined
// wherever it is called from here.
template <ByteMark Mark, typename Take>
[[gnu::always_inline]] inline void forEachMarkedByte(const unsigned char* bytes, std::size_t count,
                                                     std::size_t readable, Take&& take) {
    std::size_t start = 0;
    for (; start + markBlockSize <= count; start += markBlockSize) {
        for (std::uint32_t marks = Mark::blockMarks(bytes + start); marks != 0;
             marks &= marks - 1) {
            take(start + static_cast<unsigned int>(std::countr_zero(marks)));
        }
    }
    if (start == count) {
        return;
    }
    std::uint32_t marks = 0;
    if (start + markBlockSize <= readable) {
        marks = Mark::blockMarks(bytes + start) & ((std::uint32_t{1} << (count - start)) - 1);
    } else {
        const std::size_t taken = start - (count - markBlockSize);
        start = count - markBlockSize;
        marks = Mark::blockMarks(bytes + start) >> taken << taken;
    }
    for (; marks != 0; marks &= marks - 1) {
        take(start + static_cast<unsigned int>(std::countr_zero(marks)));
    }
}

// The code units of UTF-16 text, read from a word or a register in the machine's order, the
// first byte lowest; BigEndian tells the text's byte order.

// The bits of a code unit, as read so, that are set in every unit of U+0080 or more.
template <bool BigEndian>
inline constexpr std::uint16_t nonAsciiBitsOfUnit = BigEndian ? 0x80FF : 0xFF80;

// The highest bit of every code unit of a word that is U+0080 or more: its set bits among
// nonAsciiBitsOfUnit carried into its highest bit.
template <bool BigEndian>
inline std::uint64_t topBitsOfNonAsciiUnits(std::uint64_t word) {
    constexpr std::uint64_t nonAsciiBits = 0x0001000100010001U * nonAsciiBitsOfUnit<BigEndian>;
    constexpr std::uint64_t lowBitsOfEveryUnit = 0x7FFF7FFF7FFF7FFFU;
    const std::uint64_t bits = word & nonAsciiBits;
    return (((bits & lowBitsOfEveryUnit) + lowBitsOfEveryUnit) | bits) & ~lowBitsOfEveryUnit;
}

#if defined(__SSE2__)
// All bits set in the lanes of the eight code units of a register that are below U+0080.
template <bool BigEndian>
inline __m128i asciiUnitLanes(__m128i units) {
    const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(nonAsciiBitsOfUnit<BigEndian>));
    return _mm_cmpeq_epi16(_mm_and_si128(units, nonAsciiBits), _mm_setzero_si128());
}
#endif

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
