// Prints the kernel that the filter's block conversion runs on this
// processor, which bench/run's figures are of.
#include "block_conversion.hpp"

#include <cstdio>

int main()
{
    const auto name = parendiag::name_of(parendiag::chosen_kernel());
    return std::printf("%.*s\n", static_cast<int>(name.size()), name.data()) > 0 ? 0 : 1;
}
