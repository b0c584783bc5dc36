// Causes of failures and the help document as only Windows makes them: a file another
// program holds open without sharing it, a read-only output, and the help document beside
// the program in a folder other than the current one, opened by the program the user's
// registry associates with it.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/program_run.h"
#include "support/report.h"
#include "support/temporary_directory.h"

namespace ryk {
namespace {

namespace fs = std::filesystem;

class WindowsCauses : public testing::Test {
protected:
    test::TemporaryDirectory directory;

    void SetUp() override { test::writeFile(directory / "brief.txt", "\xE4"); }
    test::ProcessResult run(const std::vector<std::string>& arguments) const {
        return test::runProgram(arguments, directory.path());
    }
};

// Held open and shared with nobody, as an editor may hold a text: reading it and writing
// it are refused alike.
TEST_F(WindowsCauses, AFileAnotherProgramHoldsOpenIsNamed) {
    const fs::path held = directory / "offen.txt";
    test::writeFile(held, "\xE4");
    const HANDLE holder = CreateFileW(held.wstring().c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const test::ProcessResult input = run({"--eingabe=offen.txt"});
    const test::ProcessResult output =
        run({"--leise", "--eingabe=brief.txt", "--ausgabe=offen.txt"});
    CloseHandle(holder);
    EXPECT_EQ(input.err, test::inTextMode(test::notOpened("offen.txt") +
                                          "\n  Grund (Eingabe): von einem anderen Programm "
                                          "geoeffnet\n"));
    EXPECT_EQ(output.err, test::inTextMode(test::notOpened("offen.txt") +
                                           "\n  Grund (Ausgabe): von einem anderen Programm "
                                           "geoeffnet\n"));
    EXPECT_EQ(input.status, 1);
    EXPECT_EQ(output.status, 1);
}

TEST_F(WindowsCauses, AReadOnlyOutputIsNamed) {
    const fs::path output = directory / "fest.txt";
    test::writeFile(output, "alt");
    ASSERT_NE(SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const HANDLE writer = CreateFileW(output.wstring().c_str(), GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (writer != INVALID_HANDLE_VALUE) {
        CloseHandle(writer);
        SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
        GTEST_SKIP() << "the read-only attribute stops nobody here (Wine run by root)";
    }
    const test::ProcessResult result = run({"--eingabe=brief.txt", "--ausgabe=fest.txt"});
    SetFileAttributesW(output.wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(result.err, test::inTextMode(test::notOpened("fest.txt") +
                                           "\n  Grund (Ausgabe): Zugriff verweigert\n"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(test::readFile(output), "alt");
}

// Opens every PDF of the machine (Wine reads the associations of the machine alone) with a command
// that writes the document's name to a file, for as long as it lives.
class RecordingPdfOpener {
public:
    explicit RecordingPdfOpener(const fs::path& record) {
        setDefault(L"Software\\Classes\\.PDF", L"RykTestPdf");
        setDefault(L"Software\\Classes\\RykTestPdf\\shell\\open\\command",
                   L"cmd.exe /c echo %1> \"" + record.wstring() + L"\"");
    }
    RecordingPdfOpener(const RecordingPdfOpener&) = delete;
    RecordingPdfOpener& operator=(const RecordingPdfOpener&) = delete;
    ~RecordingPdfOpener() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\RykTestPdf");
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.PDF");
    }

private:
    static void setDefault(const std::wstring& key, const std::wstring& value) {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(opened, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(opened);
    }
};

// The zip puts the help document beside Ryk.exe; the program is started from elsewhere.
TEST(HelpBesideTheProgram, IsFoundWhenTheCurrentFolderHasNone) {
    test::TemporaryDirectory installed;
    test::TemporaryDirectory working;
    const fs::path program = installed / test::programUnderTest().filename().string();
    fs::copy_file(test::programUnderTest(), program);
    test::writeFile(installed / "Ryk.PDF", "%PDF");
    test::writeFile(working / "UmlMit.TXT", "");
    const fs::path record = working / "geoeffnet.txt";
    const RecordingPdfOpener opener(record);
    test::ProcessRequest request{program, {"/h"}, working.path()};
    const test::ProcessResult result = test::runProcess(request);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The shell starts the opener and returns; the opener writes when it runs.
    std::string opened;
    for (int waited = 0; waited < 100 && opened.find('\n') == std::string::npos; ++waited) {
        Sleep(100);
        opened = fs::exists(record) ? test::readFile(record) : std::string();
    }
    EXPECT_NE(opened.find((installed / "Ryk.PDF").string()), std::string::npos) << opened;
    EXPECT_TRUE(fs::exists(working / "UmlOhne.TXT"));
}

}  // namespace
}  // namespace ryk
