// A test runner's report: progress, a check that shows both its values, a
// summary and the time taken. Each line has a colon and a number followed
// by more words, as such reports do.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

#define AS_TEXT(x) #x
#define TEXT(x) AS_TEXT(x)

int main()
{
    const int read_mib = 8;
    const double size_mib = 17.5625;
    std::printf("Read : %d MiB ==> %.2f%%\n", read_mib, read_mib / size_mib * 100);

    const char* server = TEXT(SERVER);
    const long port = std::strtol(std::strchr(server, ':') + 1, nullptr, 10);
    const long expected_port = 8080;
    const bool same = port == expected_port;
    std::printf("Both values are the same: %ld and %ld\n", port, expected_port);

    const int tests = 14;
    const int failures = same ? 0 : 1;
    std::printf("%d Tests %d Failures 0 Ignored \n", tests, failures);
    std::printf("%s\n", failures ? "FAIL" : "OK");
    std::printf("Total: %d tests\n", tests);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("user: %ld sec %ld microsec\n", static_cast<long>(usage.ru_utime.tv_sec),
                static_cast<long>(usage.ru_utime.tv_usec));
    return failures;
}
