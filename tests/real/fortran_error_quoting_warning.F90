#error Warning: this form is no longer supported
program quoting
end program quoting
