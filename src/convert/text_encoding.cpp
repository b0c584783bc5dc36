// The encoding decision streams over a text thirty-two bytes at a time through ASCII and
// characters of two bytes, the bulk of most texts in a Latin script, and byte by byte only
// through the blocks that hold anything else. UTF-16 goes into UTF-8 the same way: runs of
// ASCII a block at a time, the other code units one by one.
#include "convert/text_encoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "convert/block_scans.h"

namespace ryk {

namespace {

constexpr std::uint64_t lowBitOfEveryByte = 0x0101010101010101U;

// What a byte of 0x80 or more allows to follow it when it begins a character.
struct LeadRule {
    std::uint8_t continuations = 0;  // 0: the byte begins no well-formed character
    std::uint8_t lowest = 0;         // the range of the first continuation byte
    std::uint8_t highest = 0;
};

// The well-formed sequences of the Unicode standard (its table of well-formed UTF-8 byte
// sequences): C0, C1 and F5 to FF begin none, and the narrower second-byte ranges keep out
// overlong forms, surrogates and code points above U+10FFFF.
constexpr std::array<LeadRule, 256> leadRules = [] {
    std::array<LeadRule, 256> rules{};
    const auto set = [&rules](unsigned first, unsigned last, LeadRule rule) {
        for (unsigned lead = first; lead <= last; ++lead) {
            rules.at(lead) = rule;
        }
    };
    set(0xC2, 0xDF, {1, 0x80, 0xBF});
    set(0xE0, 0xE0, {2, 0xA0, 0xBF});
    set(0xE1, 0xEC, {2, 0x80, 0xBF});
    set(0xED, 0xED, {2, 0x80, 0x9F});
    set(0xEE, 0xEF, {2, 0x80, 0xBF});
    set(0xF0, 0xF0, {3, 0x90, 0xBF});
    set(0xF1, 0xF3, {3, 0x80, 0xBF});
    set(0xF4, 0xF4, {3, 0x80, 0x8F});
    return rules;
}();

// The scan's state while it runs, kept in registers.
struct ScanState {
    unsigned pending;
    unsigned lowest;
    unsigned highest;
    bool multiByte;
};

// Takes one byte; false when it cannot stand where it stands in well-formed UTF-8.
[[gnu::always_inline]] inline bool takeByte(ScanState& state, unsigned char byte) {
    if (state.pending != 0) {
        if (byte < state.lowest || byte > state.highest) {
            return false;
        }
        --state.pending;
        state.lowest = 0x80;
        state.highest = 0xBF;
        return true;
    }
    if (byte < 0x80) {
        return true;
    }
    const LeadRule rule = leadRules[byte];
    state.pending = rule.continuations;
    state.lowest = rule.lowest;
    state.highest = rule.highest;
    state.multiByte = true;
    return rule.continuations != 0;
}

// Passes over ASCII two blocks at a look, from a place where no character is pending, up to
// the first two blocks that hold anything else or less than two blocks before end: a text
// of ASCII alone, or long runs of it, cost a look at their bytes.
const unsigned char* skipAscii(const unsigned char* at, const unsigned char* end) {
    constexpr std::ptrdiff_t stride = 2 * scanBlockSize;
    while (end - at >= stride && allBelow0x80(at, stride)) {
        at += stride;
    }
    return at;
}

// Takes whole blocks of ASCII and of characters of two bytes, as most texts in a Latin
// script are made of. Returns where it stopped: at a block that holds anything else, or
// less than a block before end. Needs state.pending at most 1. Behind a block of ASCII
// alone, where no character is pending, runs of ASCII are passed two blocks at a time.
const unsigned char* skipAsciiAndTwoByteCharacters(const unsigned char* at,
                                                   const unsigned char* end, ScanState& state) {
    BlockCarry carry = state.pending;
    bool multiByte = false;
    while (end - at >= scanBlockSize) {
        bool beyondAscii = false;
        if (blockHoldsMisfits(at, carry, beyondAscii)) {
            break;
        }
        at += scanBlockSize;
        multiByte = multiByte || beyondAscii;
        if (!beyondAscii) {
            at = skipAscii(at, end);
        }
    }
    state.pending = carry;
    state.multiByte = state.multiByte || multiByte;
    return at;
}

// The sum of the eight bytes of a word.
std::size_t sumOfBytes(std::uint64_t word) {
    constexpr std::uint64_t lowByteOfEveryPair = 0x00FF00FF00FF00FFU;
    constexpr std::uint64_t lowBitOfEveryPair = 0x0001000100010001U;
    const std::uint64_t pairs = (word & lowByteOfEveryPair) + ((word >> 8U) & lowByteOfEveryPair);
    return static_cast<std::size_t>((pairs * lowBitOfEveryPair) >> 48U);
}

}  // namespace

bool scanForUtf8(EncodingScan& scan, std::string_view bytes) {
    if (scan.illFormed) {
        return false;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    ScanState state{scan.pending, scan.lowest, scan.highest, scan.holdsMultiByteCharacter};
    while (at != end) {
        if (state.pending <= 1) {
            at = skipAsciiAndTwoByteCharacters(at, end, state);
        }
        // Byte by byte through the next block, the one the blocks at a time could not take, or
        // through the last bytes.
        const auto* const stop = at + std::min(end - at, scanBlockSize);
        for (; at != stop; ++at) {
            if (!takeByte(state, *at)) {
                scan.illFormed = true;
                return false;
            }
        }
    }
    scan = {static_cast<std::uint8_t>(state.pending), static_cast<std::uint8_t>(state.lowest),
            static_cast<std::uint8_t>(state.highest), false, state.multiByte};
    return true;
}

TextEncoding encodingAtEnd(const EncodingScan& scan) {
    const bool wellFormed = !scan.illFormed && scan.pending == 0;
    return wellFormed && scan.holdsMultiByteCharacter ? TextEncoding::utf8
                                                      : TextEncoding::windows1252;
}

namespace {

// ---- Code units of UTF-32 and UTF-16 -------------------------------------------------------
//
// The text is taken in groups of four bytes from its start on, each one UTF-32 unit and two
// UTF-16 units in either order, and in blocks of sixteen groups passed at a look where they
// can hold nothing that counts: a block without a zero byte and without a byte from D8 to
// DF holds no UTF-32 unit (each has a zero byte), no UTF-16 unit of ASCII and no surrogate
// in either order. Most texts are made of such blocks, so the scan costs a look at them;
// and in a UTF-16 text a block without surrogates costs a count of its units of ASCII.

constexpr std::size_t groupSize = 4;
constexpr std::ptrdiff_t unitBlockSize = 16 * groupSize;

constexpr std::size_t formIndex(UnitForm form) { return static_cast<std::size_t>(form); }

constexpr bool isAsciiButNul(char32_t unit) { return unit - 1 < 0x7F; }

void takeUtf32Unit(UnitTally& tally, char32_t unit) {
    tally.illFormed =
        tally.illFormed || unit > 0x10FFFF || isHighSurrogate(unit) || isLowSurrogate(unit);
    tally.asciiUnits += isAsciiButNul(unit) ? 1 : 0;
}

void takeUtf16Unit(UnitTally& tally, char32_t unit) {
    if (tally.highSurrogatePending) {
        tally.highSurrogatePending = false;
        tally.illFormed = tally.illFormed || !isLowSurrogate(unit);
        return;
    }
    tally.highSurrogatePending = isHighSurrogate(unit);
    tally.illFormed = tally.illFormed || isLowSurrogate(unit);
    tally.asciiUnits += isAsciiButNul(unit) ? 1 : 0;
}

// The two UTF-16 units of the two bytes from byte on, in either order.
void takeUtf16Units(CodeUnitScan& scan, const unsigned char* bytes) {
    takeUtf16Unit(scan.forms[formIndex(UnitForm::utf16LittleEndian)], codeUnitAt(bytes, false));
    takeUtf16Unit(scan.forms[formIndex(UnitForm::utf16BigEndian)], codeUnitAt(bytes, true));
}

void takeGroup(CodeUnitScan& scan, const unsigned char* group) {
    const auto byte = [group](std::size_t index) { return char32_t{group[index]}; };
    takeUtf32Unit(scan.forms[formIndex(UnitForm::utf32LittleEndian)],
                  byte(0) | (byte(1) << 8U) | (byte(2) << 16U) | (byte(3) << 24U));
    takeUtf32Unit(scan.forms[formIndex(UnitForm::utf32BigEndian)],
                  byte(3) | (byte(2) << 8U) | (byte(1) << 16U) | (byte(0) << 24U));
    takeUtf16Units(scan, group);
    takeUtf16Units(scan, group + 2);
}

bool noFormLeft(const CodeUnitScan& scan) {
    return std::all_of(scan.forms.begin(), scan.forms.end(),
                       [](const UnitTally& tally) { return tally.illFormed; });
}

bool utf32Out(const CodeUnitScan& scan) {
    return scan.forms[formIndex(UnitForm::utf32LittleEndian)].illFormed &&
           scan.forms[formIndex(UnitForm::utf32BigEndian)].illFormed;
}

// A high surrogate pending in an order that is no longer well-formed counts for nothing.
bool highSurrogatePending(const CodeUnitScan& scan) {
    const auto pendingIn = [&scan](UnitForm form) {
        const UnitTally& tally = scan.forms[formIndex(form)];
        return tally.highSurrogatePending && !tally.illFormed;
    };
    return pendingIn(UnitForm::utf16LittleEndian) || pendingIn(UnitForm::utf16BigEndian);
}

// Whether the block from at on holds a zero byte or a byte from D8 to DF: a byte x is one of
// them when x or (x ^ D8) & F8 is zero. Through SSE2 where the compiler offers it, the least
// of those over the block's four registers, and eight words otherwise.
[[gnu::always_inline]] inline bool blockHoldsZeroOrSurrogateByte(const unsigned char* at) {
#if defined(RYK_SSE2_SCANS)
    const auto leastAt = [at](std::size_t offset) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
        const __m128i surrogateBits =
            _mm_and_si128(_mm_xor_si128(bytes, _mm_set1_epi8(static_cast<char>(0xD8))),
                          _mm_set1_epi8(static_cast<char>(0xF8)));
        return _mm_min_epu8(bytes, surrogateBits);
    };
    const __m128i least =
        _mm_min_epu8(_mm_min_epu8(leastAt(0), leastAt(16)), _mm_min_epu8(leastAt(32), leastAt(48)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
#else
    // Bit 7 of a zero byte is set, and perhaps that of a 01 byte above one: whether any byte
    // is zero is told exactly.
    const auto zeroBytesOf = [](std::uint64_t word) {
        return (word - lowBitOfEveryByte) & ~word & highBitOfEveryByte;
    };
    std::uint64_t marks = 0;
    for (std::size_t offset = 0; offset < unitBlockSize; offset += wordSize) {
        const std::uint64_t word = wordAt(at + offset);
        marks |=
            zeroBytesOf(word) | zeroBytesOf((word ^ 0xD8D8D8D8D8D8D8D8U) & 0xF8F8F8F8F8F8F8F8U);
    }
    return marks != 0;
#endif
}

// A bit for each byte of the block from at on that is from D8 to DF, the first byte in the
// lowest bit; where the compiler offers no SSE2, perhaps also for some bytes of 01 above one.
// A unit whose high byte is none of them is no surrogate.
[[gnu::always_inline]] inline std::uint64_t surrogateBytesOf(const unsigned char* at) {
#if defined(RYK_SSE2_SCANS)
    const auto marksAt = [at](std::size_t offset) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(0xF8))),
                           _mm_set1_epi8(static_cast<char>(0xD8))))));
    };
    return marksAt(0) | (marksAt(16) << 16U) | (marksAt(32) << 32U) | (marksAt(48) << 48U);
