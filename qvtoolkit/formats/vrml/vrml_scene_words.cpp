#include "qvtoolkit/formats/vrml/vrml_scene_words.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 18> SCENE_WORDS = {
    "Transform", "Group", "Anchor", "Billboard", "Collision", "Switch", "LOD",      "DEF", "USE",
    "PROTO",     "EXTERNPROTO", "Box", "Sphere", "Cylinder", "Cone", "ccw", "Inline", "IndexedLineSet"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == '\0'; }

bool endsWord(char c)
{
    return isSpace(c) || c == '{' || c == '}' || c == '[' || c == ']' || c == '"' || c == '#';
}

bool beginsNumber(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

bool isSceneWord(std::string_view word)
{
    for (std::string_view scene : SCENE_WORDS) {
        if (word == scene) return true;
    }
    return false;
}

}  // namespace

bool qv_vrmlUsesScene(std::string_view text)
{
    constexpr std::size_t NONE = std::string_view::npos;
    std::size_t at = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '#') {
            at = text.find('\n', at);
        } else if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                if (text[at] == '\\') ++at;
            }
            if (at < text.size()) ++at;
        } else if (c == '[') {
            std::size_t first = at + 1;
            while (first < text.size() && isSpace(text[first])) ++first;
            // A list of numbers holds no node: on to its end at once.
            at = first < text.size() && beginsNumber(text[first]) ? text.find(']', first) : first;
        } else if (endsWord(c)) {
            ++at;
        } else {
            const std::size_t start = at;
            while (at < text.size() && !endsWord(text[at])) ++at;
            if (isSceneWord(text.substr(start, at - start))) return true;
        }
        if (at == NONE) break;
    }
    return false;
}
