/* Linked with libtool against libparser.la (libtool_parser.c). */
int parse(const char* text);

int main(void)
{
    return parse("1 + 2");
}
