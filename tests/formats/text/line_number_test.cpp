// The line number a text reader reports where it stopped: line breaks before the piece
// delivered last, plus one, under each line policy.
#include "qvtoolkit/formats/text/detail/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The line number after each delivered piece.
std::vector<std::size_t> numbers(qv_TextLines lines)
{
    std::vector<std::size_t> out;
    for (std::string_view line; lines.next(line);) out.push_back(lines.lineNumber());
    return out;
}

using Numbers = std::vector<std::size_t>;

TEST(TextLinesLineNumber, ZeroBeforeTheFirstLine)
{
    const qv_TextLines lines = qv_TextLines::plainLines("a\nb\n");
    EXPECT_EQ(lines.lineNumber(), 0u);
}

TEST(TextLinesLineNumber, EachPolicyCountsItsOwnLineBreaks)
{
    // Empty lines count; pieces of a long line share its number.
    EXPECT_EQ(numbers(qv_TextLines::fileLines("a\n\nbcdefg\nh\n", 3)), (Numbers{1, 2, 3, 3, 3, 4}));
    EXPECT_EQ(numbers(qv_TextLines::fileLinesToEnd("a\r\nb\nc", 510)), (Numbers{1, 2, 3}));
    EXPECT_EQ(numbers(qv_TextLines::plainLines("a\r\n\nb\n")), (Numbers{1, 2, 3}));
    // A buffer skips empty lines but they still count, as do lines ended by a carriage
    // return alone; CR LF ends one line.
    EXPECT_EQ(numbers(qv_TextLines::bufferLines("a\r\n\n\rb\rc\nlast")), (Numbers{1, 4, 5}));
}

TEST(TextLinesLineNumber, LinesSkippedToAMarkerCount)
{
    qv_TextLines lines = qv_TextLines::plainLines("head\nx\ny\nMARK here\nafter\n");
    std::string_view line;
    ASSERT_TRUE(lines.skipTo(line, "MARK"));
    EXPECT_EQ(lines.lineNumber(), 4u);
    // Past the end the number stays at the last line read.
    lines.nextOrEmpty();
    lines.nextOrEmpty();
    EXPECT_EQ(lines.lineNumber(), 5u);
}

}  // namespace
