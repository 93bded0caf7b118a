// A warning that needs no -W option, whose quoted source line holds
// numbers after colons.
[[deprecated]] int old()
{
    return 0;
}

int main()
{
    return old(); /* 16:9 at 24 frames, build 12:30:00 */
}
