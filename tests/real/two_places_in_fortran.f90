! Errors with two places each, which gfortran quotes together: on the
! next line, with the line between them, and with "......" for the lines
! between.
subroutine two_places(a)
  integer :: a
  call t(a, 1.0)
  call t(1.0, a)
  call t(1.0, a)
  a = 1
  a = 2
  call t(1.0, a)
end subroutine two_places
