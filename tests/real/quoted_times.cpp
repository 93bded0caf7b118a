// A warning whose quoted source line holds numbers after colons.
int main()
{
    int fps; /* 12:30:00, 16:9 at 24 frames */
    return 0;
}
