#include "windows_command_line.hpp"

namespace parendiag::windows {
namespace {

// Adds the backslashes of `word` from its start, and gives the character
// after them: doubled when a quote (of the word, or the closing one) comes
// next, as the C runtime takes two for one there and one for an escape of
// the quote.
const wchar_t* add_backslashes(command_line& line, const wchar_t* word, bool before_quote_doubled)
{
    std::size_t backslashes = 0;
    while (word[backslashes] == L'\\')
        ++backslashes;
    const wchar_t next = word[backslashes];
    const bool doubled = next == L'"' || (next == L'\0' && before_quote_doubled);
    line.put(L'\\', doubled ? 2 * backslashes : backslashes);
    return word + backslashes;
}

// Adds `word`, in quotes when `quoted`, with `quote_escape` before each
// quote in it: a backslash for the C runtime, or a second quote, which cmd
// keeps its quotes across and the C runtime reads as one.
void add_word(command_line& line, const wchar_t* word, bool quoted, wchar_t quote_escape)
{
    if (quoted)
        line.put(L'"');
    for (;;) {
        word = add_backslashes(line, word, quoted);
        if (*word == L'\0')
            break;
        if (*word == L'"')
            line.put(quote_escape);
        line.put(*word++);
    }
    if (quoted)
        line.put(L'"');
}

} // namespace

void add_program_word(command_line& line, const wchar_t* word)
{
    add_word(line, word, *word == L'\0' || std::wcspbrk(word, L" \t") != nullptr, L'\\');
}

const char* add_batch_word(command_line& line, const wchar_t* word)
{
    if (std::wcschr(word, L'%') != nullptr)
        return "a percent sign in an argument of a batch file, which cmd would expand";
    if (std::wcspbrk(word, L"\r\n") != nullptr)
        return "a line break in an argument of a batch file, which would end cmd's command";
    // What parts a batch file's arguments (blanks, commas, semicolons,
    // equals signs), what cmd reads as its own (& | < > ( ) ^, and ! where
    // delayed expansion is on), and a quote, which turns cmd's quotes on
    // or off.
    // Bare, a word holds no quote: its backslashes stay as they are.
    add_word(line, word, *word == L'\0' || std::wcspbrk(word, L" \t\v\f,;=&|<>()^!\"") != nullptr, L'"');
    return nullptr;
}

} // namespace parendiag::windows
