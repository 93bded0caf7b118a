// The example program: C++ that calls the C part, in greet.c.
#include "greet.h"

#include <cstdio>

int main()
{
    std::puts(greeting());
}
