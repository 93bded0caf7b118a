program clean
end program clean
