// A warning whose quoted source line holds numbers after colons.
int main()
{
    int fps; /* 16:9 at 24 frames, build 12:30:00 */
    return 0;
}
