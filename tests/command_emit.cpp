// A command for the launcher's tests: writes given bytes to standard output
// and to standard error, in binary mode, and exits with a given status.
// Usage: command_emit STATUS STDOUT STDERR [TIMES]
// The texts take \n, \r, \\ and \xHH; STDERR is written TIMES times.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string unescaped(const char* text)
{
    std::string bytes;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '\\' || p[1] == '\0') {
            bytes += *p;
            continue;
        }
        switch (*++p) {
        case 'n':
            bytes += '\n';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'x': {
            const char hex[3] = {p[1], p[1] != '\0' ? p[2] : '\0', '\0'};
            bytes += static_cast<char>(std::strtol(hex, nullptr, 16));
            p += std::strlen(hex);
            break;
        }
        default:
            bytes += *p;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 125;
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    const auto out = unescaped(argv[2]);
    const auto err = unescaped(argv[3]);
    const long times = argc > 4 ? std::strtol(argv[4], nullptr, 10) : 1;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    for (long i = 0; i < times; ++i) {
        if (std::fwrite(err.data(), 1, err.size(), stderr) != err.size())
            break; // no reader: the launcher has stopped reading
    }
    return std::atoi(argv[1]);
}
