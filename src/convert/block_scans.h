// The block scans: every look at a text's bytes that takes a block of them at a time, behind
// the questions the converter asks (where a line feed is, which bytes of a line a mark
// picks, whether bytes are ASCII, whether a block holds more than ASCII and characters of
// two bytes, which UTF-16 code units are beyond ASCII). Each goes through SSE2 where the
// compiler offers it, unless the build asks for the portable paths (the CMake option
// RYK_PORTABLE_SCANS), and through eight bytes as one machine word otherwise: no other file
// knows of either. Private to src/convert/.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(RYK_PORTABLE_SCANS)
#define RYK_SSE2_SCANS
#include <emmintrin.h>
#endif

namespace ryk {

// ---- Words -------------------------------------------------------------------------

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

// ---- Marks of a line's bytes ----------------------------------------------------------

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
#if defined(RYK_SSE2_SCANS)
        return static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))));
#else
        return blockMarksOfWords<HighBytes>(bytes);
#endif
    }
    static std::uint64_t wordMarks(std::uint64_t word) { return word & highBitOfEveryByte; }
};

// The bytes that begin a character of two or more: 0x80 or more with the next bit set.
struct Utf8Leads {
    static std::uint32_t blockMarks(const unsigned char* bytes) {
#if defined(RYK_SSE2_SCANS)
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(block) &
                                          _mm_movemask_epi8(_mm_add_epi8(block, block)));
#else
        return blockMarksOfWords<Utf8Leads>(bytes);
#endif
    }
    static std::uint64_t wordMarks(std::uint64_t word) {
        return word & (word << 1U) & highBitOfEveryByte;
    }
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
    assert(readable >= count && (count >= markBlockSize || readable >= markBlockSize));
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

#if defined(RYK_SSE2_SCANS)
// All bits set in the lanes of the eight code units of a register that are below U+0080.
template <bool BigEndian>
inline __m128i asciiUnitLanes(__m128i units) {
    const __m128i nonAsciiBits = _mm_set1_epi16(static_cast<short>(nonAsciiBitsOfUnit<BigEndian>));
    return _mm_cmpeq_epi16(_mm_and_si128(units, nonAsciiBits), _mm_setzero_si128());
}
#endif

// The first byte of every code unit of UTF-16 text of U+0080 or more.
template <bool BigEndian>
struct NonAsciiUnits {
    static std::uint32_t blockMarks(const unsigned char* bytes) {
#if defined(RYK_SSE2_SCANS)
        const __m128i ascii =
            asciiUnitLanes<BigEndian>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
        constexpr std::uint32_t firstByteOfEveryUnit = 0x5555;
        return ~static_cast<std::uint32_t>(_mm_movemask_epi8(ascii)) & firstByteOfEveryUnit;
#else
        return blockMarksOfWords<NonAsciiUnits>(bytes);
#endif
    }

    // Bit 7 of the first byte of every unit of the word that is U+0080 or more.
    static std::uint64_t wordMarks(std::uint64_t word) {
        return topBitsOfNonAsciiUnits<BigEndian>(word) >> 8U;
    }
};

// ---- ASCII ---------------------------------------------------------------------------

// Whether every one of count bytes is below 0x80, ending at the first block that is not:
// sixteen bytes at a time with SSE2 where the compiler offers it, a word at a time
// otherwise; the last block overlaps the one before, so that no byte outside the count is
// read.
inline bool allBelow0x80(const unsigned char* bytes, std::size_t count) {
#if defined(RYK_SSE2_SCANS)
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

// ---- Line feeds ----------------------------------------------------------------------

// The first line feed of count bytes, or nullptr. Most lines are short: with SSE2 sixteen
// bytes are looked at in a few instructions, where a call of memchr would cost more than the
// look, and the last sixteen overlap the ones before, so that no byte outside the count is
// read; fewer than sixteen bytes, and every count without SSE2, go to memchr.
[[gnu::always_inline]] inline const char* findLineFeed(const char* bytes, std::size_t count) {
#if defined(RYK_SSE2_SCANS)
    constexpr std::size_t blockSize = 16;
    if (count >= blockSize) {
        // A bit for every line feed of the sixteen bytes from at on.
        const auto lineFeedsAt = [bytes](std::size_t at) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            return static_cast<unsigned int>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
        };
        const auto first = [bytes](std::size_t at, unsigned int lineFeeds) {
            return bytes + at + static_cast<unsigned int>(std::countr_zero(lineFeeds));
        };
        std::size_t at = 0;
        unsigned int lineFeeds = lineFeedsAt(at);
        while (lineFeeds == 0) {
            at += blockSize;
            if (at + blockSize >= count) {
                at = count - blockSize;
                lineFeeds = lineFeedsAt(at);
                return lineFeeds != 0 ? first(at, lineFeeds) : nullptr;
            }
            lineFeeds = lineFeedsAt(at);
        }
        return first(at, lineFeeds);
    }
#endif
    return static_cast<const char*>(std::memchr(bytes, '\n', count));
}

