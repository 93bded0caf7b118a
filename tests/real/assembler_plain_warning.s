.warning "made an error by --fatal-warnings"
