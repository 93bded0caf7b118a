// Draws compiler diagnostics: a deprecated call, an unused local, an undeclared name.
[[deprecated]] int old();

int main()
{
    int unused;
    return old() + missing;
}