#else
    std::uint64_t marks = 0;
    for (std::size_t offset = 0; offset < unitBlockSize; offset += wordSize) {
        const std::uint64_t surrogateBits =
            (wordAt(at + offset) ^ 0xD8D8D8D8D8D8D8D8U) & 0xF8F8F8F8F8F8F8F8U;
        marks |= std::uint64_t{bitPerByte((surrogateBits - lowBitOfEveryByte) & ~surrogateBits)}
                 << offset;
    }
    return marks;
#endif
}

// The first block from at on that holds a zero byte or a byte from D8 to DF, or the bytes
// behind the last whole block before end: the blocks passed hold no unit that counts. A loop
// of its own, so that the look at a block is all it does.
const unsigned char* passBlocksWithoutUnits(const unsigned char* at, const unsigned char* end) {
    while (end - at >= unitBlockSize && !blockHoldsZeroOrSurrogateByte(at)) {
        at += unitBlockSize;
    }
    return at;
}

// Whether every byte of the block from at on is zero: such a block, a zero unit in every form,
// changes nothing of the scan where no high surrogate is pending, as in a file of zeros.
[[gnu::always_inline]] inline bool blockIsAllZero(const unsigned char* at) {
#if defined(RYK_SSE2_SCANS)
    const auto bytesAt = [at](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
    };
    const __m128i any =
        _mm_or_si128(_mm_or_si128(bytesAt(0), bytesAt(16)), _mm_or_si128(bytesAt(32), bytesAt(48)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
#else
    std::uint64_t any = 0;
    for (std::size_t offset = 0; offset < unitBlockSize; offset += wordSize) {
        any |= wordAt(at + offset);
    }
    return any == 0;
#endif
}

// Whether a block holds no surrogate in either order of UTF-16 that is still well-formed:
// the high byte of a unit is the second of its two bytes in little-endian order, the first
// in big-endian order.
bool holdsNoSurrogateInAWellFormedOrder(const CodeUnitScan& scan, const unsigned char* at) {
    constexpr std::uint64_t secondBytes = 0xAAAAAAAAAAAAAAAAU;
    const std::uint64_t surrogates = surrogateBytesOf(at);
    return (scan.forms[formIndex(UnitForm::utf16LittleEndian)].illFormed ||
            (surrogates & secondBytes) == 0) &&
           (scan.forms[formIndex(UnitForm::utf16BigEndian)].illFormed ||
            (surrogates & ~secondBytes) == 0);
}

// The UTF-16 units of ASCII but NUL among the thirty-two units of the block from at on, in
// the byte order of BigEndian. Through SSE2 where the compiler offers it, a bit for each unit
// of the block's four registers, and eight words otherwise.
template <bool BigEndian>
[[gnu::always_inline]] inline std::uint64_t asciiUnitsOfBlock(const unsigned char* at) {
#if defined(RYK_SSE2_SCANS)
    const auto asciiLanesAt = [at](std::size_t offset) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offset));
        return _mm_andnot_si128(_mm_cmpeq_epi16(units, _mm_setzero_si128()),
                                asciiUnitLanes<BigEndian>(units));
    };
    const auto bitsOf = [](__m128i first, __m128i second) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
    };
    return static_cast<std::uint64_t>(
        std::popcount(bitsOf(asciiLanesAt(0), asciiLanesAt(16)) |
                      (bitsOf(asciiLanesAt(32), asciiLanesAt(48)) << 16U)));
