// The program, in C++, with a warning that needs no -W option.
#include <cstdio>
#include <string>

extern "C" const char* greeting();
std::string shout(const char* text);

[[deprecated]] int old()
{
    return 0;
}

int main()
{
    std::puts(shout(greeting()).c_str());
    return old();
}
