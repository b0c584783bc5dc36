// Micro-benchmarks of the replacement walk, ryk::walkLine and ryk::reportHits, on single
// lines of Windows-1252: a typical German line, a line without any umlaut and a line made
// of umlauts only. Throughput is given in bytes of the original line per second.
#include <benchmark/benchmark.h>

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "convert/line_walk.h"
#include "german_text.h"

namespace {

using ryk::bench::Random;

constexpr int groupLimit = 7;  // the program always applies the seven umlaut groups
constexpr int typicalWordCount = 10;
constexpr std::size_t denseUmlautCount = 4096;
constexpr std::uint64_t lineSeed = 2024;

// Accepts everything and keeps nothing, so that only the walk and the console's own
// buffering are measured.
class DiscardingBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
};

std::string typicalLine() {
    Random random(lineSeed);
    std::string line;
    ryk::bench::appendWords(random, typicalWordCount, true, line);
    return line;
}

std::string lineWithoutUmlauts() {
    Random random(lineSeed);
    std::string line;
    ryk::bench::appendWords(random, typicalWordCount, false, line);
    return line;
}

std::string denseLine() {
    Random random(lineSeed);
    std::string line;
    ryk::bench::appendUmlautRun(random, denseUmlautCount, line);
    return line;
}

void reportThroughput(benchmark::State& state, const std::string& original) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(original.size()));
    state.counters["line_bytes"] = static_cast<double>(original.size());
}

void walkIntoDiscard(benchmark::State& state, const std::string& original, bool useEntities) {
    DiscardingBuffer discard;
    std::ostream sink(&discard);
    ryk::Console console{sink, sink};
    const ryk::LineWalk walk = ryk::lineWalkFor(
        ryk::TextEncoding::windows1252,
        {groupLimit, useEntities ? ryk::TargetKind::entity : ryk::TargetKind::plain});
    ryk::WalkScratch scratch;
    for (auto _ : state) {
        const std::string_view line = ryk::walkLine(walk, original, scratch).text;
        ryk::reportHits(console, walk, original, scratch);
        benchmark::DoNotOptimize(line.data());
    }
    reportThroughput(state, original);
}

// The report goes to a string stream that is emptied after every line, as a caller that
// keeps the report in memory would see it.
void walkIntoStringStream(benchmark::State& state, const std::string& original, bool useEntities) {
    std::ostringstream report;
    ryk::Console console{report, report};
    const ryk::LineWalk walk = ryk::lineWalkFor(
        ryk::TextEncoding::windows1252,
        {groupLimit, useEntities ? ryk::TargetKind::entity : ryk::TargetKind::plain});
    ryk::WalkScratch scratch;
    for (auto _ : state) {
        const std::string_view line = ryk::walkLine(walk, original, scratch).text;
        ryk::reportHits(console, walk, original, scratch);
        ryk::flush(console);
        benchmark::DoNotOptimize(line.data());
        benchmark::DoNotOptimize(report.tellp());
        report.str(std::string{});
    }
    reportThroughput(state, original);
}

void typicalLineDiscarded(benchmark::State& state) { walkIntoDiscard(state, typicalLine(), false); }
void typicalLineWithEntitiesDiscarded(benchmark::State& state) {
    walkIntoDiscard(state, typicalLine(), true);
}
void typicalLineIntoStringStream(benchmark::State& state) {
    walkIntoStringStream(state, typicalLine(), false);
}
void lineWithoutUmlautsDiscarded(benchmark::State& state) {
    walkIntoDiscard(state, lineWithoutUmlauts(), false);
}
void lineWithoutUmlautsIntoStringStream(benchmark::State& state) {
    walkIntoStringStream(state, lineWithoutUmlauts(), false);
}
void denseLineDiscarded(benchmark::State& state) { walkIntoDiscard(state, denseLine(), false); }
void denseLineWithEntitiesDiscarded(benchmark::State& state) {
    walkIntoDiscard(state, denseLine(), true);
}
void denseLineIntoStringStream(benchmark::State& state) {
    walkIntoStringStream(state, denseLine(), false);
}

BENCHMARK(typicalLineDiscarded);
BENCHMARK(typicalLineWithEntitiesDiscarded);
BENCHMARK(typicalLineIntoStringStream);
BENCHMARK(lineWithoutUmlautsDiscarded);
BENCHMARK(lineWithoutUmlautsIntoStringStream);
BENCHMARK(denseLineDiscarded);
BENCHMARK(denseLineWithEntitiesDiscarded);
BENCHMARK(denseLineIntoStringStream);

}  // namespace

BENCHMARK_MAIN();
