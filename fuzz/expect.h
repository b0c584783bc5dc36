// Checks for the fuzz targets: a failed check describes itself on standard error and
// aborts, which libFuzzer reports as a finding and saves the input for.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace ryk::fuzz {

[[noreturn]] inline void fail(std::string_view what) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

inline void expect(bool holds, std::string_view what) {
    if (!holds) {
        fail(what);
    }
}

// Names the first differing byte, so that a finding can be read without a debugger.
inline void expectEqual(std::string_view actual, std::string_view expected, std::string_view what) {
    if (actual == expected) {
        return;
    }
    const auto [actualEnd, expectedEnd] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto offset = static_cast<long>(actualEnd - actual.begin());
    std::fprintf(stderr,
                 "\n%.*s differs: actual %zu bytes, expected %zu bytes, first difference at %ld"
                 " (actual 0x%02x, expected 0x%02x)\n",
                 static_cast<int>(what.size()), what.data(), actual.size(), expected.size(), offset,
                 actualEnd == actual.end() ? 0x100U : static_cast<unsigned char>(*actualEnd),
                 expectedEnd == expected.end() ? 0x100U : static_cast<unsigned char>(*expectedEnd));
    fail(what);
}

}  // namespace ryk::fuzz
