// Compiled by the example's custom command, not by a target's rules.
int generated()
{
    return 42;
}
