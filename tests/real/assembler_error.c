/* The GNU assembler's own error, with its capital E. */
asm(".error \"check\"");

int f(void)
{
    return 0;
}
