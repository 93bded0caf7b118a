// The program, in C++, with a warning that needs no -W option.
#include <cstdio>

extern "C" const char* greeting();

[[deprecated]] int old()
{
    return 0;
}

int main()
{
    std::puts(greeting());
    return old();
}
