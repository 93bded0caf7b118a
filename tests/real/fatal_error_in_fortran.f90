! A module that is nowhere: a fatal error, which ends the compile.
program fatal
  use no_such_module
  implicit none
end program fatal
