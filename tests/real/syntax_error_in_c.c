/* A missing semicolon, in C. */
int twice(int x)
{
    return x * 2
}
