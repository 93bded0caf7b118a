/* Compiles, with a warning under -Wall, in C. */
int count(void)
{
    int unused;
    return 0;
}
