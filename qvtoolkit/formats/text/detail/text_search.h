#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_SEARCH_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_TEXT_SEARCH_H

#include <cstddef>
#include <string>
#include <string_view>

// Searches of the mesh readers: case-blind keyword tests and whole-word searches.

// Lowering turns each byte from 'A' to 'Z' into its lower-case letter and leaves every other
// byte as it is.
inline char qv_lowerByte(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The lowered text, written into `out` (whose storage is reused from call to call).
void qv_lowerInto(std::string_view text, std::string& out);

// Position of `key` in the lowered text, from `start` on; npos when it does not occur. The
// key is given in lower case. The same as searching a lowered copy, without the copy.
std::size_t qv_findLowered(std::string_view text, std::string_view key, std::size_t start = 0);

inline bool qv_containsLowered(std::string_view text, std::string_view key)
{
    return qv_findLowered(text, key) != std::string_view::npos;
}

// Whether the lowered text holds the key (given in lower case) at the position.
inline bool qv_loweredAt(std::string_view text, std::size_t at, std::string_view key)
{
    if (at > text.size() || text.size() - at < key.size()) return false;
    for (std::size_t k = 0; k < key.size(); ++k) {
        if (qv_lowerByte(text[at + k]) != key[k]) return false;
    }
    return true;
}

// The characters that bound a word: space, tab, line feed, carriage return, braces, square
// brackets and comma.
bool qv_isWordBoundary(char c);

// Position of the first occurrence of `key` at or after `start` (and starting at or before
// `last`) that stands as a word: the character before it (if any) and the character after it
// (if any) bound words, and it is not the whole text. npos when there is none. Only the text
// up to the end of an occurrence at `last` is looked at.
std::size_t qv_findWord(std::string_view text, std::string_view key, std::size_t start = 0,
                        std::size_t last = std::string_view::npos);

inline bool qv_containsWord(std::string_view text, std::string_view key)
{
    return qv_findWord(text, key) != std::string_view::npos;
}

#endif
