/*
 * Checks what fillProgramInfo stores in a ProgramInfo: the program's file name taken from the path
 * it was started as, and the built-in width, description, version and edit fields.
 */
#include "driver/program_info.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace ryk {
namespace {

// Turns each '|' of a case path into the given separator, so one table of paths serves every
// platform.
std::string withSeparators(std::string path, char separator) {
    for (char& character : path) {
        if (character == '|') {
            character = separator;
        }
    }
    return path;
}

struct NameCase {
    std::string startedAs;  // '|' stands for the platform's separator, '~' for the other one
    std::string fileName;
};

void PrintTo(const NameCase& name, std::ostream* stream) { *stream << name.startedAs; }

class ProgramFileName : public testing::TestWithParam<NameCase> {};

// Only the platform's own separator splits the path. The other separator stays part of the name,
// and the name keeps at most 15 characters, as the last two cases show.
TEST_P(ProgramFileName, IsWhatFollowsTheLastSeparatorCutTo15Characters) {
    const char separator = platform::pathSeparator();
    const char other = separator == '/' ? '\\' : '/';
    std::string startedAs = withSeparators(GetParam().startedAs, separator);
    for (char& character : startedAs) {
        if (character == '~') {
            character = other;
        }
    }
    ProgramInfo info;
    fillProgramInfo(info, startedAs);
    // The expected name maps '|' to the other separator, because in the last case the foreign
    // separators survive into the name.
    EXPECT_EQ(fieldText(info.programFileName), withSeparators(GetParam().fileName, other));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFileName,
                         testing::Values(NameCase{"C:|Tools|Ryk.exe", "Ryk.exe"},
                                         NameCase{"Ryk", "Ryk"}, NameCase{"C:|Tools|", ""},
                                         NameCase{"", ""},
                                         NameCase{"ConvertGermanTexts.exe", "ConvertGermanTe"},
                                         NameCase{"C:~Tools~Ryk.exe", "C:|Tools|Ryk.ex"}));

TEST(ProgramInfo, HoldsTheBuiltInValues) {
    ProgramInfo info;
    fillProgramInfo(info, "Ryk.exe");
    EXPECT_EQ(info.width, 76);
    EXPECT_EQ(fieldText(info.editedFrom), "2022-08-17");
    EXPECT_EQ(fieldText(info.description), "Ryk = Dravolin.");
    EXPECT_EQ(fieldText(info.editedTo), "2024-05-03");
    EXPECT_EQ(fieldText(info.copyrightBlock), "");
    EXPECT_EQ(fieldText(info.initials), "Jtb");
    EXPECT_EQ(fieldText(info.version), "v1.140");
}

}  // namespace
}  // namespace ryk