#else
    // The top bit of a unit is set in zeroTops when the unit is zero: its low fifteen bits
    // carried into it only when one of them is set.
    constexpr std::uint64_t lowBitsOfEveryUnit = 0x7FFF7FFF7FFF7FFFU;
    std::uint64_t count = 0;
    for (std::size_t offset = 0; offset < unitBlockSize; offset += wordSize) {
        const std::uint64_t word = wordAt(at + offset);
        const std::uint64_t zeroTops = ~(((word & lowBitsOfEveryUnit) + lowBitsOfEveryUnit) | word);
        count += static_cast<std::uint64_t>(std::popcount(
            ~(topBitsOfNonAsciiUnits<BigEndian>(word) | zeroTops) & ~lowBitsOfEveryUnit));
    }
    return count;
#endif
}

// The tally of a form once the whole text has been scanned: with the UTF-16 unit of the
// last two bytes, where the text ends in half a group.
UnitTally tallyAtEnd(const CodeUnitScan& scan, UnitForm form) {
    CodeUnitScan last = scan;
    if (scan.size % groupSize == 2) {
        takeUtf16Units(last, last.cut.data());
    }
    return last.forms[formIndex(form)];
}

constexpr TextEncoding encodingOf(UnitForm form) {
    switch (form) {
        case UnitForm::utf16LittleEndian:
            return TextEncoding::utf16LittleEndian;
        case UnitForm::utf16BigEndian:
            return TextEncoding::utf16BigEndian;
        case UnitForm::utf32LittleEndian:
        case UnitForm::utf32BigEndian:
            break;
    }
    return TextEncoding::utf32;
}

