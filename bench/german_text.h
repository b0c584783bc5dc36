// German-like Windows-1252 text for the benchmark: words, lines and runs of umlauts drawn
// from a seeded generator, so that every run of the benchmark sees the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ryk::bench {

// SplitMix64: the standard distributions may differ between standard libraries, this
// generator and the way numbers are drawn from it do not.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next();

    // A number in [0, bound); bound must not be 0.
    std::uint64_t below(std::uint64_t bound);

private:
    std::uint64_t state_;
};

// Words with at least one of the seven replaced characters, in Windows-1252.
const std::vector<std::string>& umlautWords();

// Words without any of them, in Windows-1252.
const std::vector<std::string>& plainWords();

// A word as the corpus holds them: three times in four one with an umlaut or sharp s.
std::string_view pickWord(Random& random);

// Appends one corpus line of 5 to 14 words separated by blanks, ended by a line feed;
// withUmlauts chooses the corpus mix, otherwise only plain words are used.
void appendCorpusLine(Random& random, std::string& text, bool withUmlauts = true);

// Appends wordCount words separated by blanks, without a line end; withUmlauts chooses the
// corpus mix, otherwise only plain words are used.
void appendWords(Random& random, int wordCount, bool withUmlauts, std::string& text);

// Appends count bytes, each one of the seven replaced characters.
void appendUmlautRun(Random& random, std::size_t count, std::string& text);

// The seven replaced characters in Windows-1252: Ä ä Ö ö Ü ü ß.
inline constexpr std::string_view replacedBytes = "\xC4\xE4\xD6\xF6\xDC\xFC\xDF";

// Re-encodes UTF-8 text whose characters all lie below U+0100 as Windows-1252, which
// agrees with Latin-1 there.
std::string toWindows1252(std::string_view utf8);

}  // namespace ryk::bench
