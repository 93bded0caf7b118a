// The Windows command lines that the launcher writes, word by word, and read
// back as their readers read them: the C runtime of the program, which
// splits its command line into argv, and cmd, which runs a batch file and
// hands its arguments on. Pure functions: the tables run on every platform.
#include "windows_command_line.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using parendiag::windows::add_batch_word;
using parendiag::windows::add_program_word;
using parendiag::windows::command_line;

// The line of `words`, each as `add` writes it, one blank between two;
// empty when one is refused, with the reason in `refusal`.
template <typename Add>
std::wstring line_of(const std::vector<std::wstring>& words, Add add, const char** refusal = nullptr)
{
    static auto line = std::make_unique<command_line>();
    line->clear();
    for (const auto& word : words) {
        if (&word != words.data())
            line->put(L' ');
        const char* refused = add(*line, word.c_str());
        if (refused != nullptr) {
            if (refusal != nullptr)
                *refusal = refused;
            return {};
        }
    }
    return line->text();
}

std::wstring program_line(const std::vector<std::wstring>& words)
{
    return line_of(words, [](command_line& line, const wchar_t* word) -> const char* {
        add_program_word(line, word);
        return nullptr;
    });
}

std::wstring batch_line(const std::vector<std::wstring>& words, const char** refusal = nullptr)
{
    return line_of(words, add_batch_word, refusal);
}

bool is_blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// argv as the C runtime makes it of the arguments' part of a command line
// (the Universal CRT's rules, and msvcrt's under Wine): 2n backslashes and
// a quote are n backslashes and a quote that turns quoting on or off, 2n+1
// and a quote n and a literal quote, "" within quotes a literal quote; any
// other backslash is itself; a blank outside quotes ends a word.
std::vector<std::wstring> split_as_the_runtime(std::wstring_view line)
{
    std::vector<std::wstring> words;
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        if (i == line.size())
            return words;
        std::wstring word;
        bool quoted = false;
        while (i < line.size() && (quoted || !is_blank(line[i]))) {
            std::size_t backslashes = 0;
            for (; i < line.size() && line[i] == L'\\'; ++i)
                ++backslashes;
            if (i == line.size() || line[i] != L'"') {
                word.append(backslashes, L'\\');
                if (i < line.size() && (quoted || !is_blank(line[i])))
                    word += line[i++];
                continue;
            }
            word.append(backslashes / 2, L'\\');
            if (backslashes % 2 == 1 || (quoted && i + 1 < line.size() && line[i + 1] == L'"')) {
                word += L'"';
                i += backslashes % 2 == 1 ? 1 : 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        }
        words.push_back(word);
    }
}

// What cmd makes of a batch file's command line: whether a character that
// it reads as its own (a command's end, a redirection, an escape, a
// variable) stands outside its quotes, which each quote turns on or off;
// and how many arguments (%1, %2...) the batch file gets, parted by blanks,
// commas, semicolons and equals signs outside quotes.
struct cmd_reading {
    bool special_outside_quotes = false;
    std::size_t arguments = 0;
};

cmd_reading read_as_cmd(std::wstring_view line)
{
    cmd_reading reading;
    bool quoted = false;
    bool in_argument = false;
    for (const wchar_t c : line) {
        const bool parts = !quoted && std::wstring_view{L" \t\v\f,;="}.find(c) != std::wstring_view::npos;
        if (c == L'%' || (!quoted && std::wstring_view{L"&|<>()^!"}.find(c) != std::wstring_view::npos))
            reading.special_outside_quotes = true;
        if (c == L'"')
            quoted = !quoted;
        if (!parts && !in_argument)
            ++reading.arguments;
        in_argument = !parts;
    }
    return reading;
}

struct written_word {
    std::wstring word;
    std::wstring written;
};