constexpr std::uint64_t unitSizeOf(UnitForm form) {
    return encodingOf(form) == TextEncoding::utf32 ? 4 : 2;
}

}  // namespace

bool scanForCodeUnits(CodeUnitScan& scan, std::string_view bytes) {
    if (noFormLeft(scan)) {
        return false;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = at + bytes.size();
    scan.size += bytes.size();
    if (const std::size_t cut = (scan.size - bytes.size()) % groupSize; cut != 0) {
        const std::size_t taken = std::min(groupSize - cut, bytes.size());
        std::memcpy(scan.cut.data() + cut, at, taken);
        at += taken;
        if (cut + taken != groupSize) {
            return true;
        }
        takeGroup(scan, scan.cut.data());
    }
    bool blockWithoutUnits = false;
    bool pending = highSurrogatePending(scan);
    for (; end - at >= unitBlockSize; at += unitBlockSize) {
        if (!pending) {
            const unsigned char* const passed = passBlocksWithoutUnits(at, end);
            blockWithoutUnits = blockWithoutUnits || passed != at;
            at = passed;
            if (end - at < unitBlockSize) {
                break;
            }
        }
        // Once UTF-32 is out, a block without surrogates changes only the counts of ASCII, as
        // in the bulk of a UTF-16 text.
        if (!pending && blockIsAllZero(at)) {
            continue;
        }
        if (!pending && (blockWithoutUnits || utf32Out(scan)) &&
            holdsNoSurrogateInAWellFormedOrder(scan, at)) {
            scan.forms[formIndex(UnitForm::utf16LittleEndian)].asciiUnits +=
                asciiUnitsOfBlock<false>(at);
            scan.forms[formIndex(UnitForm::utf16BigEndian)].asciiUnits +=
                asciiUnitsOfBlock<true>(at);
            continue;
        }
        for (const unsigned char* group = at; group != at + unitBlockSize; group += groupSize) {
            takeGroup(scan, group);
        }
        // A Windows-1252 text with ß or Ü rules UTF-16 out in its first blocks: the rest of
        // the bytes need no look.
        if (noFormLeft(scan)) {
            return false;
        }
        pending = highSurrogatePending(scan);
    }
    for (; end - at >= static_cast<std::ptrdiff_t>(groupSize); at += groupSize) {
        takeGroup(scan, at);
    }
    std::memcpy(scan.cut.data(), at, static_cast<std::size_t>(end - at));
    if (blockWithoutUnits) {
        scan.forms[formIndex(UnitForm::utf32LittleEndian)].illFormed = true;
        scan.forms[formIndex(UnitForm::utf32BigEndian)].illFormed = true;
    }
    return !noFormLeft(scan);
}

std::optional<TextEncoding> encodingOfCodeUnits(const CodeUnitScan& scan) {
    for (const UnitForm form : {UnitForm::utf32LittleEndian, UnitForm::utf32BigEndian,
                                UnitForm::utf16LittleEndian, UnitForm::utf16BigEndian}) {
        const std::uint64_t unitSize = unitSizeOf(form);
        const UnitTally tally = tallyAtEnd(scan, form);
        const std::uint64_t units = scan.size / unitSize;
        if (scan.size % unitSize == 0 && !tally.illFormed && !tally.highSurrogatePending &&
            tally.asciiUnits != 0 && 2 * tally.asciiUnits >= units) {
            return encodingOf(form);
        }
    }
    return std::nullopt;
}

bool scanUnmarkedText(UnmarkedTextScan& scan, std::string_view bytes) {
    const bool couldBeUtf8 = scanForUtf8(scan.utf8, bytes);
    const bool couldBeCodeUnits = scanForCodeUnits(scan.units, bytes);
    return couldBeUtf8 || couldBeCodeUnits;
}

TextEncoding encodingOfUnmarkedText(const UnmarkedTextScan& scan) {
    return encodingOfCodeUnits(scan.units).value_or(encodingAtEnd(scan.utf8));
}

// A continuation byte is 10xxxxxx. Each word's continuation bytes are marked by the low
// bit of their byte and summed bytewise, which holds up to 255 words before a byte could
// overflow. The bytes behind the last whole word are taken as the end of the last eight,
// without those counted already.
std::size_t countCharacters(std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    const auto continuationsOf = [](std::uint64_t word) {
        return (word >> 7U) & ~(word >> 6U) & lowBitOfEveryByte;
    };
    if (size < wordSize) {
        return static_cast<std::size_t>(std::count_if(
            bytes, bytes + size, [](unsigned char byte) { return (byte & 0xC0U) != 0x80U; }));
    }
    constexpr std::size_t wordsPerSum = 255;
    std::size_t continuations = 0;
    std::size_t index = 0;
    while (size - index >= wordSize) {
        const std::size_t words = std::min((size - index) / wordSize, wordsPerSum);
        std::uint64_t sums = 0;
        for (const std::size_t last = index + words * wordSize; index != last; index += wordSize) {
            sums += continuationsOf(wordAt(bytes + index));
        }
        continuations += sumOfBytes(sums);
    }
    if (index != size) {
        const std::size_t start = size - wordSize;
        const std::uint64_t fresh = ~std::uint64_t{0} << (8 * (index - start));
        continuations += sumOfBytes(continuationsOf(wordAt(bytes + start)) & fresh);
    }
    return size - continuations;
}

namespace {

// The index of the first byte of 0x80 or more from index from on, or the size of text.
std::size_t firstByteBeyondAscii(std::string_view text, std::size_t from) {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (; from + wordSize <= text.size(); from += wordSize) {
        const std::uint64_t high = wordAt(bytes + from) & highBitOfEveryByte;
        if (high != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(high)) / 8;
        }
    }
    for (; from < text.size() && bytes[from] < 0x80; ++from) {
    }
    return from;
}

// The length of the well-formed character that begins text at index at, a byte of 0x80 or
// more; 0 when none begins there.
std::size_t wellFormedLengthAt(std::string_view text, std::size_t at) {
    const LeadRule rule = leadRules.at(static_cast<unsigned char>(text[at]));
    if (rule.continuations == 0 || text.size() - at <= rule.continuations) {
        return 0;
    }
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    if (bytes[1] < rule.lowest || bytes[1] > rule.highest) {
        return 0;
    }
    for (std::size_t next = 2; next <= rule.continuations; ++next) {
        if (bytes[next] < 0x80 || bytes[next] > 0xBF) {
            return 0;
        }
    }
    return std::size_t{rule.continuations} + 1;
}

}  // namespace

