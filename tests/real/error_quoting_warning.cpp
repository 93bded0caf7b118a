// Errors whose own text holds "warning:": they must still fail the build.
#error see warning: below

static_assert(sizeof(char) == 2, "warning: the table is full");
