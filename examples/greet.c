/*
 * Returns a string literal, which lasts for the whole run; callers must not free it.
 */
#include "greet.h"

const char* greeting(void)
{
    return "hello from C and C++";
}
