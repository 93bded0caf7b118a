// Template context of every kind GCC prints: an instantiation that recurses
// ("recursively required from"), one deeper than the backtrace limit
// ("[ skipping"), and one reached through a substitution ("required by").
template <int N>
struct depth {
    static constexpr int value = depth<N - 1>::value;
};
template <>
struct depth<0> {
};

template <int N>
struct odd;
template <int N>
struct even {
    static constexpr int value = odd<N - 1>::value;
};
template <int N>
struct odd {
    static constexpr int value = even<N - 1>::value;
};
template <>
struct even<0> {
};

template <class T>
struct member {
    using type = typename T::type;
};
template <class T, class = typename member<T>::type>
int pick(T)
{
    return 0;
}

int main()
{
    return depth<3>::value + even<20>::value + pick(1);
}
