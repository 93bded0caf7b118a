// Compiles, with warnings under -Wall -Wextra.
int count(unsigned limit)
{
    int unused = 0;
    int n = -1;
    for (int i = 0; i < 10; ++i)
        if (i < limit)
            ++n;
    return n;
}

int main(int argc, char**)
{
    return count(static_cast<unsigned>(argc)) > 100;
}
