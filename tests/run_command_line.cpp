// Runs a Windows command line exactly as given and exits with its status,
// so that tests can hand the program blanks and quotes that no shell and no
// emulator would pass on unchanged.
#include "windows_process.hpp"

int main(int argc, char** argv)
{
    constexpr int status_unusable = 125;
    if (argc != 2)
        return status_unusable;
    return run_command_line(nullptr, argv[1], status_unusable);
}
