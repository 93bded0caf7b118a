// What the fuzz targets share: the check that stops a run where the
// program and the model disagree, and says which way.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace parendiag::fuzz {

inline void require(bool holds, const char* what = nullptr)
{
    if (holds)
        return;
    if (what != nullptr)
        std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

// For a disagreement with tests/model/model.hpp: a rule or a marker that
// changed in one and not in the other.
inline constexpr const char* output_differs = "the output is not the model's (tests/model/model.hpp)";
inline constexpr const char* verdict_differs = "the verdict is not the model's (tests/model/model.hpp)";

} // namespace parendiag::fuzz
