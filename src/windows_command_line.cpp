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

} // namespace

void add_program_word(command_line& line, const wchar_t* word)
{
    const bool quoted = *word == L'\0' || std::wcspbrk(word, L" \t") != nullptr;
    if (quoted)
        line.put(L'"');
    for (;;) {
        word = add_backslashes(line, word, quoted);
        if (*word == L'\0')
            break;
        if (*word == L'"')
            line.put(L'\\');
        line.put(*word++);
    }
    if (quoted)
        line.put(L'"');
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
    const bool quoted = *word == L'\0' || std::wcspbrk(word, L" \t\v\f,;=&|<>()^!\"") != nullptr;
    if (!quoted) {
        line.put(word);
        return nullptr;
    }
    line.put(L'"');
    for (;;) {
        word = add_backslashes(line, word, true);
        if (*word == L'\0')
            break;
        if (*word == L'"')
            line.put(L'"');
        line.put(*word++);
    }
    line.put(L'"');
    return nullptr;
}

} // namespace parendiag::windows
