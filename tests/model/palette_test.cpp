/*
 * Checks a palette, which holds a default material, a list of materials and a selected colour id,
 * and then the global preset table. Each palette test builds its own objects, and whole materials
 * are compared with ==. Printing is checked against lines captured from the materials themselves.
 * The preset table is process-wide state, so its condition before initialisation is checked in a
 * child process.
 */
#include "qvtoolkit/shape/palette.h"
#include "qvtoolkit/shape/preset_material.h"

#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Only the diffuse colour is set, so a mix-up with a default material shows up in an ==
// comparison.
qv_Material redMaterial()
{
    qv_Material m;
    m.setDiffuse(1, 0, 0);
    return m;
}

TEST(Palette, StartsWithDefaultMaterialAndNoSelection)
{
    qv_Palette p;
    EXPECT_EQ(p.getObjectType(), QV_PALETTE);
    EXPECT_EQ(p.getColorID(), -1);
    EXPECT_TRUE(p.getMaterials().empty());
    EXPECT_EQ(p.getDefaultMaterial(), qv_Material());
}

TEST(Palette, SetMaterialOverwritesOrPadsWithDefaults)
{
    const qv_Material red = redMaterial();
    qv_Palette p;
    // A negative id is ignored: nothing is stored and no padding is added.
    p.setMaterial(red, -1);
    EXPECT_TRUE(p.getMaterials().empty());

    // On an empty list, id 3 fills slots 0 to 2 with default materials and puts red in slot 3,
    // giving size 4.
    p.setMaterial(red, 3);
    ASSERT_EQ(p.getMaterials().size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.getMaterials()[i], qv_Material()) << i;
    EXPECT_EQ(p.getMaterials()[3], red);

    qv_Material blue;
    blue.setDiffuse(0, 0, 1);
    p.setMaterial(blue, 1);
    EXPECT_EQ(p.getMaterials().size(), 4u);
    EXPECT_EQ(p.getMaterials()[1], blue);

    p.setMaterial(blue, 4);  // id equal to the size appends
    EXPECT_EQ(p.getMaterials().size(), 5u);
    EXPECT_EQ(p.getMaterials()[4], blue);

    p.pushMaterial(red);
    EXPECT_EQ(p.getMaterials().size(), 6u);
    EXPECT_EQ(p.getMaterials()[5], red);
}

TEST(Palette, SelectionIsResetByDefaultMaterialAndClear)
{
    qv_Palette p;
    p.pushMaterial(redMaterial());
    p.setColorID(0);
    EXPECT_EQ(p.getColorID(), 0);
    // Changing the default material drops the selection from 0 back to -1 but leaves the listed
    // material in place.
    p.setDefaultMaterial(redMaterial());
    EXPECT_EQ(p.getColorID(), -1);
    EXPECT_EQ(p.getDefaultMaterial(), redMaterial());
    EXPECT_EQ(p.getMaterials().size(), 1u);

    p.setColorID(5);
    p.clearMaterials();
    EXPECT_EQ(p.getColorID(), -1);
    EXPECT_TRUE(p.getMaterials().empty());
    EXPECT_EQ(p.getDefaultMaterial(), redMaterial());
}

// Gives the lines a material prints by itself, so the palette's expected output needs no second
// copy of the material format.
std::vector<std::string> materialLines(int indent, const std::string& tag, const qv_Material& m)
{
    CapturedOutput out;
    m.Print(indent, tag);
    return out.takeMessages();
}

TEST(Palette, PrintListsDefaultAndListMaterials)
{
    qv_Palette p;
    p.pushMaterial(qv_Material());
    p.pushMaterial(redMaterial());
    p.setColorID(1);

    // The expected text is complete before the palette's own capture opens below, because
    // materialLines() opens a capture too.
    std::vector<std::string> expected = {"\tMatAdmin[P] = {", "\t\tthisColorID = 1;"};
    for (const std::string& line : materialLines(2, "THISMAT", p.getDefaultMaterial())) expected.push_back(line);
    for (const std::string& line : materialLines(2, "PAL0", qv_Material())) expected.push_back(line);
    for (const std::string& line : materialLines(2, "PAL1", redMaterial())) expected.push_back(line);
    expected.insert(expected.end(), {"\t\tColID = {", "\t\t}", "\t}"});

    CapturedOutput out;
    p.Print(1, "P");
    const std::vector<std::string> lines = out.takeMessages();
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(lines.size(), 2u + 3u * 8u + 3u);
    EXPECT_EQ(lines[2], "\t\tMat[THISMAT] = {");
    EXPECT_EQ(lines[18], "\t\tMat[PAL1] = {");
    EXPECT_EQ(lines[21], "\t\t\tdiff = (1, 0, 0, 1);");

    qv_Palette empty;
    // An empty name leaves the brackets out of the heading. The earlier takeMessages() drained the
    // capture, so the 13 lines read next come from this palette alone.
    empty.Print(0, "");
    const std::vector<std::string> plain = out.takeMessages();
    ASSERT_EQ(plain.size(), 2u + 8u + 3u);
    EXPECT_EQ(plain[0], "MatAdmin {");
    EXPECT_EQ(plain[1], "\tthisColorID = -1;");
    EXPECT_EQ(plain[2], "\tMat[THISMAT] = {");
    EXPECT_EQ(plain[10], "\tColID = {");
    EXPECT_EQ(plain[11], "\t}");
    EXPECT_EQ(plain[12], "}");
}

