/* The library, in C, with a warning that needs no -W option. */
#warning "a warning from the library"

const char* greeting(void)
{
    return "hello from a libtool library";
}
