// Made from the program's lists: every marker, in every shape of line,
// through convert_line and through the block conversion cut at every
// offset, is judged as its list says, so that a marker added to a list is
// followed by construction. The lists are then held to the model's, marker
// by marker, and a marker that is in one and not in the other is named
// with the places that must list it too.
#include "block_reads.hpp"
#include "line_conversion.hpp"
#include "model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

using parendiag::verdict;

// A line made of `before`, the marker, then `after`; the rewritten line
// begins with `rewritten` instead of `before`, or is the line itself.
struct shape {
    const char* name;
    std::string_view before;
    std::string_view rewritten;
    std::string_view after;
};

// Where a message marker stands: after the line number, with a column or
// without, in a file on a drive, and on the last line of the input.
constexpr std::array message_shapes = {
    shape{"no_column", "a.c:3: ", "a.c(3):  ", " x\n"},
    shape{"column", "a.c:3:5: ", "a.c(3): 5: ", " x\n"},
    shape{"drive", "C:\\src\\a.c:3:5: ", "C:\\src\\a.c(3): 5: ", " x\n"},
    shape{"last_line", "a.c:3: ", "a.c(3):  ", " x"},
};

// Where a tool error's marker stands: after a program's name and one or
// more spaces.
constexpr std::array tool_shapes = {
    shape{"name", "collect2: ", "", " ld returned 1 exit status\n"},
    shape{"spaces", "libtool:   ", "", " cannot find the library 'x'\n"},
    shape{"path_on_drive", "C:\\mingw\\bin\\ld.exe: ", "", " x\n"},
    shape{"last_line", "make: ", "", " x"},
};

// Where a build tool's error line marker stands: first in the line.
constexpr std::array tool_line_shapes = {
    shape{"line", "", "", "at CMakeLists.txt:3 (message):\n"},
    shape{"last_line", "", "", "in a.c: x"},
};

// Where the include marker stands: in an include trace and its continuation.
constexpr std::array include_shapes = {
    shape{"trace", "In file included", "", "a.h:3:\n"},
    shape{"continuation", "                ", "", "c.c:9:\n"},
};

struct expectation {
    verdict kind;
    bool rewritten;
};

void expect_judged(const std::string& line, const shape& where, expectation want)
{
    SCOPED_TRACE(std::string(where.name) + ": \"" + line + "\"");
    const auto converted = parendiag::testing::judge(line);
    EXPECT_EQ(converted.kind, want.kind);
    const auto expected_text =
        want.rewritten ? std::string(where.rewritten) + line.substr(where.before.size()) : line;
    EXPECT_EQ(converted.text, expected_text);

    const parendiag::testing::converted_stream expected{expected_text, want.kind == verdict::error};
    for (std::size_t cut = 1; cut <= line.size(); ++cut)
        EXPECT_EQ(parendiag::testing::convert_in_reads(line, {cut, line.size()}), expected)
            << "cut at " << cut;
}

template <std::size_t count, std::size_t shapes>
void expect_each(const std::array<std::string_view, count>& markers, const std::array<shape, shapes>& where,
                 std::string_view between, expectation want)
{
    for (const auto marker : markers) {
        for (const auto& at : where)
            expect_judged(std::string(at.before) + std::string(between) + std::string(marker) +
                              std::string(at.after),
                          at, want);
    }
}

// A marker of a list matched in any letter case, as written (in lower
// case), with capitals, and in capitals alone.
std::vector<std::string> letter_cases(std::string_view marker)
{
    std::string capital(marker);
    std::string capitals(marker);
    bool word_start = true;
    for (std::size_t i = 0; i < marker.size(); ++i) {
        const bool letter = marker[i] >= 'a' && marker[i] <= 'z';
        if (letter && word_start)
            capital[i] = static_cast<char>(marker[i] - 'a' + 'A');
        if (letter)
            capitals[i] = static_cast<char>(marker[i] - 'a' + 'A');
        word_start = !letter;
    }
    return {std::string(marker), capital, capitals};
}

// Each marker of `markers`, in each letter case, in each shape.
template <std::size_t count, std::size_t shapes>
void expect_each_in_any_case(const std::array<std::string_view, count>& markers,
                             const std::array<shape, shapes>& where, std::string_view between,
                             std::string_view after, expectation want)
{
    for (const auto marker : markers) {
        for (const auto& written : letter_cases(marker)) {
            const auto text = written + std::string(after);
            expect_each(std::array{std::string_view{text}}, where, between, want);
        }
    }
}

