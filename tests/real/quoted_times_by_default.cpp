// A warning that needs no -W option, whose quoted source line holds
// numbers after colons.
[[deprecated]] int old()
{
    return 0;
}

int main()
{
    return old(); /* 12:30:00, 16:9 at 24 frames */
}
