/*
 * Checks how text is cut into lines and tokens and how tokens become numbers. Small helpers drain
 * a qv_Tokenizer or a qv_TextLines into a list of strings, so that most cases are one comparison
 * with a list written out by hand. Two tests compare with a second way of reading instead: the
 * checked number reads with the full reads, and a text read in parts with the same text read
 * whole. The line tests cover two styles, file and buffer, which differ in how they treat line
 * breaks, empty lines and zero bytes.
 */
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stops at the first empty token, which the tokenizer gives when the line is used up. A line of
// separators alone therefore gives an empty list.
std::vector<std::string> tokens(std::string_view line, const qv_TokenSet& set)
{
    std::vector<std::string> out;
    qv_Tokenizer tokenizer(line, set);
    for (std::string_view t = tokenizer.next(); !t.empty(); t = tokenizer.next()) out.emplace_back(t);
    return out;
}

using Tokens = std::vector<std::string>;

TEST(Tokenizer, SplitsAtSeparatorsAndSingleCharacterTokens)
{
    EXPECT_EQ(tokens(" a,b\tc\r\n", qv_TokenSet::plain()), (Tokens{"a", "b", "c"}));
    // In the plain set a parenthesis is an ordinary character and stays joined to its neighbours.
    // The bracket set makes each one a token of its own, even with no blank beside it.
    EXPECT_EQ(tokens("col(1.0 0.5)", qv_TokenSet::plain()), (Tokens{"col(1.0", "0.5)"}));
    EXPECT_EQ(tokens("col(1.0 0.5)", qv_TokenSet::brackets()),
              (Tokens{"col", "(", "1.0", "0.5", ")"}));
    EXPECT_EQ(tokens("3 V(0 1 2) UV(0,1 2 3)", qv_TokenSet::brackets()),
              (Tokens{"3", "V", "(", "0", "1", "2", ")", "UV", "(", "0", "1", "2", "3", ")"}));
    EXPECT_EQ(tokens("(){}[]", qv_TokenSet::brackets()), (Tokens{"(", ")", "{", "}", "[", "]"}));
    EXPECT_TRUE(tokens(" ,\t\r\n", qv_TokenSet::plain()).empty());
    // Value lists of the DirectX text format: ';' separates like ','.
    EXPECT_EQ(tokens("3;0,1,2;,", qv_TokenSet::semicolons()), (Tokens{"3", "0", "1", "2"}));
    // Quote marks are not separators: they stay in the token, and only the semicolon goes.
    EXPECT_EQ(tokens("\"Bone\";", qv_TokenSet::semicolons()), (Tokens{"\"Bone\""}));
    EXPECT_EQ(tokens("3;0,1,2;,", qv_TokenSet::plain()), (Tokens{"3;0", "1", "2;"}));
    EXPECT_TRUE(tokens(";;,;", qv_TokenSet::semicolons()).empty());
}

TEST(Tokenizer, ExhaustedLineKeepsGivingTheEmptyToken)
{
    qv_Tokenizer tokenizer("x");
    EXPECT_EQ(tokenizer.next(), "x");
    EXPECT_EQ(tokenizer.next(), "");
    EXPECT_EQ(tokenizer.next(), "");
    EXPECT_EQ(tokenizer.remaining(), "");
}

// A new set applies from the first character not yet read; tokens already given stay as they were
// cut. So "name(x)" is one token, while "col(1)" is split at its parenthesis.
TEST(Tokenizer, TokenSetCanChangeWithinALine)
{
    qv_Tokenizer tokenizer("name(x) col(1)");
    EXPECT_EQ(tokenizer.next(), "name(x)");
    tokenizer.setTokenSet(qv_TokenSet::brackets());
    EXPECT_EQ(tokenizer.next(), "col");
    EXPECT_EQ(tokenizer.next(), "(");
    EXPECT_EQ(tokenizer.remaining(), "1)");
}

TEST(Tokenizer, Trim)
{
    // Only the ends are trimmed; the blank between the two words stays.
    EXPECT_EQ(qv_trim(" \t\r\nObject \"a\" \r\n"), "Object \"a\"");
    EXPECT_EQ(qv_trim(" \t "), "");
    EXPECT_EQ(qv_trim(",a,"), ",a,");  // the comma is a separator, not blank
}

struct NumberCase {
    const char* token;
    bool integer;
    bool real;
};

