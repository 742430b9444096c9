/*
 * Checks how text is cut into lines and fields and how numbers are read from the pieces, mostly as
 * tables of an input and its expected result. Line and field splitting keep empty pieces, so
 * positions stay countable. Numbers have two readings: the lenient one takes the number a text
 * starts with and gives 0 when there is none, while the whole-number checks accept a text only if
 * nothing but blanks surrounds the number. A caller can thus read leniently and still flag a
 * doubtful field.
 */
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

TEST(PlainLines, SplitAtLineFeedsWithCarriageReturnsDropped)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // A line feed ends a line and does not open another: "a\n" is one line, "\n" one empty line
    // and "" none. The NUL case passes its length, since a plain literal would stop at the NUL.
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
    for (const Case& c : cases) {
        // The reader is a temporary that is gone after this statement, so the views must point
        // into c.text and not into the reader itself.
        const std::vector<std::string_view> lines = qv_TextLines::plainLines(c.text).rest();
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
    }
}

TEST(PlainLines, EmptyLinesPastTheEndAndMarkerSearch)
{
    qv_TextLines reader = qv_TextLines::plainLines("first\nA [MARK] B\nlast");
    std::string_view line;
    // The marker may stand anywhere in the line. The search also consumes the line it finds, so
    // the next read gives "last".
    ASSERT_TRUE(reader.skipTo(line, "[MARK]"));
    EXPECT_EQ(line, "A [MARK] B");
    EXPECT_EQ(reader.nextOrEmpty(), "last");
    EXPECT_EQ(reader.remaining(), 0u);
    // Past the end this gives the same "" as an empty line would; only next() tells the two apart,
    // by returning false.
    EXPECT_EQ(reader.nextOrEmpty(), "");
    EXPECT_FALSE(reader.next(line));
    EXPECT_FALSE(qv_TextLines::plainLines("a\nb\n").skipTo(line, "[MARK]"));
}

TEST(Fields, SplitAtEverySeparator)
{
    struct Case {
        std::string line;
        char separator;
        std::vector<std::string> fields;
    };
    // A line with n separators has n + 1 fields: "1,,2," has three commas and four fields, the
    // last one empty. Blanks are not trimmed, and a tab is no space.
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
        const auto views = qv_splitFields(c.line, c.separator);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields) << c.line;
    }
}

TEST(LenientNumbers, Integers)
{
    struct Case {
        std::string text;
        std::int32_t value;
    };
    // Leading blanks and one sign directly before the digits are taken, then digits up to the
    // first other character: "3.9" gives 3, "- 4" gives 0. Values out of range stop at the nearest
    // limit instead of wrapping.
    const Case cases[] = {
        {"12", 12},        {"  -7", -7},       {"+3", 3},          {"\t42\r", 42},
        {"5abc", 5},       {"3.9", 3},         {"", 0},            {"abc", 0},
        {"-", 0},          {"--1", 0},         {"- 4", 0},         {"1 2", 1},         {"007", 7},
        {"2147483647", 2147483647},            {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int32_t>::min()},
    };
    for (const Case& c : cases) EXPECT_EQ(qv_lenientInteger(c.text), c.value) << c.text;
}

TEST(LenientNumbers, Reals)
{
    struct Case {
        std::string text;
        double value;
    };
    // An exponent counts only with digits: "1e+" gives 1. Words such as "inf" give 0, and "0x10"
    // ends at the x after its 0.
    const Case cases[] = {
        {"10.5", 10.5},     {" -0.25", -0.25},  {"+2", 2.0},        {".5", 0.5},
        {"5.", 5.0},        {"1e3", 1000.0},    {"1.5E-2", 0.015},  {"2e+1", 20.0},
        {"1e", 1.0},        {"1e+", 1.0},       {"3x", 3.0},        {"0.5)", 0.5},
        {"", 0.0},          {".", 0.0},         {"-.", 0.0},        {"e5", 0.0},
        {"inf", 0.0},       {"nan", 0.0},       {"0x10", 0.0},      {"18.25\r", 18.25},
        {"1,5", 1.0},       {"1e-400", 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(qv_lenientReal(c.text), c.value) << c.text;
    EXPECT_EQ(qv_lenientReal("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(qv_lenientReal("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_GT(qv_lenientReal("4e-320"), 0.0);  // a subnormal, not 0
}

// A check that flags a field the lenient reading would take as 0, or cut short.
TEST(LenientNumbers, WholeNumbers)
{
    struct Case {
        std::string text;
        bool integer;
        bool real;
    };
    // Blanks around the number pass, a carriage return included, but not blanks inside it. "1e"
    // and "4x" fail here although the lenient reading gives 1 and 4.
    const Case cases[] = {
        {"4", true, true},       {" -7 ", true, true},   {"+3\r", true, true},  {"0.5", false, true},
        {"-1.5e-3", false, true}, {".5", false, true},   {"5.", false, true},    {"x", false, false},
        {"abc", false, false},   {"zz", false, false},   {"eight", false, false}, {"", false, false},
        {"  ", false, false},    {"4x", false, false},   {"1e", false, false},   {"1 2", false, false},
        {"-", false, false},     {"--1", false, false},  {"inf", false, false},  {"0x10", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv_isWholeInteger(c.text), c.integer) << '"' << c.text << '"';
        EXPECT_EQ(qv_isWholeReal(c.text), c.real) << '"' << c.text << '"';
    }
}

TEST(Fields, SliceTakesWhatThereIs)
{
    // The arguments are a start and a greatest length: from position 4, five characters at most. A
    // start past the end, as in "col", gives an empty slice and no error.
    EXPECT_EQ(qv_slice("col(1.000", 4, 5), "1.000");
    EXPECT_EQ(qv_slice("col(1.23456", 4, 5), "1.234");
    EXPECT_EQ(qv_slice("col(1", 4, 5), "1");
    EXPECT_EQ(qv_slice("col", 4, 5), "");
    EXPECT_EQ(qv_slice("", 0, 5), "");
}
