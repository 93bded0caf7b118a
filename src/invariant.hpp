#pragma once

#include <cstdlib>

namespace parendiag {

// A condition that the code after it relies on. The sanitize build checks
// it and stops at once where it fails; elsewhere it costs nothing.
constexpr void check_invariant([[maybe_unused]] bool holds) noexcept
{
#ifdef PARENDIAG_CHECK_INVARIANTS
    if (!holds)
        std::abort();
#endif
}

} // namespace parendiag
