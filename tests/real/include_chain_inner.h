/*
 * Stops any file that includes it from compiling, called or not, since broken returns an
 * undeclared name.
 */
#pragma once
inline int broken()
{
    return not_declared_anywhere;
}
