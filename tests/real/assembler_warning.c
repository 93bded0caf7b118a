/* The GNU assembler's own warning, with its capital W. */
asm(".warning \"check\"");

int f(void)
{
    return 0;
}
