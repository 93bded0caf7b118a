// Prints the program's markers, a line each: the label of the list in the
// documents, a tab, the marker. tests/documents.sh compares the README and
// the manual page with it.
#include "line_conversion.hpp"

#include <cstdio>
#include <string_view>

namespace {

template <typename Markers>
void print(const char* label, const Markers& markers)
{
    for (const std::string_view marker : markers)
        std::printf("%s\t%.*s\n", label, static_cast<int>(marker.size()), marker.data());
}

} // namespace

int main()
{
    print("Errors", parendiag::error_markers);
    print("Warnings", std::array{parendiag::warning_marker});
    print("Notes", parendiag::note_markers);
    print("Tool errors", parendiag::tool_error_markers);
    print("Tool errors", parendiag::tool_error_line_markers);
    print("Tool errors", parendiag::test_summary_markers);
    print("Locations", parendiag::error_kind_markers);
    print("Locations", parendiag::warning_kind_markers);
}
