// Every mesh writer reports a failed save and never damages the file it would replace.
#include "qvtoolkit/formats/dxf/dxf_writer.h"
#include "qvtoolkit/formats/mqo/mqo_writer.h"
#include "qvtoolkit/formats/stl/stl_writer.h"
#include "qvtoolkit/formats/vrml/vrml_writer.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// One way of saving under test. The shared signature hides the extra arguments some savers take,
// and lambdas without captures convert to the plain function pointer.
struct Saver {
    const char* name;
    bool (*save)(qv_IndexFaceSet& mesh, const std::string& path);
};

const qv_Material& someMaterial()
{
    // Static because saveVRML is given its address: it is built at the first call and stays valid
    // until the program ends.
    static const qv_Material material;
    return material;
}

const Saver kSavers[] = {
    {"VRML", [](qv_IndexFaceSet& m, const std::string& p) { return m.saveVRML(p, &someMaterial(), 0); }},
    {"STL", [](qv_IndexFaceSet& m, const std::string& p) { return m.saveSTL(p); }},
    {"DXF triangles", [](qv_IndexFaceSet& m, const std::string& p) { return m.saveDXF(p, 1); }},
    {"DXF", [](qv_IndexFaceSet& m, const std::string& p) { return m.saveDXF(p, 0); }},
    {"Metasequoia", [](qv_IndexFaceSet& m, const std::string& p) { return m.saveMetasequoia(p); }},
};

TEST(MeshWriters, SaveReplacesAnExistingFileAndLeavesNothingElse)
{
    qv_IndexFaceSet mesh;
    buildTwoTriangles(mesh);
    for (const Saver& saver : kSavers) {
        ScratchDir folder;
        const std::string path = folder.file("mesh");
        putText(path, "old\n");
        EXPECT_TRUE(saver.save(mesh, path)) << saver.name;
        EXPECT_NE(fileText(path), "old\n") << saver.name;
        // The target must be alone in the folder, so a temporary file left beside it fails the
        // test. A new folder for each saver keeps one writer's leftovers from counting against the
        // next.
        EXPECT_EQ(folder.names(), std::vector<std::string>{"mesh"}) << saver.name;
    }
}

TEST(MeshWriters, TargetsThatCannotBeWrittenFail)
{
    qv_IndexFaceSet mesh;
    buildTwoTriangles(mesh);
    for (const Saver& saver : kSavers) {
        ScratchDir folder;
        ASSERT_EQ(mkdir(folder.file("dir").c_str(), 0755), 0);
        // The three targets fail in different ways: the parent folder does not exist, the path is
        // itself a folder, and the Linux device /dev/full answers writes with "no space left".
        EXPECT_FALSE(saver.save(mesh, folder.file("missing/mesh"))) << saver.name;
        EXPECT_FALSE(saver.save(mesh, folder.file("dir"))) << saver.name;
        EXPECT_FALSE(saver.save(mesh, "/dev/full")) << saver.name;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"dir"}) << saver.name;
        EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir"))) << saver.name;
    }
}

TEST(MeshWriters, WriteErrorKeepsTheOldFile)
{
    // The small mesh fails when the file is flushed, the large one on the way.
    qv_IndexFaceSet small;
    buildTwoTriangles(small);
    qv_IndexFaceSet large;
    // Fatal, because without a built sphere the large case would not test a failure on the way.
    ASSERT_TRUE(large.buildSphere(40, 1.0));
    for (const Saver& saver : kSavers) {
        for (qv_IndexFaceSet* mesh : {&small, &large}) {
            ScratchDir folder;
            const std::string path = folder.file("mesh");
            putText(path, "old\n");
            bool saved = true;
            {
                // The limit has its own block so that it ends before the checks and before the
                // next round writes its old file. saved is declared outside to outlive it.
                FileSizeLimit limit(64);
                ASSERT_TRUE(limit.active);
                saved = saver.save(*mesh, path);
            }
            EXPECT_FALSE(saved) << saver.name;
            EXPECT_EQ(fileText(path), "old\n") << saver.name;
            EXPECT_EQ(folder.names(), std::vector<std::string>{"mesh"}) << saver.name;
        }
    }
}

// No file stands at path beforehand and the four writers share one folder, so the empty listing at
// the end covers them all.
TEST(MeshWriters, WriterWithoutSourceFailsAndCreatesNothing)
{
    ScratchDir folder;
    const std::string path = folder.file("mesh");
    EXPECT_FALSE(qv_VRMLWriter(nullptr).write(path, nullptr));
    EXPECT_FALSE(qv_STLWriter(nullptr).write(path));
    EXPECT_FALSE(qv_DXFWriter(nullptr).write(path, 0));
    EXPECT_FALSE(qv_MQOWriter(nullptr).write(path));
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
