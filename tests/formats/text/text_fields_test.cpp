/*
 * Checks the lenient reading of actor text with tables of cases: text into lines, lines into
 * fields, fields into numbers, and slices by position. Bad input is not reported here: a number
 * that cannot be read gives 0, and a slice past the end gives what there is. Only the line reader
 * tells its caller something, namely that no line is left.
 */
#include "qvtoolkit/formats/text/detail/text_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace actor_text;

TEST(ActorTextLines, SplitAtLineFeedsWithCarriageReturnsDropped)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and does not start another, so "a" and "a\n" give the same list,
    // while an empty line in the middle is kept. A zero byte is an ordinary character.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\rb\n", {"a\rb"}},  // only a CR right before the LF goes
        {"\r\n\r\n", {"", ""}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(ActorTextLines, ReaderGivesAnEmptyLineAtTheEnd)
{
    LineReader reader("first\nsecond");
    std::string line = "stale";
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "second");
    // The end is known as soon as the last line has been given, before a read fails.
    EXPECT_TRUE(reader.atEnd());
    // Shows that a failed read empties the string and does not leave the old line in it.
    line = "stale";
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(reader.next(line));
}

TEST(ActorTextFields, SplitAtEverySeparator)
{
    struct Case {
        std::string line;
        char separator;
        std::vector<std::string> fields;
    };
    // There is one field more than there are separators: "1,,2," has three commas and four fields.
    // Blanks around a field are kept.
    const Case cases[] = {
        {"", ',', {""}},
        {"1,0", ',', {"1", "0"}},
        {"1, 0", ',', {"1", " 0"}},
        {"1,,2,", ',', {"1", "", "2", ""}},
        {"1 0", ',', {"1 0"}},
        {"a  b", ' ', {"a", "", "b"}},
        {"a\tb c", ' ', {"a\tb", "c"}},
    };
    for (const Case& c : cases) {
        const auto views = splitFields(c.line, c.separator);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields) << c.line;
    }
}

TEST(ActorTextNumbers, IntegersAreReadLeniently)
{
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // Leading blanks, one sign and then digits are read, up to the first character that does not
    // fit: "3.9" gives 3, and "- 4" gives 0 because a blank follows the sign. Values out of range
    // become the nearest limit.
    const Case cases[] = {
        {"12", 12},        {"  -7", -7},       {"+3", 3},          {"\t42\r", 42},
        {"5abc", 5},       {"3.9", 3},         {"", 0},            {"abc", 0},
        {"-", 0},          {"- 4", 0},         {"1 2", 1},         {"007", 7},
        {"2147483647", 2147483647},            {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(readInt(c.text), c.value) << c.text;
}

TEST(ActorTextNumbers, RealsAreReadLeniently)
{
    struct Case {
        std::string text;
        double value;
    };
    // An exponent counts only if digits follow it, so "1e+" is 1. "0x10" stops after its first 0,
    // and the words for infinity and NaN have no digits and give 0.
    const Case cases[] = {
        {"10.5", 10.5},     {" -0.25", -0.25},  {"+2", 2.0},        {".5", 0.5},
        {"5.", 5.0},        {"1e3", 1000.0},    {"1.5E-2", 0.015},  {"2e+1", 20.0},
        {"1e", 1.0},        {"1e+", 1.0},       {"3x", 3.0},        {"0.5)", 0.5},
        {"", 0.0},          {".", 0.0},         {"-.", 0.0},        {"e5", 0.0},
        {"inf", 0.0},       {"nan", 0.0},       {"0x10", 0.0},      {"18.25\r", 18.25},
        {"1,5", 1.0},       {"1e-400", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(readReal(c.text), c.value) << c.text;
    // Unlike the integers, a real that is too large is not held at the largest value but becomes
    // infinite.
    EXPECT_TRUE(std::isinf(readReal("1e400")));
    EXPECT_GT(readReal("1e400"), 0.0);
}

TEST(ActorTextSlice, TakesWhatThereIs)
{
    EXPECT_EQ(slice("col(1.000", 4, 5), "1.000");
    EXPECT_EQ(slice("col(1.23456", 4, 5), "1.234");
    EXPECT_EQ(slice("col(1", 4, 5), "1");
    // The start 4 lies beyond the 3 characters; std::string::substr would throw here.
    EXPECT_EQ(slice("col", 4, 5), "");
    EXPECT_EQ(slice("", 0, 5), "");
}