TEST(markers, error_markers_in_any_letter_case_make_an_error_whatever_follows)
{
    expect_each_in_any_case(parendiag::error_markers, message_shapes, "", "", {verdict::error, true});
    for (const auto quoted : {parendiag::warning_marker, std::string_view{"Warning:"}}) {
        expect_each_in_any_case(parendiag::error_markers, message_shapes, "", " see " + std::string(quoted),
                                {verdict::error, true});
    }
}

TEST(markers, warning_words_first_in_any_letter_case_make_a_warning)
{
    expect_each_in_any_case(parendiag::warning_word_markers, message_shapes, "", "",
                            {verdict::warning, true});
    const std::array numbered{parendiag::numbered_warning_marker};
    expect_each_in_any_case(numbered, message_shapes, "", " 85:", {verdict::warning, true});
    expect_each_in_any_case(numbered, message_shapes, "", "\t451: y", {verdict::warning, true});
    for (const std::string_view no_number : {"", " :", " 7x", " 85 x", "85:", "s 85:"})
        expect_each_in_any_case(numbered, message_shapes, "", no_number, {verdict::error, true});
    expect_each(parendiag::warning_word_markers, message_shapes, "see ", {verdict::error, true});
}

TEST(markers, note_markers_make_a_note)
{
    expect_each(parendiag::note_markers, message_shapes, "", {verdict::note, true});
    expect_each_in_any_case(parendiag::note_word_markers, message_shapes, "", "", {verdict::note, true});
    expect_each_in_any_case(parendiag::note_word_markers, message_shapes, "", " see warning: y",
                            {verdict::note, true});
}

// Where a note's ending or its whole message stands: at the line's end,
// with a line feed, CR LF, or none.
constexpr std::array ending_shapes = {
    shape{"no_column", "a.c:3: ", "a.c(3):  ", "\n"},
    shape{"column", "a.c:3:5: ", "a.c(3): 5: ", "\n"},
    shape{"crlf", "a.c:3: ", "a.c(3):  ", "\r\n"},
    shape{"last_line", "a.c:3: ", "a.c(3):  ", ""},
};

TEST(markers, note_endings_and_messages_make_a_note_at_the_line_end_alone)
{
    expect_each(parendiag::note_endings, ending_shapes, "AC_X", {verdict::note, true});
    expect_each(parendiag::note_messages, ending_shapes, "", {verdict::note, true});
    expect_each(parendiag::note_endings, message_shapes, "AC_X", {verdict::error, true});
    expect_each(parendiag::note_messages, message_shapes, "", {verdict::error, true});
    expect_each(parendiag::note_messages, ending_shapes, "see ", {verdict::error, true});
}

TEST(markers, warning_marker_anywhere_makes_a_warning)
{
    const std::array markers{parendiag::warning_marker};
    expect_each(markers, message_shapes, "", {verdict::warning, true});
    expect_each(markers, message_shapes, "unused x ", {verdict::warning, true});
    for (const auto note : parendiag::note_markers)
        expect_each(markers, message_shapes, std::string(note) + "x ", {verdict::warning, true});
}

TEST(markers, warning_marker_in_any_letter_case_makes_a_warning)
{
    for (const std::string_view marker : {"WARNING:", "Warning:", "wArNiNg:"}) {
        expect_each(std::array{marker}, message_shapes, "", {verdict::warning, true});
        expect_each(std::array{marker}, message_shapes, "unused x ", {verdict::warning, true});
    }
}

// Meson's summary: the marker, blanks, a count and the line's end.
constexpr std::array summary_shapes = {
    shape{"one", "", "", "               1   \n"},
    shape{"tab_last_line", "", "", "\t12"},
};

TEST(markers, test_summary_markers_count_failed_tests)
{
    expect_each(parendiag::test_summary_markers, summary_shapes, "", {verdict::error, false});
    const std::array none_failed = {shape{"zero", "", "", "   0\n"},
                                    shape{"text_after", "", "", " 1 of 3\n"}};
    expect_each(parendiag::test_summary_markers, none_failed, "", {verdict::none, false});
}