bool isWellFormedUtf8(std::string_view text) {
    EncodingScan scan;
    return scanForUtf8(scan, text) && scan.pending == 0;
}

std::optional<TextEncoding> encodingOfFirstCharacterBeyondAscii(std::string_view text) {
    const std::size_t at = firstByteBeyondAscii(text, 0);
    if (at == text.size()) {
        return std::nullopt;
    }
    return wellFormedLengthAt(text, at) != 0 ? TextEncoding::utf8 : TextEncoding::windows1252;
}

void appendWithMisfitsAs(std::string& out, std::string_view text, char standIn) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t at = firstByteBeyondAscii(text, from);
        out.append(text.substr(from, at - from));
        if (at == text.size()) {
            return;
        }
        const std::size_t length = wellFormedLengthAt(text, at);
        if (length == 0) {
            out.push_back(standIn);
            from = at + 1;
        } else {
            out.append(text.substr(at, length));
            from = at + length;
        }
    }
}

std::optional<TextEncoding> encodingOfByteOrderMark(std::string_view opening) {
    if (opening.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
        opening.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
        return TextEncoding::utf32;
    }
    if (opening.starts_with("\xFF\xFE")) {
        return TextEncoding::utf16LittleEndian;
    }
    if (opening.starts_with("\xFE\xFF")) {
        return TextEncoding::utf16BigEndian;
    }
    return std::nullopt;
}

