/*
 * Checks the range limits, equality and printed form of colours and materials. Components are held
 * in single precision, so expected values are narrowed to float and then compared exactly.
 * CapturedOutput is created before the calls whose output matters; its take calls hand over what
 * was collected and leave the list empty, so one object serves several checks in a row. The rule
 * behind most cases is that a rejected value changes nothing and reports exactly one error. The
 * material tests add that its colours follow the material's own alpha.
 */
#include "qvtoolkit/shape/color.h"
#include "qvtoolkit/shape/material.h"

#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One report is one string that holds both text lines, so a single rejected value appears as a
// list with one entry.
const std::string kColorError = "qv_Color::init -- ErrorCode 1\nColor Value Error,";

// The comparison has no tolerance: 0.1f widens to about 0.1000000015, so a getter that handed back
// the double 0.1 would fail here. Callers pass the float they expect to be stored.
void expectColor(const qv_Color& c, float r, float g, float b, float a)
{
    EXPECT_EQ(c.getRed(), static_cast<double>(r));
    EXPECT_EQ(c.getGreen(), static_cast<double>(g));
    EXPECT_EQ(c.getBlue(), static_cast<double>(b));
    EXPECT_EQ(c.getAlpha(), static_cast<double>(a));
}

TEST(Color, ConstructorsAndInit)
{
    CapturedOutput out;
    expectColor(qv_Color(), 0.2f, 0.2f, 0.2f, 1.0f);
    expectColor(qv_Color(0.1, 0.5, 0.9), 0.1f, 0.5f, 0.9f, 1.0f);
    expectColor(qv_Color(0.1f, 0.5f, 0.9f), 0.1f, 0.5f, 0.9f, 1.0f);
    qv_Color c(0.1, 0.2, 0.3);
    qv_Color copy(c);
    expectColor(copy, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(copy.getObjectType(), QV_COLOR);
    // Calling init without arguments gives opaque black, not the 0.2 grey of the default
    // constructor. The copy made before it must keep its own values, since the assignment below
    // restores c from it.
    c.init();
    expectColor(c, 0.0f, 0.0f, 0.0f, 1.0f);
    c = copy;
    expectColor(c, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_TRUE(out.errors.empty());

    // Rejected constructor values leave the default colour, not garbage.
    qv_Color rejected(2.0, 0.0, 0.0);
    expectColor(rejected, 0.2f, 0.2f, 0.2f, 1.0f);
    EXPECT_EQ(out.takeErrors(), std::vector<std::string>{kColorError});
}

// Bounds are -(double)0.0001f and 1 + (double)0.0001f; values are narrowed to float first.
TEST(Color, RangeBoundariesAreExactSinglePrecisionBounds)
{
    const float eps = 0.0001f;
    struct Case {
        double value;
        bool accepted;
    };
    // Floats just above 1 are about 1.19e-7 apart, and the two around the upper bound are about
    // 1.0000998974 and 1.0001000166. A double nearer the second is rejected even when it is below
    // the bound itself. NaN compares false with both limits, so a check that only looked for
    // values below or above them would let it in.
    const Case cases[] = {
        {0.0, true},
        {1.0, true},
        {1.00005, true},
        {1.001, false},
        {-0.00005, true},
        {-9.999999747378752e-05, true},  // the lower bound itself
        {std::nextafter(-eps, -1.0f), false},
        {1.0000999999974738, false},  // the upper bound narrows to the float above it
        {std::nextafter(1.0f + eps, 0.0f), true},
        {1.0f + eps, false},        // the float nearest 1.0001 lies above the bound
        {1.00009999999, false},     // within the bound as a double, not after narrowing
        {2.0, false},
        {-1.0, false},
        {1e300, false},             // beyond the float range
        {-1e300, false},
        {std::numeric_limits<double>::infinity(), false},
        {std::numeric_limits<double>::quiet_NaN(), false},
    };
    CapturedOutput out;
    for (const Case& c : cases) {
        for (int position = 0; position < 4; ++position) {
            double v[4] = {0.1, 0.2, 0.3, 0.4};
            v[position] = c.value;
            // The start colour differs from v in red, green, blue and alpha. If init stored some
            // components before testing the rest, a bad alpha would leave red at 0.1 instead of
            // 0.5.
            qv_Color color(0.5, 0.6, 0.7);
            color.init(v[0], v[1], v[2], v[3]);
            SCOPED_TRACE(testing::Message() << "value " << c.value << " at " << position);
            if (c.accepted) {
                EXPECT_EQ(color.getRed(), static_cast<double>(static_cast<float>(v[0])));
                EXPECT_EQ(color.getAlpha(), static_cast<double>(static_cast<float>(v[3])));
                EXPECT_TRUE(out.takeErrors().empty());
            } else {
                expectColor(color, 0.5f, 0.6f, 0.7f, 1.0f);
                // Taking the errors also empties the list, so the next round starts clean and a
                // second report for the same call would be noticed here.
                EXPECT_EQ(out.takeErrors(), std::vector<std::string>{kColorError});
            }
        }
    }
}

TEST(Color, ComponentSettersReplaceOneComponentOrNothing)
{
    CapturedOutput out;
    qv_Color c;
    c.init(0.1, 0.2, 0.3, 1.0);
    c.setBlue(2);
    expectColor(c, 0.1f, 0.2f, 0.3f, 1.0f);
    EXPECT_EQ(out.takeErrors(), std::vector<std::string>{kColorError});
    c.setRed(0.9);
    c.setGreen(0.8f);
    c.setBlue(0.7);
    c.setAlpha(0.5);
    expectColor(c, 0.9f, 0.8f, 0.7f, 0.5f);
    // The error from setBlue(2) was taken above, so this covers just the four accepted setters.
    EXPECT_TRUE(out.errors.empty());
}

TEST(Color, EqualityToleratesLessThanTheTolerance)
{
    qv_Color a;
    a.init(0.5, 0.5, 0.5, 0.5);
    struct Case {
        double green;
        bool equal;
    };
    // The value 0.5001 is stored about 0.00010001659 above 0.5, because floats there are about
    // 5.96e-8 apart. The table therefore places the tolerance between a difference of 0.00009 and
    // that one, and does not test a difference exactly equal to it.
    const Case cases[] = {{0.5, true}, {0.50009, true}, {0.49991, true}, {0.5001, false}, {0.6, false}};
    for (const Case& c : cases) {
        qv_Color b;
        b.init(0.5, c.green, 0.5, 0.5);
        EXPECT_EQ(a == b, c.equal) << c.green;
        EXPECT_EQ(a != b, !c.equal) << c.green;
    }
}

// Narrowing here lets the material tests write plain literals such as 0.3 and still compare with
// the exact stored float.
void expectMaterialColor(const qv_Color& c, double r, double g, double b, double a)
{
    expectColor(c, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

TEST(Material, DefaultValues)
{
    qv_Material m;
    EXPECT_EQ(m.getObjectType(), QV_MATERIAL);
    EXPECT_EQ(m.getAlpha(), 1.0);
    EXPECT_EQ(m.getShininess(), 17.0);
    expectMaterialColor(m.getAmbient(), 0.3, 0.3, 0.3, 1);
    expectMaterialColor(m.getDiffuse(), 0, 0, 0, 1);
    expectMaterialColor(m.getEmission(), 0, 0, 0, 1);
    expectMaterialColor(m.getSpecular(), 0.2, 0.2, 0.2, 1);

    m.setAmbient(0.9, 0.9, 0.9);
    m.setShininess(3);
    m.setAlpha(0.5);
    m.init();
    // This comparison goes through the tolerant operator==, so the ambient colour is checked
    // exactly afterwards as well.
    EXPECT_EQ(m, qv_Material());
    expectMaterialColor(m.getAmbient(), 0.3, 0.3, 0.3, 1);
}

TEST(Material, AlphaIsSharedByAllColours)
{
    CapturedOutput out;
    qv_Material m;
    m.setAlpha(0.5);
    // The getters return references into m, so these pointers stay valid while m lives. 0.5 is
    // exact in single precision and needs no narrowing.
    for (const qv_Color* c : {&m.getAmbient(), &m.getDiffuse(), &m.getEmission(), &m.getSpecular()})
        EXPECT_EQ(c->getAlpha(), 0.5);
    m.setDiffuse(1, 0, 0);
    expectMaterialColor(m.getDiffuse(), 1, 0, 0, 0.5);

    // The four-value setters test the alpha, then return the colour to the material's alpha.
    qv_Material n;
    n.setDiffuse(1, 0, 0, 0.2);
    expectMaterialColor(n.getDiffuse(), 1, 0, 0, 1);
    EXPECT_TRUE(out.takeErrors().empty());
    // The alpha of 1.5 rejects the whole call. The colour stays red although 0.5 is a valid value
    // for each of the other components.
    n.setDiffuse(0.5, 0.5, 0.5, 1.5);
    expectMaterialColor(n.getDiffuse(), 1, 0, 0, 1);
    EXPECT_EQ(out.takeErrors(), std::vector<std::string>{kColorError});

    n.setAmbient(0.1, 0.2, 0.3, 0.4);
    n.setEmission(0.4, 0.5, 0.6);
    n.setSpecular(0.7, 0.8, 0.9, 0.0);
    expectMaterialColor(n.getAmbient(), 0.1, 0.2, 0.3, 1);
    expectMaterialColor(n.getEmission(), 0.4, 0.5, 0.6, 1);
    expectMaterialColor(n.getSpecular(), 0.7, 0.8, 0.9, 1);
    // The combined setter writes both colours. Its four-value form below also drops the alpha it
    // was given, here 0.0, and keeps the material's 1.
    n.setAmbientDiffuse(0.25, 0.5, 0.75);
    expectMaterialColor(n.getAmbient(), 0.25, 0.5, 0.75, 1);
    expectMaterialColor(n.getDiffuse(), 0.25, 0.5, 0.75, 1);
    n.setAmbientDiffuse(0.5, 0.25, 0.125, 0.0);
    expectMaterialColor(n.getAmbient(), 0.5, 0.25, 0.125, 1);
    expectMaterialColor(n.getDiffuse(), 0.5, 0.25, 0.125, 1);
    EXPECT_TRUE(out.errors.empty());
}

TEST(Material, RangeChecksOfAlphaAndShininess)
{
    const std::string alphaError = "qv_Material::setAlpha -- ErrorCode 1\nAlpha Value Error.";
    const std::string shininessError = "qv_Material::setShininess -- ErrorCode 1\nShininess Value Error.";
    struct Case {
        bool alpha;  // else shininess
        double value;
        bool accepted;
    };
    // Floats between 128 and 256 are about 1.53e-5 apart. The neighbours of the upper shininess
    // bound are about 128.0000916, which is accepted, and 128.0001068, which is not.
    const Case cases[] = {
        {true, 0.0, true},
        {true, -9.999999747378752e-05, true},
        {true, 1.00005, true},
        {true, 1.0001f, false},
        {true, 1.5, false},
        {true, -0.01, false},
        {false, 128.0, true},
        {false, 0.0, true},
        {false, 128.00009999999747, false},  // narrows to the float above the bound
        {false, std::nextafter(128.0001f, 0.0f), true},
        {false, 128.0001f, false},  // the float nearest 128.0001 lies above the bound
        {false, 129.0, false},
        {false, -1.0, false},
        {false, 1e40, false},
        {false, std::numeric_limits<double>::quiet_NaN(), false},
    };
    CapturedOutput out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.alpha ? "alpha " : "shininess ") << c.value);
        qv_Material m;
        // 0.75 differs from the default alpha of 1, so a rejected alpha is seen to keep the
        // previous value and not fall back to the default.
        m.setAlpha(0.75);
        if (c.alpha)
            m.setAlpha(c.value);
        else
            m.setShininess(c.value);
        // The conditional covers the whole && expression. In a shininess row the expected alpha is
        // 0.75 whether or not the row is accepted.
        const double expectedAlpha = c.alpha && c.accepted ? static_cast<float>(c.value) : 0.75;
        const double expectedShininess = !c.alpha && c.accepted ? static_cast<float>(c.value) : 17.0;
        EXPECT_EQ(m.getAlpha(), expectedAlpha);
        // A colour is read too, because a rejected alpha must not reach the colours while the
        // material keeps its own.
        EXPECT_EQ(m.getDiffuse().getAlpha(), expectedAlpha);
        EXPECT_EQ(m.getShininess(), expectedShininess);
        if (c.accepted)
            EXPECT_TRUE(out.takeErrors().empty());
        else
            EXPECT_EQ(out.takeErrors(), std::vector<std::string>{c.alpha ? alphaError : shininessError});
    }
}

TEST(Material, EqualityAndCopy)
{
    qv_Material a;
    qv_Material b;
    EXPECT_TRUE(a == b);
    b.setShininess(17.00009);
    EXPECT_TRUE(a == b);
    b.setShininess(17.01);
    EXPECT_FALSE(a == b);
    // Assigning a again removes the previous difference, so the specular and alpha checks each
    // test one change alone.
    b = a;
    b.setSpecular(0.2, 0.2, 0.3);
    EXPECT_TRUE(a != b);
    b = a;
    b.setAlpha(0.99);
    EXPECT_FALSE(a == b);

    qv_Material c;
    // The alpha is set before the emission, and the copy's emission is later expected to carry
    // this 0.25.
    c.setAlpha(0.25);
    c.setEmission(0.1, 0.2, 0.3);
    c.setShininess(100);
    const qv_Material copy(c);
    EXPECT_EQ(copy, c);
    EXPECT_EQ(copy.getObjectType(), QV_MATERIAL);
    expectMaterialColor(copy.getEmission(), 0.1, 0.2, 0.3, 0.25);
}

TEST(Material, PrintSendsEightLines)
{
    CapturedOutput out;
    qv_Material m;
    // The first argument is the number of leading tabs: 1 here shifts the whole block, 0 below
    // starts at the margin.
    m.Print(1, "");
    const std::vector<std::string> expected = {
        "\tMat = {",
        "\t\talpha = 1;",
        "\t\tamb = (0.3, 0.3, 0.3, 1);",
        "\t\tdiff = (0, 0, 0, 1);",
        "\t\tspec = (0.2, 0.2, 0.2, 1);",
        "\t\temis = (0, 0, 0, 1);",
        "\t\tshini = 17;",
        "\t}",
    };
    // Taking the messages empties the list, so the second Print is compared without these eight
    // lines.
    EXPECT_EQ(out.takeMessages(), expected);

    m.setAlpha(0.5);
    m.setSpecular(0.25, 0.5, 0.75);
    m.setEmission(0.125, 0, 1);
    m.setShininess(64.5);
    m.Print(0, "X1");
    const std::vector<std::string> tagged = {
        "Mat[X1] = {",
        "\talpha = 0.5;",
        "\tamb = (0.3, 0.3, 0.3, 0.5);",
        "\tdiff = (0, 0, 0, 0.5);",
        "\tspec = (0.25, 0.5, 0.75, 0.5);",
        "\temis = (0.125, 0, 1, 0.5);",
        "\tshini = 64.5;",
        "}",
    };
    EXPECT_EQ(out.takeMessages(), tagged);
}

}  // namespace
