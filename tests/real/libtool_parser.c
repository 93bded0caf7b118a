/* The library that libtool_app.c needs, once it has been built. */
int parse(const char* text)
{
    return text[0] == '1' ? 0 : 1;
}
