// Compiles, with warnings under -Wall -Wextra -Wshadow that each bring
// notes or instantiation context lines.
[[deprecated]] int old() { return 1; }

template <typename T>
bool below(T value, unsigned limit)
{
    return value < limit;
}

int shadowing(int x)
{
    int result = x;
    {
        int result = 2;
        x += result;
    }
    return result + x;
}

int main(int argc, char**)
{
    int a = argc + old();
    if (a = 3)
        ++a;
    if (argc > 1)
        ++a;
        ++a;
    return below(a, 4u) + shadowing(a);
}