// ---- Blocks of ASCII and characters of two bytes, for the encoding decision -------------

// The scan takes a text in blocks of this many bytes while they hold ASCII and characters
// of two bytes only, and the block that holds anything else byte by byte.
inline constexpr std::ptrdiff_t scanBlockSize = 32;

// What a block hands on to the next: 1 when it ends in a lead.
using BlockCarry = std::uint32_t;

#if !defined(RYK_SSE2_SCANS)
// The bytes of a word that are out of place in a text of ASCII and characters of two bytes
// (a lead from C2 to DF, then its continuation byte), one bit each: leads of three or four
// bytes, C0 and C1, which begin no character, and continuation bytes that do not stand
// right behind a lead. carry is 1 when the word before ended in a lead, and becomes that of
// this word.
[[gnu::always_inline]] inline std::uint64_t misfitsOf(std::uint64_t word, std::uint64_t& carry) {
    constexpr std::uint64_t bitsOneToFour = 0x1E1E1E1E1E1E1E1EU;
    constexpr std::uint64_t noCarry = 0x7F7F7F7F7F7F7F7FU;
    const std::uint64_t high = word & highBitOfEveryByte;
    const std::uint64_t bitSix = (word << 1U) & highBitOfEveryByte;
    const std::uint64_t leads = high & bitSix;
    const std::uint64_t fromC2 = (word & bitsOneToFour) + noCarry;  // bit 7: not C0 or C1
    const std::uint64_t misfits =
        (leads & ((word << 2U) | ~fromC2)) | ((high & ~bitSix) ^ ((leads << 8U) | (carry << 7U)));
    carry = leads >> 63U;
    return misfits;
}
#endif

// Whether the block from at on holds anything but ASCII and characters of two bytes,
// following carry, which becomes that of the block when it does not. beyondAscii tells
// whether the block holds a byte of 0x80 or more. Through SSE2 where the compiler offers
// it, a bit for each of the block's bytes of 0x80 or more, of its two-byte leads and of its
// continuation bytes, and four words otherwise.
[[gnu::always_inline]] inline bool blockHoldsMisfits(const unsigned char* at, BlockCarry& carry,
                                                     bool& beyondAscii) {
#if defined(RYK_SSE2_SCANS)
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
    const auto bitsOf = [](__m128i firstBytes, __m128i secondBytes) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(firstBytes)) |
               (static_cast<std::uint32_t>(_mm_movemask_epi8(secondBytes)) << 16U);
    };
    const std::uint32_t high = bitsOf(first, second);
    beyondAscii = high != 0;
    if ((high | carry) == 0) {
        return false;
    }
    // Adding 0xBE takes the two-byte leads C2 to DF to the lowest bytes of all as signed
    // bytes, -128 to -99; the continuation bytes 80 to BF are -128 to -65 as they are.
    const auto twoByteLeads = [](__m128i bytes) {
        return _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(-0x42)), _mm_set1_epi8(-98));
    };
    const auto continuations = [](__m128i bytes) {
        return _mm_cmplt_epi8(bytes, _mm_set1_epi8(-64));
    };
    const std::uint32_t leads = bitsOf(twoByteLeads(first), twoByteLeads(second));
    const std::uint32_t followers = bitsOf(continuations(first), continuations(second));
    // Every byte of 0x80 or more is a two-byte lead or a continuation byte, and the
    // continuation bytes are those behind a lead.
    if ((leads | followers) != high || followers != ((leads << 1U) | carry)) {
        return true;
    }
    carry = leads >> 31U;
    return false;
