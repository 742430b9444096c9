/*
 * Covers the two helpers behind OBJ material libraries. The first test gives qv_sideFilePath names
 * found in a model file and checks which are joined to the model's folder and which are refused;
 * it also checks qv_folderOf, which supplies such a folder with its trailing slash. The second
 * reads a library text and checks how values out of range, malformed or incomplete end up in the
 * materials.
 */
#include "qvtoolkit/formats/obj/detail/mtl_reader.h"
#include "qvtoolkit/formats/obj/detail/side_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(OBJSideFiles, OnlyNamesInsideTheFolderAreTaken)
{
    struct Case {
        const char* name;
        const char* path;  // null: refused
    };
    const Case cases[] = {
        {"a.mtl", "models/a.mtl"},
        {"./a.mtl", "models/./a.mtl"},
        {"sub/a.mtl", "models/sub/a.mtl"},
        {"sub\\a.mtl", "models/sub/a.mtl"},
        {"a..b.mtl", "models/a..b.mtl"},   // dots within a name are no step up
        {"..a/b.mtl", "models/..a/b.mtl"},
        {"../a.mtl", nullptr},
        {"sub/../../a.mtl", nullptr},
        {"sub/..", nullptr},
        {"..\\a.mtl", nullptr},
        {"/etc/a.mtl", nullptr},
        {"\\\\server\\a.mtl", nullptr},
        {"C:\\models\\a.mtl", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused name must leave the output string as it was, hence a value that no accepted
        // case produces.
        std::string path = "unchanged";
        const bool taken = qv_sideFilePath("models/", c.name, path);
        EXPECT_EQ(taken, c.path != nullptr);
        EXPECT_EQ(path, c.path != nullptr ? c.path : "unchanged");
    }
    std::string path;
    // The explicit length of 3 keeps the null character inside the name; built from the literal
    // alone, the string would end after "a" and be an ordinary name.
    EXPECT_FALSE(qv_sideFilePath("", std::string("a\0b", 3), path));
    EXPECT_EQ(qv_folderOf("models/sub/x.obj"), "models/sub/");
    EXPECT_EQ(qv_folderOf("x.obj"), "");
    EXPECT_EQ(qv_folderOf("/x.obj"), "/");
}

TEST(OBJSideFiles, MaterialLibraryValues)
{
    std::vector<qv_ObjMaterial> materials;
    qv_readMaterialLibrary("Kd 1 1 1\n"                           // before any material: no one's
                           "newmtl  two words \r\n"
                           "Kd 2 -1 0.5 # clamped\n"
                           "Ka x 1 1\n"                           // not a number: skipped
                           "Ns -5\n"
                           "Tr 0.25\n"
                           "map_Kd -s 1 1 1 textures/wood.png\n"
                           "newmtl last\n"
                           "d 7\nNs 2000\nKs 0.5 0.25\n",
                           materials);
    ASSERT_EQ(materials.size(), 2u);
    const qv_Material defaults;
    const qv_ObjMaterial& first = materials[0];
    // Blanks around the name and the carriage return are dropped, the blank between the words
    // stays.
    EXPECT_EQ(first.name, "two words");
    EXPECT_DOUBLE_EQ(first.material.getDiffuse().getRed(), 1.0);
    EXPECT_DOUBLE_EQ(first.material.getDiffuse().getGreen(), 0.0);
    EXPECT_DOUBLE_EQ(first.material.getDiffuse().getBlue(), 0.5);
    EXPECT_DOUBLE_EQ(first.material.getAmbient().getRed(), defaults.getAmbient().getRed());
    EXPECT_DOUBLE_EQ(first.material.getShininess(), 0.0);
    // Tr is the opposite of alpha: 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(first.material.getAlpha(), 0.75);
    // The option -s and its three numbers are passed over, leaving just the file name.
    EXPECT_EQ(first.diffuseMap, "textures/wood.png");
    const qv_ObjMaterial& last = materials[1];
    EXPECT_DOUBLE_EQ(last.material.getAlpha(), 1.0);
    // Shininess is held to 0 to 128, so Ns 2000 ends at 128 as Ns -5 ended at 0 above.
    EXPECT_DOUBLE_EQ(last.material.getShininess(), 128.0);
    // Two numbers of three: the first stands for all.
    EXPECT_DOUBLE_EQ(last.material.getSpecular().getBlue(), 0.5);
    EXPECT_TRUE(last.diffuseMap.empty());
}

}  // namespace
