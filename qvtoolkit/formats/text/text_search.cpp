#include "qvtoolkit/formats/text/detail/text_search.h"

#include <cstring>

void qv_lowerInto(std::string_view text, std::string& out)
{
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = qv_lowerByte(text[i]);
}

namespace {

// Next position at or after `from` (and at most `last`) holding `c`, or npos.
std::size_t nextByte(std::string_view text, char c, std::size_t from, std::size_t last)
{
    if (from > last) return std::string_view::npos;
    const void* hit = std::memchr(text.data() + from, c, last - from + 1);
    return hit == nullptr ? std::string_view::npos : static_cast<const char*>(hit) - text.data();
}

}  // namespace

std::size_t qv_findLowered(std::string_view text, std::string_view key, std::size_t start)
{
    if (key.empty()) return start <= text.size() ? start : std::string_view::npos;
    if (start >= text.size() || text.size() - start < key.size()) return std::string_view::npos;
    // Candidates are the bytes that lower to the key's first byte: that byte and, for a
    // letter, its capital. Each is found with memchr, and each is looked for again only
    // once its last find was used, so the text is passed over once.
    const char first = key.front();
    const bool letter = first >= 'a' && first <= 'z';
    const char capital = letter ? static_cast<char>(first - ('a' - 'A')) : first;
    const std::size_t last = text.size() - key.size();  // last possible start
    std::size_t lower = nextByte(text, first, start, last);
    std::size_t upper = letter ? nextByte(text, capital, start, last) : std::string_view::npos;
    while (lower != std::string_view::npos || upper != std::string_view::npos) {
        const bool takeLower = upper == std::string_view::npos || (lower != std::string_view::npos && lower < upper);
        const std::size_t at = takeLower ? lower : upper;
        std::size_t k = 1;
        while (k < key.size() && qv_lowerByte(text[at + k]) == key[k]) ++k;
        if (k == key.size()) return at;
        if (takeLower) {
            lower = nextByte(text, first, at + 1, last);
        } else {
            upper = nextByte(text, capital, at + 1, last);
        }
    }
    return std::string_view::npos;
}

bool qv_isWordBoundary(char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '{':
    case '}':
    case '[':
    case ']':
    case ',': return true;
    default: return false;
    }
}

std::size_t qv_findWord(std::string_view text, std::string_view key, std::size_t start, std::size_t last)
{
    if (key.empty() || key.size() >= text.size()) return std::string_view::npos;  // the whole text never counts
    // Occurrences are looked for in the part of the text they can lie in; the boundaries
    // are judged on the whole text.
    const std::string_view reach = last < text.size() - key.size() ? text.substr(0, last + key.size()) : text;
    for (std::size_t at = reach.find(key, start); at != std::string_view::npos; at = reach.find(key, at + 1)) {
        const std::size_t end = at + key.size();
        const bool before = at == 0 || qv_isWordBoundary(text[at - 1]);
        const bool after = end == text.size() || qv_isWordBoundary(text[end]);
        if (before && after) return at;
    }
    return std::string_view::npos;
}