// Runs in a fresh process so that no earlier test has initialised the presets.
TEST(PresetMaterial, DefaultMaterialsUntilInitialised)
{
    // The threadsafe style runs the test binary again for the child; a plain fork would inherit a
    // table already filled in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool allDefault = true;
            for (const qv_Material& m : qv_PresetMaterial) allDefault = allDefault && m == qv_Material();
            std::exit(allDefault ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(PresetMaterial, InitGivesTheTabledValues)
{
    struct Rgb {
        float r, g, b;
    };
    struct Case {
        int index;
        Rgb ambient, diffuse, specular;
        float shininess;
    };
    const Rgb initAmbient = {0.3f, 0.3f, 0.3f};
    const Rgb initSpecular = {0.2f, 0.2f, 0.2f};
    const Case cases[] = {
        {0, {0.1f, 0.2f, 0.2f}, {0.0f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.2f}, 60.0f},
        {2, {0.1f, 0.07f, 0.07f}, {0.44f, 0.17f, 0.1f}, {0.6f, 0.39f, 0.1f}, 16.0f},
        {4, {0.01f, 0.03f, 0.21f}, {0.07f, 0.12f, 0.49f}, {0.53f, 0.52f, 0.91f}, 11.0f},
        {9, {0.01f, 0.22f, 0.4f}, {0.2f, 0.66f, 0.92f}, {0.47f, 0.74f, 0.74f}, 17.0f},
        {11, {0.14f, 0.0f, 0.0f}, {0.62f, 0.0f, 0.0f}, {1.0f, 0.46f, 0.46f}, 18.0f},
        {13, initAmbient, {0.7f, 0.0f, 0.0f}, initSpecular, 17.0f},
        {16, initAmbient, {0.8f, 0.3f, 0.0f}, {0.2f, 0.2f, 0.2f}, 17.0f},
        {18, {0.2f, 0.1f, 0.0f}, {0.35f, 0.15f, 0.0f}, initSpecular, 17.0f},
        {29, {0.1f, 0.1f, 0.4f}, {0.0f, 0.0f, 0.25f}, initSpecular, 17.0f},
        {35, initAmbient, {0.8f, 0.8f, 0.8f}, {0.1f, 0.1f, 0.1f}, 17.0f},
        {38, initAmbient, {0.04f, 0.04f, 0.04f}, initSpecular, 17.0f},
        {39, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 17.0f},
    };
    // Row 13 expects 17, so initialisation has to replace the 99 written here.
    qv_PresetMaterial[13].setShininess(99);  // init() runs first for every entry
    qv_InitPresetMaterials();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const qv_Material& m = qv_PresetMaterial[c.index];
        const std::pair<const qv_Color*, Rgb> colours[] = {
            {&m.getAmbient(), c.ambient}, {&m.getDiffuse(), c.diffuse}, {&m.getSpecular(), c.specular}};
        for (const auto& [colour, rgb] : colours) {
            // The expected floats are widened to double and compared exactly. 0.1f widened differs
            // from the double 0.1, so values stored from double literals would fail.
            EXPECT_EQ(colour->getRed(), static_cast<double>(rgb.r));
            EXPECT_EQ(colour->getGreen(), static_cast<double>(rgb.g));
            EXPECT_EQ(colour->getBlue(), static_cast<double>(rgb.b));
        }
        EXPECT_EQ(m.getShininess(), static_cast<double>(c.shininess));
    }
    // The rows above sample twelve entries; these properties have to hold for the whole table.
    for (const qv_Material& m : qv_PresetMaterial) {
        EXPECT_EQ(m.getAlpha(), 1.0);
        EXPECT_EQ(m.getEmission(), qv_Color(0.0, 0.0, 0.0));
        EXPECT_EQ(m.getDiffuse().getAlpha(), 1.0);
    }
}

}  // namespace
