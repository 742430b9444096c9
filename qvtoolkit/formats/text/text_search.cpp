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

namespace {

// How common a lower-case letter is in text (the key's rarest letter is searched for, so
// that few candidates need checking); other characters count as common.
int commonness(char c)
{
    static constexpr std::string_view RAREST_FIRST = "zqxjkvbpygfwmucldrhsnioate";
    const std::size_t rank = RAREST_FIRST.find(c);
    return rank == std::string_view::npos ? static_cast<int>(RAREST_FIRST.size()) : static_cast<int>(rank);
}

}  // namespace

std::size_t qv_findLowered(std::string_view text, std::string_view key, std::size_t start)
{
    if (key.empty()) return start <= text.size() ? start : std::string_view::npos;
    if (start >= text.size() || text.size() - start < key.size()) return std::string_view::npos;
    // Candidates are found by the key's rarest character: the bytes that lower to it (that
    // byte and, for a letter, its capital), each found with memchr and looked for again only
    // once its last find was used, so the text is passed over once.
    std::size_t anchor = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (commonness(key[i]) < commonness(key[anchor])) anchor = i;
    }
    const char small = key[anchor];
    const bool letter = small >= 'a' && small <= 'z';
    const char capital = letter ? static_cast<char>(small - ('a' - 'A')) : small;
    const std::size_t first = start + anchor;                       // first possible anchor
    const std::size_t last = text.size() - key.size() + anchor;     // last possible anchor
    std::size_t lower = nextByte(text, small, first, last);
    std::size_t upper = letter ? nextByte(text, capital, first, last) : std::string_view::npos;
    while (lower != std::string_view::npos || upper != std::string_view::npos) {
        const bool takeLower = upper == std::string_view::npos || (lower != std::string_view::npos && lower < upper);
        const std::size_t hit = takeLower ? lower : upper;
        const std::size_t at = hit - anchor;
        std::size_t k = 0;
        while (k < key.size() && qv_lowerByte(text[at + k]) == key[k]) ++k;
        if (k == key.size()) return at;
        if (takeLower) {
            lower = nextByte(text, small, hit + 1, last);
        } else {
            upper = nextByte(text, capital, hit + 1, last);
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
