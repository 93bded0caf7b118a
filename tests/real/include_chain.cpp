// The error is two includes deep.
#include "include_chain_outer.h"

int main()
{
    return broken();
}
