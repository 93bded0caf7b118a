// Starts a Windows command line exactly as given, with this program's
// standard streams, and gives its exit status once it has ended, or
// `unusable` when it could not be started.
#pragma once

#include <windows.h>

inline int run_command_line(const char* application, char* line, int unusable)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(application, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return unusable;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = static_cast<DWORD>(unusable);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