TEST(Tokenizer, CharacterSetTests)
{
    // The tests look at which characters occur, not at their order or number, so "" and "--" pass
    // both. A plus sign is in neither set, which refuses "1e+5" although it is a well-formed
    // number.
    const NumberCase cases[] = {
        {"", true, true},         {"12", true, true},    {"-3", true, true},
        {"1.5", false, true},     {"1e5", false, true},  {"2E-3", false, true},
        {"+1", false, false},     {"1e+5", false, false}, {"nan", false, false},
        {"inf", false, false},    {"0x10", false, false}, {"1,5", false, false},
        {"--", true, true},       {"1.0f", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv_isIntegerToken(c.token), c.integer) << c.token;
        EXPECT_EQ(qv_isRealToken(c.token), c.real) << c.token;
    }
}

TEST(Tokenizer, CheckedReads)
{
    int i = 7;
    EXPECT_TRUE(qv_readInteger("42", i));
    EXPECT_EQ(i, 42);
    // A token without digits is no failure: it is accepted and writes 0 over the old value.
    EXPECT_TRUE(qv_readInteger("", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(qv_readInteger("-", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(qv_readInteger("5-3", i));  // conversion stops at the first non-digit
    EXPECT_EQ(i, 5);
    // Set again so that the refusals below can be seen to leave the variable alone. 2147483648 is
    // one more than the largest 32-bit int.
    i = 7;
    EXPECT_FALSE(qv_readInteger("1.5", i));
    EXPECT_FALSE(qv_readInteger("2147483648", i));
    EXPECT_FALSE(qv_readInteger("99999999999999999999999", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(qv_readInteger("-2147483648", i));
    // Written as a difference because 2147483648 does not fit an int, so the literal with a minus
    // sign would have a wider type.
    EXPECT_EQ(i, -2147483647 - 1);

    double d = 9;
    EXPECT_TRUE(qv_readReal("-1.25e1", d));
    EXPECT_EQ(d, -12.5);
    // A lone point passes the character test and, having no digits, reads as 0.
    EXPECT_TRUE(qv_readReal(".", d));
    EXPECT_EQ(d, 0.0);
    EXPECT_TRUE(qv_readReal("1e-400", d));  // underflow is a tiny number, not an error
    EXPECT_EQ(d, 0.0);
    d = 9;
    EXPECT_FALSE(qv_readReal("1e400", d));  // an infinite value is refused
    EXPECT_FALSE(qv_readReal("1e+5", d));
    EXPECT_EQ(d, 9);

    float f = 3;
    EXPECT_TRUE(qv_readFloat("0.5", f));
    EXPECT_EQ(f, 0.5f);
    // 1e39 is a normal double but lies above the largest float, about 3.4e38. The refusal must
    // leave the 0.5 of the read before.
    EXPECT_FALSE(qv_readFloat("1e39", f));  // beyond float range
    EXPECT_EQ(f, 0.5f);
}

// Plain numbers are read by a short path of their own: it must give the full read's
// answer, to the bit, for every token.
TEST(Tokenizer, CheckedReadsOfPlainNumbersGiveTheFullReadsValue)
{
    // Besides odd forms, the samples stand on both sides of limits where a short path could go
    // wrong: nine and ten digits, the ends of the int range, fifteen and sixteen digits, and whole
    // numbers too long for a double to hold exactly.
    std::vector<std::string> samples = {"", "-", ".", "-.", "1.", ".5", "-.5", "007", "-0", "0", "-0.0",
                                        "5-3", "1.5.3", "--1", "1-", "+1", " 1", "1 ", "1e5", "1E-3",
                                        "999999999", "1000000000", "-999999999", "2147483647", "2147483648",
                                        "-2147483648", "123456789012345", "1234567890123456",
                                        "9007199254740993", "0.1234567890123456789012",
                                        "0.0000000000000000000001", "0.00000000000000000000001",
                                        "340282356779733661637539395458142568448", "3.4028235e38",
                                        "0.30000000000000004", "1234567.89012345"};
    // Decimals of every length up to and past what a double holds exactly.
    char text[64];
    for (int digits = 0; digits <= 24; ++digits) {
        for (double value : {0.1, 1.0 / 3.0, -2.718281828459045, 123456.789, 9.999999999999999e-7, 0.5}) {
            // The star takes the number of decimals from digits, so 0.1 is tried as "0", "0.1",
            // "0.10" and on to 24 decimals. The longest text, 123456.789 with 24 decimals, has 31
            // characters and fits the buffer.
            std::snprintf(text, sizeof text, "%.*f", digits, value);
            samples.emplace_back(text);
        }
    }
    for (const std::string& token : samples) {
        SCOPED_TRACE(token);
        // Both variables start with the same value, so the comparison also holds for refused
        // tokens: the checked read may not write where the full read does not.
        int shortInt = 11, fullInt = 11;
        EXPECT_EQ(qv_readInteger(token, shortInt), qv_numbers::readIntegerFully(token, fullInt));
        EXPECT_EQ(shortInt, fullInt);
        double shortReal = 11, fullReal = 11;
        EXPECT_EQ(qv_readReal(token, shortReal), qv_numbers::readRealFully(token, fullReal));
        // Comparing bytes tells -0.0 from 0.0, which == would not; "-0" and "-0.0" depend on it.
        EXPECT_EQ(std::memcmp(&shortReal, &fullReal, sizeof shortReal), 0) << shortReal << " " << fullReal;
    }
}

// The limit is the greatest length of one piece; a longer line comes out as several entries.
std::vector<std::string> fileLines(std::string_view text, std::size_t limit)
{
    std::vector<std::string> out;
    auto lines = qv_TextLines::fileLines(text, limit);
    for (std::string_view line; lines.next(line);) out.emplace_back(line);
    return out;
}

std::vector<std::string> bufferLines(std::string_view text)
{
    std::vector<std::string> out;
    auto lines = qv_TextLines::bufferLines(text);
    for (std::string_view line; lines.next(line);) out.emplace_back(line);
    return out;
}

TEST(TextLines, FileStyleKeepsBreaksAndEmptyLinesAndDropsTheUnterminatedLast)
{
    EXPECT_EQ(fileLines("a\n\nb\r\nc", 510), (Tokens{"a\n", "\n", "b\r\n"}));
    EXPECT_EQ(fileLines("a\n", 510), (Tokens{"a\n"}));
    EXPECT_TRUE(fileLines("", 510).empty());
}

TEST(TextLines, FileStyleSplitsLongLinesIntoPieces)
{
    // The line feed counts towards the limit: "xy\n" just fits into 3. The count starts anew with
    // each piece.
    EXPECT_EQ(fileLines("abcdefg\nxy\n", 3), (Tokens{"abc", "def", "g\n", "xy\n"}));
    // A full piece stops before the end, so it is delivered; the short remainder is not.
    EXPECT_EQ(fileLines("abcdefg", 3), (Tokens{"abc", "def"}));
    EXPECT_EQ(fileLines("abcdef", 3), (Tokens{"abc", "def"}));
}

TEST(TextLines, FileStyleCutsAPieceAtAZeroByte)
{
    // The rest of the line after the zero byte is lost, but the next line is whole. The length 9
    // is given because a view made from the bare literal would end at the zero byte.
    EXPECT_EQ(fileLines(std::string_view("ab\0cd\nef\n", 9), 510), (Tokens{"ab", "ef\n"}));
}

TEST(TextLines, BufferStyle)
{
    // In this style a carriage return ends a line as a line feed does, breaks are not delivered,
    // and empty lines are passed over. The unterminated "last" is dropped, as in the file style.
    EXPECT_EQ(bufferLines("a\r\n\n\rb\rc\nlast"), (Tokens{"a", "b", "c"}));
    EXPECT_EQ(bufferLines(std::string_view("a\nb\0c\n", 6)), (Tokens{"a"}));
    EXPECT_TRUE(bufferLines("").empty());
}

TEST(TextLines, RawBytesInsideAText)
{
    // "v [" then four raw bytes (a zero, a line feed, "}" and "x"), then "]" and a line.
    const std::string_view text("v [\0\n}x]\nnext\n", 14);
    auto lines = qv_TextLines::fileLines(text, 510);
    std::string_view line;
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "v [");  // cut at the zero byte
    // The line is a view into the text, so its end is the address of the first raw byte. The line
    // read has already gone past the line feed among the raw bytes, so takeBytes must set the
    // reading place anew, to just after the bytes taken.
    const char* bytesStart = line.data() + 3;
    EXPECT_EQ(lines.textFrom(bytesStart), std::string_view("\0\n}x]\nnext\n", 11));
    std::string_view bytes;
    // Only 11 bytes are left from here: the text has 14 and "v [" takes 3.
    EXPECT_FALSE(lines.takeBytes(bytesStart, 12, bytes));  // past the end: nothing changes
    ASSERT_TRUE(lines.takeBytes(bytesStart, 4, bytes));
    EXPECT_EQ(bytes, std::string_view("\0\n}x", 4));
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "]\n");
    ASSERT_TRUE(lines.next(line));
    EXPECT_EQ(line, "next\n");
    EXPECT_FALSE(lines.next(line));

    // Places outside the text give nothing.
    const std::string elsewhere = "abc";
    EXPECT_TRUE(lines.textFrom(elsewhere.data()).empty());
    EXPECT_FALSE(lines.takeBytes(elsewhere.data(), 1, bytes));

    // A buffer ends at its first zero byte, so its raw bytes end there too.
    auto buffer = qv_TextLines::bufferLines(text);
    ASSERT_FALSE(buffer.next(line));  // "v [" has no line break before the zero byte
    EXPECT_TRUE(buffer.textFrom(text.data() + 3).empty());
    EXPECT_FALSE(buffer.takeBytes(text.data() + 3, 4, bytes));
    // The failed read did not deliver this text, yet it can still be had by its address.
    EXPECT_EQ(buffer.textFrom(text.data()), "v [");
}

// Takes the reader by reference and goes on from where it stands, so it can gather what is left
// after some lines were read or a part was taken off.
std::vector<std::string> allLines(qv_TextLines& lines)
{
    std::vector<std::string> out;
    for (std::string_view line; lines.next(line);) out.emplace_back(line);
    return out;
}

// A text cut at a line start into parts read on their own gives the lines the whole gives,
// for each way of cutting lines (long lines in pieces, zero bytes, carriage returns).
TEST(TextLines, PartsCutAtLineStartsGiveTheLinesOfTheWhole)
{
    // The size comes from the array, less its closing zero, so that the zero byte inside the text
    // does not cut it short.
    static const char BYTES[] = "ab\n\ncdefghij\r\nk\0l\nm\rn\n\nlast";
    const std::string_view text(BYTES, sizeof BYTES - 1);
    using Source = qv_TextLines (*)(std::string_view);
    // The piece limits 3 and 4 are shorter than the longest line, so places to cut also fall
    // inside a line delivered in pieces. With 510 no line is split.
    const Source sources[] = {
        [](std::string_view t) { return qv_TextLines::fileLines(t, 510); },
        [](std::string_view t) { return qv_TextLines::fileLines(t, 3); },
        [](std::string_view t) { return qv_TextLines::fileLinesToEnd(t, 4); },
        [](std::string_view t) { return qv_TextLines::bufferLines(t); },
    };
    for (const Source source : sources) {
        qv_TextLines whole = source(text);
        const std::vector<std::string> expected = allLines(whole);
        for (std::size_t skip = 0; skip < 3; ++skip) {
            // Places count from where the reader stands. After skipped lines the last values of at
            // lie beyond the end, so that is tried as well.
            for (std::size_t at = 0; at <= text.size(); ++at) {
                qv_TextLines lines = source(text);
                std::vector<std::string> got;
                std::string_view line;
                for (std::size_t i = 0; i < skip && lines.next(line); ++i) got.emplace_back(line);
                const std::size_t cut = lines.lineStartFrom(at);
                // The end of the text need not be a line start, as "last" has no break, so only a
                // cut before the end must be given back unchanged.
                if (cut < lines.remaining()) {
                    EXPECT_EQ(lines.lineStartBefore(cut), cut);
                }
                EXPECT_LE(lines.lineStartBefore(at), at);
                // takeLines gives the text before the cut as a reader of its own and leaves the
                // rest in lines. Skipped lines, part and rest must be joined in this order to
                // match the whole.
                qv_TextLines first = lines.takeLines(cut);
                const std::vector<std::string> part = allLines(first);
                const std::vector<std::string> rest = allLines(lines);
                got.insert(got.end(), part.begin(), part.end());
                got.insert(got.end(), rest.begin(), rest.end());
                EXPECT_EQ(got, expected) << "cut at " << cut << " after " << skip << " lines";
            }
        }
    }
}

TEST(TextLines, RemainingCountsUndeliveredBytes)
{
    auto lines = qv_TextLines::bufferLines("ab\ncd\n");
    EXPECT_EQ(lines.remaining(), 6u);
    std::string_view line;
    ASSERT_TRUE(lines.next(line));
    // The line break of "ab" counts as delivered although the line does not show it: 6 - 3 = 3.
    EXPECT_EQ(lines.remaining(), 3u);
}

}  // namespace
