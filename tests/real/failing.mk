# A make rule whose compile step fails.
all:
	$(CXX) -c syntax_error.cpp -o /dev/null
