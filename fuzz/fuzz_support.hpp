// What the fuzz targets share: the check that stops a run where the
// program and the model disagree.
#pragma once

#include <cstdlib>

namespace parendiag::fuzz {

inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace parendiag::fuzz
