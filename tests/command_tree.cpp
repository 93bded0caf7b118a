// Windows commands for the launcher's tests of its command's life:
//   command_tree killed LAUNCHER  runs LAUNCHER on "command_tree sleep 30",
//                                 ends the launcher by TerminateProcess, as
//                                 a build tool stops a build, and prints
//                                 "command gone", or "command left running"
//                                 (and ends it) with status 1
//   command_tree sleep SECONDS    prints its process id, then sleeps
//   command_tree idle SECONDS     sleeps
//   command_tree leave SECONDS    starts "command_tree idle SECONDS", which
//                                 inherits its standard streams, prints that
//                                 one's process id and exits at once
//   command_tree alive PID        status 0 while the process runs, else 1
#include <windows.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int status_unusable = 125;
constexpr DWORD gone_within_ms = 5000;

std::string own_path()
{
    std::array<char, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return {path.data(), length};
}

// Starts `line` with its standard output into `output`, when given.
bool start(std::string line, HANDLE output, PROCESS_INFORMATION& process)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output != nullptr ? output : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    return true;
}

int print_pid(DWORD pid)
{
    return std::printf("%lu\n", pid) > 0 && std::fflush(stdout) == 0 ? 0 : status_unusable;
}

int killed(const char* launcher)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherited, 0) ||
        !SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0))
        return status_unusable;
    PROCESS_INFORMATION process{};
    const bool started =
        start("\"" + std::string(launcher) + "\" \"" + own_path() + "\" sleep 30", write_end, process);
    CloseHandle(write_end);
    if (!started)
        return status_unusable;
    std::array<char, 32> pid_line{};
    DWORD got = 0;
    if (!ReadFile(read_end, pid_line.data(), static_cast<DWORD>(pid_line.size() - 1), &got, nullptr) ||
        got == 0)
        return status_unusable;
    const auto command_pid = static_cast<DWORD>(std::strtoul(pid_line.data(), nullptr, 10));
    HANDLE command = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, command_pid);
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    if (command == nullptr || WaitForSingleObject(command, gone_within_ms) == WAIT_OBJECT_0) {
        std::puts("command gone");
        return 0;
    }
    std::puts("command left running");
    TerminateProcess(command, 1);
    return 1;
}

int leave(const char* seconds)
{
    PROCESS_INFORMATION process{};
    if (!start("\"" + own_path() + "\" idle " + seconds, nullptr, process))
        return status_unusable;
    return print_pid(process.dwProcessId);
}

int alive(const char* pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::strtoul(pid, nullptr, 10)));
    return process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return status_unusable;
    const std::string mode = argv[1];
    if (mode == "killed")
        return killed(argv[2]);
    if (mode == "leave")
        return leave(argv[2]);
    if (mode == "alive")
        return alive(argv[2]);
    if (mode == "sleep" && print_pid(GetCurrentProcessId()) != 0)
        return status_unusable;
    if (mode != "sleep" && mode != "idle")
        return status_unusable;
    Sleep(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)) * 1000);
    return 0;
}