// A kind line, after a location that waits for it.
TEST(markers, kind_markers_tell_a_waiting_location_its_kind)
{
    const std::string location = "w.f90:7:6:\n\n    7 |   i = x\n      |      1\n";
    const std::string rewritten = "w.f90(7): 6:\n\n    7 |   i = x\n      |      1\n";
    const auto expect_kind = [&](std::string_view marker, verdict kind, bool fails) {
        const auto line = std::string(marker) + " x at (1)\n";
        SCOPED_TRACE(line);
        EXPECT_EQ(parendiag::testing::judge(line).kind, kind);
        const parendiag::testing::converted_stream expected{rewritten + line, fails};
        EXPECT_EQ(parendiag::testing::convert_in_reads(location + line, {location.size() + 1}), expected);
        EXPECT_EQ(parendiag::testing::convert_in_reads(location + line, {3}), expected);
        EXPECT_EQ(parendiag::testing::convert_in_reads(line, {line.size()}),
                  (parendiag::testing::converted_stream{line, false}))
            << "no location waits";
    };
    for (const auto marker : parendiag::error_kind_markers)
        expect_kind(marker, verdict::error_kind, true);
    for (const auto marker : parendiag::warning_kind_markers)
        expect_kind(marker, verdict::warning_kind, false);
}

TEST(markers, tool_error_markers_make_an_error_of_a_line_left_as_it_is)
{
    expect_each_in_any_case(parendiag::tool_error_markers, tool_shapes, "", "", {verdict::error, false});
    expect_each(parendiag::tool_error_line_markers, tool_line_shapes, "", {verdict::error, false});
}

TEST(markers, include_marker_leaves_a_line_as_it_is)
{
    const std::array markers{parendiag::include_marker};
    expect_each(markers, include_shapes, "", {verdict::none, false});
}

template <std::size_t count>
void expect_same_markers(const char* list, const std::array<std::string_view, count>& program,
                         const std::vector<std::string>& model)
{
    for (const auto marker : program) {
        EXPECT_NE(std::find(model.begin(), model.end(), marker), model.end())
            << list << ": \"" << marker
            << "\" is in src/line_conversion.hpp but not in the model's list in tests/model/model.hpp;"
               " name it there, in the README and in the manual page too";
    }
    for (const auto& marker : model) {
        EXPECT_NE(std::find(program.begin(), program.end(), marker), program.end())
            << list << ": \"" << marker
            << "\" is in the model's list in tests/model/model.hpp but not in src/line_conversion.hpp";
    }
}

TEST(markers, lists_agree_with_the_model)
{
    expect_same_markers("error_markers", parendiag::error_markers, parendiag::model::error_markers);
    expect_same_markers("warning_word_markers", parendiag::warning_word_markers,
                        parendiag::model::warning_word_markers);
    expect_same_markers("numbered_warning_marker", std::array{parendiag::numbered_warning_marker},
                        std::vector{parendiag::model::numbered_warning_marker});
    expect_same_markers("note_word_markers", parendiag::note_word_markers,
                        parendiag::model::note_word_markers);
    expect_same_markers("note_markers", parendiag::note_markers, parendiag::model::note_markers);
    expect_same_markers("note_endings", parendiag::note_endings, parendiag::model::note_endings);
    expect_same_markers("note_messages", parendiag::note_messages, parendiag::model::note_messages);
    expect_same_markers("tool_error_markers", parendiag::tool_error_markers,
                        parendiag::model::tool_error_markers);
    expect_same_markers("tool_error_line_markers", parendiag::tool_error_line_markers,
                        parendiag::model::tool_error_line_markers);
    expect_same_markers("test_summary_markers", parendiag::test_summary_markers,
                        parendiag::model::test_summary_markers);
    expect_same_markers("error_kind_markers", parendiag::error_kind_markers,
                        parendiag::model::error_kind_markers);
    expect_same_markers("warning_kind_markers", parendiag::warning_kind_markers,
                        parendiag::model::warning_kind_markers);
    expect_same_markers("warning_marker", std::array{parendiag::warning_marker},
                        std::vector{parendiag::model::warning_marker});
    expect_same_markers("include_marker", std::array{parendiag::include_marker},
                        std::vector{parendiag::model::include_marker});
}

} // namespace
