// Prints the program's markers, a line each: the label of the list in the
// documents, a tab, the marker, a tab, and where and how it is matched:
//   first      at the message's start, after its column, as written
//   first-any  the same, in any letter case
//   numbered   the same, in any letter case, then a blank, digits, a colon
//   anywhere   anywhere in the message, in any letter case
//   last       at the message's end, before its line end
//   whole      the whole message
//   tool       after a program's name, a colon and spaces, in any letter case
//   line       at the line's start
//   count      at the line's start, then blanks and a count
// tests/documents.sh compares the README and the manual page with the
// first two fields; tests/editors.sh reads the message markers' kinds from
// all three.
#include "line_conversion.hpp"

#include <cstdio>
#include <string_view>

namespace {

template <typename Markers>
void print(const char* label, const Markers& markers, const char* how)
{
    for (const std::string_view marker : markers)
        std::printf("%s\t%.*s\t%s\n", label, static_cast<int>(marker.size()), marker.data(), how);
}

} // namespace

int main()
{
    using namespace parendiag;
    print("Errors", error_markers, "first-any");
    print("Warnings", std::array{warning_marker}, "anywhere");
    print("Warnings", warning_word_markers, "first-any");
    print("Warnings", std::array{numbered_warning_marker}, "numbered");
    print("Notes", note_markers, "first");
    print("Notes", note_word_markers, "first-any");
    print("Notes", note_endings, "last");
    print("Notes", note_messages, "whole");
    print("Tool errors", tool_error_markers, "tool");
    print("Tool errors", tool_error_line_markers, "line");
    print("Tool errors", test_summary_markers, "count");
    print("Locations", error_kind_markers, "line");
    print("Locations", warning_kind_markers, "line");
}
