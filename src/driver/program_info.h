// The record that describes the program itself: shown by the banner, the information box
// and the help output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ryk {

// Text fields are zero-terminated byte strings inside their fixed width.
struct ProgramInfo {
    std::int16_t width = 0;
    std::array<char, 16> editedFrom{};
    std::array<char, 80> description{};
    std::array<char, 16> editedTo{};
    std::array<char, 16> programFileName{};
    std::array<char, 4096> copyrightBlock{};
    std::array<char, 32> initials{};
    std::array<char, 8> version{};
};

// The program's one record, filled by the driver at start.
extern ProgramInfo programInfo;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// The text of a field, up to its terminator (or the whole field when it has none).
template <std::size_t Width>
std::string_view fieldText(const std::array<char, Width>& field) {
    std::size_t length = 0;
    while (length < Width && field[length] != '\0') {
        ++length;
    }
    return {field.data(), length};
}

// Stores as much of text as fits before the terminator.
template <std::size_t Width>
void setFieldText(std::array<char, Width>& field, std::string_view text) {
    const std::size_t length = text.size() < Width ? text.size() : Width - 1;
    text.copy(field.data(), length);
    field[length] = '\0';
}

// Sets every field to the program's built-in value; the program file name is what follows
// the last path separator of the argument the program was started with, at most 15 bytes.
void fillProgramInfo(ProgramInfo& info, std::string_view startedAs);

// What follows the last path separator, or the whole text when it holds none.
std::string_view programFileNameOf(std::string_view startedAs);

}  // namespace ryk
