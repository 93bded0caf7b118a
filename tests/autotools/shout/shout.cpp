// The C++ library, in a folder of its own.
#include <string>

std::string shout(const char* text)
{
    return std::string(text) + "!";
}
