! Compiles, with two warnings under -Wall: gfortran prints each location on
! a line of its own, with nothing after it, and the kind below the quote.
program warnings
  implicit none
  integer :: i, unused
  real :: x
  x = 1.5
  i = x
  print *, i
end program warnings
