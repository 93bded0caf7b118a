// A missing semicolon and an undeclared name.
int twice(int x)
{
    return x * 2
}

int main()
{
    return twice(undeclared);
}
