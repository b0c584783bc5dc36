// Starts a program in this process's console after setting the console's output code page to
// 850, the code page of a German Windows console, and returns the program's exit status.
//
// usage: ryk_console_launcher PROGRAM [ARGUMENT...]  (arguments without blanks or quotes)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argumentCount, char* argumentVector[]) {
    if (argumentCount < 2) {
        std::fputs("usage: ryk_console_launcher PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    if (SetConsoleOutputCP(850) == 0) {
        std::fputs("ryk_console_launcher: no console whose code page could be set\n", stderr);
        return 2;
    }
    std::string commandLine = argumentVector[1];
    for (int position = 2; position < argumentCount; ++position) {
        commandLine += ' ';
        commandLine += argumentVector[position];
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
        std::fprintf(stderr, "ryk_console_launcher: cannot start %s\n", argumentVector[1]);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