namespace {

// ---- UTF-16 in UTF-8 --------------------------------------------------------------------
//
// Runs of ASCII go a block of code units at a time: the block is packed into one byte a
// unit, the low byte of each, with a bit for each unit that is ASCII, and its bytes are
// stored whole; the output moves on by the units of ASCII from the conversion's index on,
// so that what comes next writes over the rest. Only the unit that ends the run goes on its
// own. Once less than a block is left, the block is the one that ends with the text's last
// unit, and a text shorter than a block is taken from a copy padded to one.

// Where a conversion stands: the next byte of UTF-16 to take and the next byte to place.
struct Utf16Conversion {
    const unsigned char* bytes;
    std::size_t size;
    std::size_t index;
    char* at;
};

// Stores a form as four bytes, so that the copy is one move, and steps over its own. The
// room behind the output holds the spare bytes.
[[gnu::always_inline]] inline char* placeForm(char* at, const Utf8Form& form) {
    std::memcpy(at, form.bytes.data(), form.bytes.size());
    return at + form.size;
}

// A unit from U+0080 to U+07FF, the letters of most scripts beyond ASCII, umlauts among
// them, in its two bytes.
[[gnu::always_inline]] inline char* placeTwoByteUnit(char* at, char32_t unit) {
    at[0] = static_cast<char>(0xC0U | (unit >> 6U));
    at[1] = static_cast<char>(0x80U | (unit & 0x3FU));
    return at + 2;
}

// Places the character beyond ASCII that begins at the conversion's index: a code unit
// from U+0080 on, a surrogate pair, or an unpaired surrogate as misfits tells.
template <bool BigEndian, Utf16Misfits Misfits>
[[gnu::always_inline]] inline void placeCharacter(Utf16Conversion& conversion) {
    constexpr Utf8Form replacement = utf8FormOf(0xFFFD);
    const char32_t unit = codeUnitAt(conversion.bytes + conversion.index, BigEndian);
    conversion.index += 2;
    char*& at = conversion.at;
    if (unit < 0x800) {
        at = placeTwoByteUnit(at, unit);
    } else if (isHighSurrogate(unit) && conversion.size - conversion.index >= 2 &&
               isLowSurrogate(codeUnitAt(conversion.bytes + conversion.index, BigEndian))) {
        const char32_t low = codeUnitAt(conversion.bytes + conversion.index, BigEndian);
        conversion.index += 2;
        at = placeForm(at, utf8FormOf(0x10000 + ((unit - 0xD800) << 10U) + (low - 0xDC00)));
    } else if ((isHighSurrogate(unit) || isLowSurrogate(unit)) &&
               Misfits == Utf16Misfits::shownAsReplacement) {
        at = placeForm(at, replacement);
    } else {
        at = placeForm(at, utf8FormOf(unit));
    }
}

// Takes the run of ASCII from the conversion's index on in the block that begins at byte
// first of the text, packed from units (the text there, or a copy padded to a block), and
// the character that ends the run before the block's unit end.
template <bool BigEndian, Utf16Misfits Misfits>
[[gnu::always_inline]] inline void convertRunOfBlock(Utf16Conversion& conversion,
                                                     const unsigned char* units, std::size_t first,
                                                     std::size_t end) {
    PackedBlock block{};
    packBlock<BigEndian>(block, units);
    const std::size_t done = (conversion.index - first) / 2;
    const auto ascii =
        static_cast<std::size_t>(std::countr_one((block.ascii & ((1U << end) - 1)) >> done));
    std::memcpy(conversion.at, block.bytes.data() + done, packedBlockUnits);
    conversion.at += ascii;
    conversion.index += 2 * ascii;
    if (done + ascii != end) {
        placeCharacter<BigEndian, Misfits>(conversion);
    }
}

// at is written through as the conversion's at, which clang-tidy does not see.
template <bool BigEndian, Utf16Misfits Misfits>
char* placeUtf16AsUtf8In(char* at,  // NOLINT(readability-non-const-parameter)
                         std::string_view utf16) {
    static_assert(3 + packedBlockUnits <= utf8RoomOfUtf16(0),
                  "the room holds a block stored whole");
    constexpr Utf8Form replacement = utf8FormOf(0xFFFD);
    const std::size_t units = utf16.size() / 2;
    Utf16Conversion conversion{reinterpret_cast<const unsigned char*>(utf16.data()), utf16.size(),
                               0, at};
    const std::size_t unitBytes = 2 * units;
    if (units >= packedBlockUnits) {
        const std::size_t lastBlock = unitBytes - 2 * packedBlockUnits;
        while (conversion.index <= lastBlock) {
            convertRunOfBlock<BigEndian, Misfits>(conversion, conversion.bytes + conversion.index,
                                                  conversion.index, packedBlockUnits);
        }
        while (conversion.index != unitBytes) {
            convertRunOfBlock<BigEndian, Misfits>(conversion, conversion.bytes + lastBlock,
                                                  lastBlock, packedBlockUnits);
        }
    } else {
        std::array<unsigned char, 2 * packedBlockUnits> padded{};
        std::memcpy(padded.data(), conversion.bytes, unitBytes);
        while (conversion.index != unitBytes) {
            convertRunOfBlock<BigEndian, Misfits>(conversion, padded.data(), 0, units);
        }
    }
    if (conversion.index != conversion.size && Misfits == Utf16Misfits::shownAsReplacement) {
        conversion.at = placeForm(conversion.at, replacement);
    }
    return conversion.at;
}

}  // namespace