#else
    const std::uint64_t words[] = {wordAt(at), wordAt(at + wordSize), wordAt(at + 2 * wordSize),
                                   wordAt(at + 3 * wordSize)};
    beyondAscii = ((words[0] | words[1] | words[2] | words[3]) & highBitOfEveryByte) != 0;
    if (!beyondAscii && carry == 0) {
        return false;
    }
    std::uint64_t next = carry;
    std::uint64_t misfits = 0;
    for (const std::uint64_t word : words) {
        misfits |= misfitsOf(word, next);
    }
    if (misfits != 0) {
        return true;
    }
    carry = static_cast<BlockCarry>(next);
    return false;
#endif
}

// ---- UTF-16 code units packed one byte a unit, for UTF-16 in UTF-8 ----------------------

// The code units of a packed block: sixteen through SSE2 where the compiler offers it, eight
// through words otherwise.
#if defined(RYK_SSE2_SCANS)
inline constexpr std::size_t packedBlockUnits = 16;
#else
inline constexpr std::size_t packedBlockUnits = 8;
#endif

// A block packed: the low byte of each unit, then as many bytes again (left as set up), so
// that a block's bytes can be copied from any unit on; and a bit for each unit below
// U+0080, the first unit in the lowest bit.
struct PackedBlock {
    std::array<char, 2 * packedBlockUnits> bytes;
    std::uint32_t ascii;
};

#if defined(RYK_SSE2_SCANS)
// Eight code units as eight lanes: the low byte of each unit in the low byte of its lane,
// and all bits set in the lanes of the units below U+0080.
struct UnitLanes {
    __m128i lowBytes;
    __m128i ascii;
};

template <bool BigEndian>
[[gnu::always_inline]] inline UnitLanes unitLanesAt(const unsigned char* units) {
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units));
    // Read as little-endian lanes, a big-endian unit has its low byte in the lane's high byte.
    return {BigEndian ? _mm_srli_epi16(lanes, 8) : lanes, asciiUnitLanes<BigEndian>(lanes)};
}

// Sixteen code units of two registers.
template <bool BigEndian>
[[gnu::always_inline]] inline void packBlock(PackedBlock& block, const unsigned char* units) {
    const UnitLanes first = unitLanesAt<BigEndian>(units);
    const UnitLanes second = unitLanesAt<BigEndian>(units + 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block.bytes.data()),
                     _mm_packus_epi16(first.lowBytes, second.lowBytes));
    block.ascii =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first.ascii, second.ascii)));
}
#else
// Stores the eight bytes of a word at at, its lowest bits first, as wordAt reads them.
inline void storeWord(char* at, std::uint64_t word) {
    for (std::size_t byte = 0; byte < wordSize; ++byte, word >>= 8U) {
        at[byte] = static_cast<char>(word & 0xFFU);
    }
}

// The low byte of each of the four code units of a word, in the word's low four bytes.
template <bool BigEndian>
std::uint64_t lowBytesOfUnits(std::uint64_t word) {
    constexpr std::uint64_t lowByteOfEveryPair = 0x00FF00FF00FF00FFU;
    std::uint64_t units = (BigEndian ? word >> 8U : word) & lowByteOfEveryPair;
    units = (units | (units >> 8U)) & 0x0000FFFF0000FFFFU;
    return (units | (units >> 16U)) & 0xFFFFFFFFU;
}

// A bit for each of the four code units of a word that is ASCII.
template <bool BigEndian>
std::uint32_t asciiUnitsOf(std::uint64_t word) {
    // The top bit of each unit beyond ASCII as the low bit of the unit.
    const std::uint64_t tops = topBitsOfNonAsciiUnits<BigEndian>(word) >> 15U;
    const std::uint64_t nonAscii = (tops | (tops >> 15U) | (tops >> 30U) | (tops >> 45U)) & 0xFU;
    return static_cast<std::uint32_t>(nonAscii ^ 0xFU);
}

// Eight code units of two words.
template <bool BigEndian>
void packBlock(PackedBlock& block, const unsigned char* units) {
    const std::uint64_t first = wordAt(units);
    const std::uint64_t second = wordAt(units + wordSize);
    storeWord(block.bytes.data(),
              lowBytesOfUnits<BigEndian>(first) | (lowBytesOfUnits<BigEndian>(second) << 32U));
    block.ascii = asciiUnitsOf<BigEndian>(first) | (asciiUnitsOf<BigEndian>(second) << 4U);
}
#endif

}  // namespace ryk
