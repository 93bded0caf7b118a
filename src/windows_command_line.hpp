#pragma once

#include "invariant.hpp"

#include <array>
#include <cstddef>
#include <cwchar>

// How the launcher writes a Windows command line: each word quoted so that
// the program's C runtime, and for a batch file cmd too, read it back as
// it was given. Pure functions, which run and are tested on every
// platform; only Windows starts a command with them.
namespace parendiag::windows {

// CreateProcessW takes a command line of at most 32,767 characters, its
// terminator included; a path is no longer either.
inline constexpr std::size_t max_command_line = 32767;
inline constexpr std::size_t max_path = 32767;
// cmd runs a command line of at most 8,191 characters.
inline constexpr std::size_t max_cmd_line = 8191;

// Text of wide characters in place, of at most `capacity - 1` and the
// terminator: far too much for the stack of a program this small to take
// at once, so each is static.
template <std::size_t capacity>
class wide_text {
public:
    // False from the first character that did not fit.
    bool fits() const { return fits_; }
    std::size_t size() const { return used_; }

    void put(wchar_t c, std::size_t count = 1)
    {
        for (; count != 0; --count) {
            if (used_ + 1 >= text_.size()) {
                fits_ = false;
                return;
            }
            text_[used_++] = c;
        }
    }

    void put(const wchar_t* text, std::size_t length)
    {
        for (std::size_t i = 0; i < length; ++i)
            put(text[i]);
    }

    void put(const wchar_t* text) { put(text, std::wcslen(text)); }

    void clear()
    {
        used_ = 0;
        fits_ = true;
    }

    // The text, ended; CreateProcessW may write to it.
    wchar_t* text()
    {
        // put() leaves the last place for the terminator.
        check_invariant(used_ < text_.size());
        text_[used_] = L'\0';
        return text_.data();
    }

private:
    std::array<wchar_t, capacity> text_{};
    std::size_t used_ = 0;
    bool fits_ = true;
};

using command_line = wide_text<max_command_line>;
using path = wide_text<max_path>;

// Adds `word` so that the C runtime splits it back into the same word: in
// quotes only when it holds a blank or is empty, as the quotes count
// against the line's length, and a quote escaped by a backslash.
void add_program_word(command_line& line, const wchar_t* word);

// Adds `word` for cmd to hand a batch file, which hands it on with %*:
// bare when cmd would change nothing of it, else in quotes, where cmd's
// special characters are literal, with a quote written "" so that cmd's
// quotes hold on across it and the C runtime reads one quote. Gives
// nullptr, or why no writing passes the word on unchanged (nothing is
// added then): cmd expands a percent sign even in quotes, and a line break
// ends its command. A word with a quote, or in quotes with a backslash at
// its end, reaches %~1 otherwise than %* and the program see it.
const char* add_batch_word(command_line& line, const wchar_t* word);

} // namespace parendiag::windows
