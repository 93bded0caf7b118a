// Two loops for the optimisation reports: one the vectorizer takes, and
// one whose dependence on the previous element stops it.
void scale(float* out, const float* in, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] * 2.0f;
}

void running_sum(float* values, int n)
{
    for (int i = 1; i < n; ++i)
        values[i] += values[i - 1];
}
