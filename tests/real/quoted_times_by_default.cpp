// A warning that needs no -W option, whose quoted source line holds a
// file name and numbers after colons.
[[deprecated]] int old()
{
    return 0;
}

int main()
{
    return old(); /* see log.c:16:9, at 12:30:00 */
}
