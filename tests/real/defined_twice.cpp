// Compiles, then fails to link when it is linked twice over.
int twice()
{
    return 2;
}

int main()
{
    return twice();
}
