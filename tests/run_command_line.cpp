// Runs a Windows command line exactly as given and exits with its status,
// so that tests can hand the program blanks and quotes that no shell and no
// emulator would pass on unchanged.
#include <windows.h>

int main(int argc, char** argv)
{
    constexpr int status_unusable = 125;
    if (argc != 2)
        return status_unusable;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, argv[1], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return status_unusable;

    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = status_unusable;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