char* placeUtf16AsUtf8(char* at, std::string_view utf16, bool bigEndian, Utf16Misfits misfits) {
    constexpr Utf16Misfits shown = Utf16Misfits::shownAsReplacement;
    constexpr Utf16Misfits kept = Utf16Misfits::keptForTheWayBack;
    if (bigEndian) {
        return misfits == shown ? placeUtf16AsUtf8In<true, shown>(at, utf16)
                                : placeUtf16AsUtf8In<true, kept>(at, utf16);
    }
    return misfits == shown ? placeUtf16AsUtf8In<false, shown>(at, utf16)
                            : placeUtf16AsUtf8In<false, kept>(at, utf16);
}

void appendUtf16AsUtf8(std::string& out, std::string_view utf16, bool bigEndian,
                       Utf16Misfits misfits) {
    const std::size_t before = out.size();
    out.resize(before + utf8RoomOfUtf16(utf16.size()));
    const char* const end = placeUtf16AsUtf8(out.data() + before, utf16, bigEndian, misfits);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void appendUtf8AsUtf16(std::string& out, std::string_view utf8, bool bigEndian) {
    const auto put = [&out, bigEndian](char32_t unit) {
        const auto high = static_cast<char>(unit >> 8U);
        const auto low = static_cast<char>(unit & 0xFFU);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    const auto* const bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    for (std::size_t index = 0; index < utf8.size();) {
        const unsigned char lead = bytes[index];
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1   ? lead
                         : length == 2 ? lead & 0x1FU
                         : length == 3 ? lead & 0x0FU
                                       : lead & 0x07U;
        for (std::size_t next = 1; next < length && index + next < utf8.size(); ++next) {
            point = (point << 6U) | (bytes[index + next] & 0x3FU);
        }
        index += length;
        if (point >= 0x10000) {
            put(0xD800 + ((point - 0x10000) >> 10U));
            put(0xDC00 + ((point - 0x10000) & 0x3FFU));
        } else {
            put(point);
        }
    }
}

void writeWindows1252AsUtf8(std::ostream& out, std::string_view windows1252) {
    const auto isHigh = [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; };
    while (!windows1252.empty()) {
        const auto ascii = static_cast<std::size_t>(
            std::find_if(windows1252.begin(), windows1252.end(), isHigh) - windows1252.begin());
        out.write(windows1252.data(), static_cast<std::streamsize>(ascii));
        windows1252.remove_prefix(ascii);
        if (!windows1252.empty()) {
            const std::string_view form =
                utf8FormsOfWindows1252.at(static_cast<unsigned char>(windows1252.front())).text();
            out.write(form.data(), static_cast<std::streamsize>(form.size()));
            windows1252.remove_prefix(1);
        }
    }
}

}  // namespace ryk
