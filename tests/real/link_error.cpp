// Compiles, then fails to link.
int missing();

int main()
{
    return missing();
}
