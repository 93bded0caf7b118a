! A warning, then an error, under -Wall: a tab where the standard has none,
! and a name that is not declared.
program broken
  implicit none
  integer :: i
	i = 1
  i = undeclared + i
  print *, i
end program broken
