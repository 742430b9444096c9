#include "qvtoolkit/formats/vrml/detail/vrml_scene_words.h"

#include <array>

#include "qvtoolkit/formats/vrml/detail/vrml_lexer.h"
#include "qvtoolkit/formats/text/detail/numbers.h"

namespace {

constexpr std::array<std::string_view, 13> SCENE_WORDS = {"USE",  "PROTO",  "EXTERNPROTO", "Switch",
                                                          "LOD",  "proxy",  "Box",         "Sphere",
                                                          "Cylinder", "Cone", "ccw",       "Inline",
                                                          "IndexedLineSet"};

bool isSceneWord(std::string_view word)
{
    for (std::string_view scene : SCENE_WORDS) {
        if (word == scene) return true;
    }
    return false;
}

// Whether the numbers after a word leave a Transform's children where they are: for the
// Transform fields, the offsets (translation, center) all 0, the scale all 1, the angle of a
// rotation 0, and false when the numbers are not there; true after any other word.
bool leavesInPlace(std::string_view field, std::string_view text, std::size_t after)
{
    int count = 0;
    double identity = 0.0;
    if (field == "translation" || field == "center") {
        count = 3;
    } else if (field == "scale") {
        count = 3;
        identity = 1.0;
    } else if (field == "rotation" || field == "scaleOrientation") {
        count = 4;
    } else {
        return true;
    }
    qv_VrmlLexer tokens(text, after, text.size(), 1);
    for (int k = 0; k < count; ++k) {
        const qv_VrmlToken token = tokens.next();
        const bool isNumber = token.kind == qv_VrmlToken::WORD && qv_vrmlBeginsNumber(token.text[0]);
        if (!isNumber) return false;
        const bool matters = count == 3 || k == 3;  // of a rotation, only its angle
        if (matters && qv_lenientReal(token.text) != identity) return false;
    }
    return true;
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
            while (first < text.size() && qv_vrmlIsSpace(text[first])) ++first;
            // A list of numbers holds no node: on to its end at once.
            at = first < text.size() && qv_vrmlBeginsNumber(text[first]) ? text.find(']', first) : first;
        } else if (qv_vrmlEndsWord(c)) {
            ++at;
        } else {
            const std::size_t start = at;
            while (at < text.size() && !qv_vrmlEndsWord(text[at])) ++at;
            const std::string_view word = text.substr(start, at - start);
            if (isSceneWord(word) || !leavesInPlace(word, text, at)) return true;
        }
        if (at == NONE) break;
    }
    return false;
}
