// Starts the launcher on command_arguments with one word that the launcher
// must pass on in a command line of exactly LENGTH characters, though its
// own line is shorter: its own leaves the word's quote open at the end and
// the backslashes before it literal, where the launcher closes the quote
// and doubles them. Exits with the launcher's status.
// Usage: long_command_line LAUNCHER LENGTH
#include "windows_process.hpp"

#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    constexpr int status_unusable = 125;
    if (argc != 3)
        return status_unusable;
    const std::string command = "command_arguments";
    const std::string backslashes(4, '\\');
    // The launcher's line: "L COMMAND "x x...x\\\\"; the command's:
    // "COMMAND "x x...x\\\\\\\\"", the word's quotes and backslashes more.
    const long length = std::strtol(argv[2], nullptr, 10);
    const long word_length = length - static_cast<long>(command.size() + 1 + 2 + backslashes.size());
    const long xs = word_length - 2 - static_cast<long>(backslashes.size());
    if (xs < 1)
        return status_unusable;
    std::string line =
        "L " + command + " \"x " + std::string(static_cast<std::size_t>(xs), 'x') + backslashes;
    return run_command_line(argv[1], line.data(), status_unusable);
}
