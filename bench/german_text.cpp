/*
 * Supplies the benchmark's word lists, its seeded generator and the appenders that build lines and
 * umlaut runs from them. Each list is written in UTF-8, split at blanks, re-encoded by
 * toWindows1252 and checked against replacedBytes the first time it is asked for. It is then held
 * in a function-local static for the rest of the process. All randomness flows through the one
 * Random the caller passes in, so the same seed and the same order of calls give the same bytes. A
 * word from pickWord costs two draws, one from the plain list alone costs one.
 */
#include "german_text.h"

#include <algorithm>
#include <stdexcept>

namespace ryk::bench {

namespace {

// Written in UTF-8 so that they stay readable here; toWindows1252 turns them into the bytes
// the converter sees. Mostly short, everyday words, so that a line holds about as many
// umlauts as running German text with many of them.
constexpr std::string_view umlautWordsUtf8 =
    "Ärger Äpfel Ähre Ämter Äste Ärzte ähnlich älter ändern ärmer äußern äußerst Ärmel Äcker "
    "Öl Öfen Öse Ödland Ökonom öffnen öde öfter ölig Österreich Ölbaum Örtchen "
    "Übel Übung Ufergrün üben übel über übrig Überfall Übermut Übersicht üppig "
    "Bär Bären Bäume Bäcker Bänke Blätter Blüte Brücke Brüder Bücher Bühne Bürger Büro "
    "dämlich dürfen dünn dürr Dächer Dörfer Drähte drücken Düne Düfte dösen "
    "Fähre fällt fähig Fäden Füße Fuß für fünf füllen fühlen führen Flüsse Flöße früh Frösche "
    "Gäste Gärten Gänse Gefäß gemäß Glück Größe groß größer grün Grüße Gruß grüßen Gürtel Güte "
    "gültig Gemüse Gebäude gerät Gewölbe Gespräch "
    "Hände Häuser häufig hätte Hölle Höhle hören höflich Hühner Hügel hübsch Hüte Hütte heiß "
    "heißen Höhe Hälfte "
    "Jäger jährlich Jünger jüngst "
    "Käse Kälte kämpfen Köche Köln König können könnte Körbe Körper kühl Küche Kühe Kürbis Küste "
    "Küsse Kloß Kläger Knödel Kräfte Kräuter "
    "Läden Länder lächeln länger lässt Lärm Läufer Löffel Löwe lösen Lösung Lücke Lüge lügen "
    "Mädchen Männer März Mäuse mäßig Maß Möbel möchte mögen möglich Möhre Mönch Mühe Mühle Müll "
    "Mütze Mücke müde Münze müssen "
    "nächste Nähe nähen nämlich näher nötig nützlich Nüsse Nöte "
    "Pässe Plätze prüfen Prüfung pünktlich Pfütze "
    "Rätsel Räder Röcke Röhre rösten Rücken Rüben rühren Rüstung "
    "Säge Sänger Sätze schälen schätzen Schäfer schön Schüler Schüssel Schlüssel Söhne Spaß "
    "spät später Spüle spüren Städte Stärke Stöcke stören Stöße Stück Stühle Stürme Süden süß "
    "Sünde Straße Strauß Stoß Schoß schließen Spieß Soße süßer schnürt Schwäche "
    "Täler Tänzer täglich Töne Töchter töten Töpfe Tür Türen Tüte Tücher "
    "Väter Vögel völlig Vorgänge "
    "wählen während wärmer Wäsche Wände Wörter Wölfe würde Würfel Würste Wüste wünschen weiß "
    "wäre Wärme "
    "zählen zäh Zähne Zölle zögern Zöpfe Züge zünden zurück zwölf Zäune "
    "außen außer draußen gießen fließen genießen stoßen Buße Muße Blöße Grieß Fleiß Schweiß "
    "Fußweg Rußland daß muß Schluß Genuß Kuß Flußufer Größenmaß Süßwaren Übermaß Ölfässer "
    "Grünkohl Bürgersteig Kühlschrank Frühstück Lärmschutz Gänseblümchen Müllabfuhr";

// Plain ASCII words only; checkedWords rejects the list if any of them holds a byte of
// replacedBytes.
constexpr std::string_view plainWordsUtf8 =
    "und der die das in zu den von mit sich des auf ist im nicht ein eine als auch es an er so "
    "dem hat aus bei sie nach wie wir noch nur um am wird oder war vor Zeit Jahr Haus Tag Mann "
    "Hand Welt Stadt Land Kind Frau Wort Weg Herr alt neu gut klein viel hier dort immer";

// Cuts at single blanks. Past the last word find gives npos, which min turns into the end. Two
// blanks in a row give an empty piece that the end > begin test drops. Each piece is re-encoded,
// so a character above U+00FF in a list throws here.
std::vector<std::string> splitAtBlanks(std::string_view words) {
    std::vector<std::string> result;
    std::size_t begin = 0;
    while (begin < words.size()) {
        const std::size_t end = std::min(words.find(' ', begin), words.size());
        if (end > begin) {
            result.push_back(toWindows1252(words.substr(begin, end - begin)));
        }
        begin = end + 1;
    }
    return result;
}

bool holdsReplacedByte(std::string_view word) {
    return word.find_first_of(replacedBytes) != std::string_view::npos;
}

// Runs once per list, from the static initialisers below: every umlaut word must hold a replaced
// byte and no plain word may, otherwise logic_error names the word. A throw leaves the static
// uninitialised, so the next call tries again.
std::vector<std::string> checkedWords(std::string_view utf8, bool withUmlauts) {
    std::vector<std::string> words = splitAtBlanks(utf8);
    for (const std::string& word : words) {
        if (holdsReplacedByte(word) != withUmlauts) {
            throw std::logic_error("word in the wrong list: " + word);
        }
    }
    return words;
}

// The list must not be empty, since below(0) is not allowed.
const std::string& pickFrom(Random& random, const std::vector<std::string>& words) {
    return words[random.below(words.size())];
}

}  // namespace

// Only the state advances, by a fixed step per call, and the returned value is a scrambled copy of
// it, so the n-th number depends on the seed and n alone.
std::uint64_t Random::next() {
    state_ += 0x9E3779B97F4A7C15U;
    std::uint64_t mixed = state_;
    mixed = (mixed ^ (mixed >> 30U)) * 0xBF58476D1CE4E5B9U;
    mixed = (mixed ^ (mixed >> 27U)) * 0x94D049BB133111EBU;
    return mixed ^ (mixed >> 31U);
}

// The modulo bias is below 2^-50 for the small bounds used here and does not matter for text.
std::uint64_t Random::below(std::uint64_t bound) { return next() % bound; }

const std::vector<std::string>& umlautWords() {
    static const std::vector<std::string> words = checkedWords(umlautWordsUtf8, true);
    return words;
}

const std::vector<std::string>& plainWords() {
    static const std::vector<std::string> words = checkedWords(plainWordsUtf8, false);
    return words;
}

// Draws first whether the word is plain, then which word of that list; a 0 from below(4) picks the
// plain list.
std::string_view pickWord(Random& random) {
    constexpr std::uint64_t plainOneIn = 4;
    return random.below(plainOneIn) == 0 ? pickFrom(random, plainWords())
                                         : pickFrom(random, umlautWords());
}

// A blank goes before every word but the first, so there is neither a leading nor a trailing
// blank, and a wordCount of 0 appends nothing.
void appendWords(Random& random, int wordCount, bool withUmlauts, std::string& text) {
    for (int word = 0; word < wordCount; ++word) {
        if (word > 0) {
            text.push_back(' ');
        }
        text.append(withUmlauts ? pickWord(random) : pickFrom(random, plainWords()));
    }
}

void appendCorpusLine(Random& random, std::string& text, bool withUmlauts) {
    constexpr int fewestWords = 5;
    constexpr int mostWords = 14;
    // below(10) gives 0 to 9, so a draw of 9 makes 14 words and a draw of 0 makes 5.
    const auto wordCount =
        fewestWords + static_cast<int>(random.below(mostWords - fewestWords + 1));
    appendWords(random, wordCount, withUmlauts, text);
    text.push_back('\n');
}

// One draw per byte, each choosing evenly among the bytes of replacedBytes.
void appendUmlautRun(Random& random, std::size_t count, std::string& text) {
    for (std::size_t placed = 0; placed < count; ++placed) {
        text.push_back(replacedBytes[random.below(replacedBytes.size())]);
    }
}

std::string toWindows1252(std::string_view utf8) {
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t index = 0; index < utf8.size(); ++index) {
        const auto lead = static_cast<unsigned char>(utf8[index]);
        if (lead < 0x80U) {
            result.push_back(static_cast<char>(lead));
            continue;
        }
        // Only U+00A0 to U+00FF, where Windows-1252 and Latin-1 agree, have two-byte forms
        // with lead byte C2 or C3.
        const bool twoByteLatin1 = (lead == 0xC2U || lead == 0xC3U) && index + 1 < utf8.size();
        const auto trail = twoByteLatin1 ? static_cast<unsigned char>(utf8[index + 1]) : 0U;
        // Lead C2 gives codes 0x80 to 0xBF and lead C3 gives 0xC0 to 0xFF; for example C3 84 gives
        // (3 << 6) | 4 = 0xC4.
        const unsigned code = ((lead & 0x1FU) << 6U) | (trail & 0x3FU);
        // Rejects a lead other than C2 or C3, either lead as the very last byte, a trail outside
        // 80 to BF, and C2 80 to C2 9F, whose codes lie below 0xA0.
        if (!twoByteLatin1 || (trail & 0xC0U) != 0x80U || code < 0xA0U) {
            throw std::invalid_argument("not a Windows-1252 character in UTF-8");
        }
        result.push_back(static_cast<char>(code));
        ++index;
    }
    return result;
}

}  // namespace ryk::bench
