/* Exits with 0 if table_size, which must be linked in, returns more than zero, else 1. */
int table_size(void);

int main(void)
{
    return table_size() > 0 ? 0 : 1;
}