// What each word comes out as, alone on the line.
TEST(windows_command_line, program_words)
{
    const std::vector<written_word> table{
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"tab\there", L"\"tab\there\""},
        {L"back\\slash", L"back\\slash"},
        {L"trailing\\", L"trailing\\"},
        {L"a b\\", L"\"a b\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"\"", L"\\\""},
        {L"a\\\"b", L"a\\\\\\\"b"},
        {L"-DNAME=\"x\"", L"-DNAME=\\\"x\\\""},
        {L"&|<>()^%!", L"&|<>()^%!"},
    };
    for (const auto& row : table)
        EXPECT_EQ(program_line({row.word}), row.written)
            << "word <" << std::string(row.word.begin(), row.word.end()) << ">";
}

TEST(windows_command_line, batch_words)
{
    const std::vector<written_word> table{
        {L"plain", L"plain"},
        {L"-IC:\\inc\\", L"-IC:\\inc\\"},
        {L"back\\slash", L"back\\slash"},
        {L"*.c", L"*.c"},
        {L"", L"\"\""},
        {L"a b", L"\"a b\""},
        {L"a b\\", L"\"a b\\\\\""},
        {L"-DNAME=\"x\"", L"\"-DNAME=\"\"x\"\"\""},
        {L"\"", L"\"\"\"\""},
        {L"a\\\"b", L"\"a\\\\\"\"b\""},
        {L"&echo x", L"\"&echo x\""},
        {L"a|b", L"\"a|b\""},
        {L"^", L"\"^\""},
        {L"!x!", L"\"!x!\""},
        {L"(", L"\"(\""},
        {L"x,y", L"\"x,y\""},
        {L"x;y", L"\"x;y\""},
        {L"a=b", L"\"a=b\""},
        {L"<in", L"\"<in\""},
    };
    for (const auto& row : table)
        EXPECT_EQ(batch_line({row.word}), row.written)
            << "word <" << std::string(row.word.begin(), row.word.end()) << ">";
}

TEST(windows_command_line, batch_words_refused)
{
    const std::vector<std::pair<std::wstring, std::string>> table{
        {L"%PATH%", "a percent sign"},   {L"100%", "a percent sign"}, {L"\"%x%\"", "a percent sign"},
        {L"two\nlines", "a line break"}, {L"a\rb", "a line break"},
    };
    for (const auto& [word, reason] : table) {
        const char* refusal = nullptr;
        EXPECT_EQ(batch_line({L"before", word, L"after"}, &refusal), L"");
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(std::string(refusal).rfind(reason, 0), 0U) << refusal;
    }
}

// Words that each reader treats specially, and seeded random ones of their
// characters.
std::vector<std::vector<std::wstring>> word_lists()
{
    std::vector<std::vector<std::wstring>> lists{
        {L"a b", L"say \"hi\"", L"back\\slash", L"trailing\\", L"two trailing\\\\", L"", L"\\\"", L" ",
         L"tab\there", L"\"", L"a\\\\\"b", L"plain", L""},
        {L"-IC:\\inc\\", L"-c", L"a.c", L"\"a b\\\"", L"-DNAME=\"x\"", L"\"&echo INJECTED", L"x\"",
         L"\"(^)\""},
    };
    const std::wstring alphabet = L"ab \t\\\\\"^&|<>()!,;=*?";
    std::mt19937 random{20261220};
    for (int list = 0; list < 2000; ++list) {
        std::vector<std::wstring> words(1 + random() % 6);
        for (auto& word : words) {
            for (auto length = random() % 7; length != 0; --length)
                word += alphabet[random() % alphabet.size()];
        }
        lists.push_back(words);
    }
    return lists;
}

TEST(windows_command_line, program_reads_every_word_back)
{
    for (const auto& words : word_lists())
        ASSERT_EQ(split_as_the_runtime(program_line(words)), words);
}

// cmd sees no character of its own outside its quotes, gives the batch file
// one argument a word, and hands the program every word unchanged by %*,
// which passes the text on as it stands.
TEST(windows_command_line, batch_file_and_its_program_read_every_word_back)
{
    for (const auto& words : word_lists()) {
        const auto line = batch_line(words);
        const auto cmd = read_as_cmd(line);
        ASSERT_FALSE(cmd.special_outside_quotes) << std::string(line.begin(), line.end());
        ASSERT_EQ(cmd.arguments, words.size()) << std::string(line.begin(), line.end());
        ASSERT_EQ(split_as_the_runtime(line), words);
    }
}

} // namespace
