#include "qvtoolkit/formats/text/detail/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(TextSearch, LoweringChangesCapitalsOnly)
{
    std::string lowered;
    qv_lowerInto("Solid @[`{ AZaz09\xc4", lowered);
    EXPECT_EQ(lowered, "solid @[`{ azaz09\xc4");
}

TEST(TextSearch, FindLoweredIsTheSearchOfALoweredCopy)
{
    // Random texts over letters in both cases and a few others, keys of their letters.
    std::mt19937 random(7);
    const std::string alphabet = "eEnNdDlLoOpPvVxX rtR\n0";
    const std::string keys[] = {"endloop", "outer", "vertex", "ee", "x", "solid", "0e", "loop0"};
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        if (random() % 2 == 0) {  // plant a key in some case
            std::string key = keys[random() % 8];
            for (char& c : key) {
                if (random() % 2 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
            text.insert(random() % (text.size() + 1), key);
        }
        std::string lowered;
        qv_lowerInto(text, lowered);
        for (const std::string& key : keys) {
            for (std::size_t start : {std::size_t(0), std::size_t(3), text.size(), text.size() + 2}) {
                const std::size_t expected = start <= lowered.size() ? lowered.find(key, start) : std::string::npos;
                ASSERT_EQ(qv_findLowered(text, key, start), expected) << "'" << text << "' key " << key << " from " << start;
            }
        }
    }
}

TEST(TextSearch, Words)
{
    struct Case {
        const char* text;
        const char* key;
        std::size_t start;
        std::size_t expected;
    };
    const std::size_t none = std::string_view::npos;
    const Case cases[] = {
        {" 10\n", "10", 0, 1},
        {"210\n", "10", 0, none},           // a longer word
        {"10", "10", 0, none},              // the whole text does not count
        {"10\n", "10", 0, 0},               // at the start
        {"x 10", "10", 0, 2},               // at the end
        {"{Shape}", "Shape", 0, 1},         // braces bound words
        {"[Shape,", "Shape", 0, 1},         // and brackets and commas
        {"Shape_1 Shape ", "Shape", 0, 8},  // the first one that stands alone
        {"Shape Shape ", "Shape", 1, 6},    // from the start position on
        {"a(Shape)", "Shape", 0, none},     // parentheses do not bound words
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.key);
        EXPECT_EQ(qv_findWord(c.text, c.key, c.start), c.expected);
    }
    // Occurrences are taken up to the last start position given, judged on the whole text.
    EXPECT_EQ(qv_findWord("aa Shape Shapes", "Shape", 0, 3), 3u);
    EXPECT_EQ(qv_findWord("aa Shapes Shape", "Shape", 0, 3), none);
    EXPECT_EQ(qv_findWord("aa Shapes Shape", "Shape", 0, 10), 10u);
    EXPECT_EQ(qv_findWord("aa Shapes Shape", "Shape", 0, 9), none);
}

}  // namespace
