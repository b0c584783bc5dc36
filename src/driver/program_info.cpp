#include "driver/program_info.h"

#include "platform/platform.h"

namespace ryk {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the program's one record
ProgramInfo programInfo;

std::string_view programFileNameOf(std::string_view startedAs) {
    const std::size_t separator = startedAs.rfind(platform::pathSeparator());
    return separator == std::string_view::npos ? startedAs : startedAs.substr(separator + 1);
}

void fillProgramInfo(ProgramInfo& info, std::string_view startedAs) {
    info = ProgramInfo{};
    info.width = 76;
    setFieldText(info.editedFrom, "2022-08-17");
    setFieldText(info.description, "Ryk = Dravolin.");
    setFieldText(info.editedTo, RYK_RELEASE_DATE);
    setFieldText(info.programFileName, programFileNameOf(startedAs));
    setFieldText(info.initials, "Jtb");
    setFieldText(info.version, "v1.140");
}

}  // namespace ryk
