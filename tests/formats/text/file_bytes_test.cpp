// Every reader loads its file through qv_readFileBytes: a path that names a directory (its
// "size" is huge on some file systems) must fail like any unreadable file, without sizing a
// buffer from it.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kDirectory = QV_FIXTURE_DIR;

TEST(FileBytes, ADirectoryIsNoFile)
{
    std::vector<unsigned char> bytes = {1, 2, 3};
    EXPECT_FALSE(qv_readFileBytes(kDirectory, bytes));
    EXPECT_TRUE(bytes.empty());

    qv_Image image(4, 4);
    EXPECT_FALSE(image.loadBMP(kDirectory));
    EXPECT_FALSE(image.loadPNG(kDirectory));
    EXPECT_FALSE(image.loadJPEG(kDirectory));
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(mesh.loadMetasequoia(kDirectory, "obj", 1, 1, 0));
}

TEST(FileBytes, ARegularFileIsReadWhole)
{
    const std::string path = kDirectory + "/mqo/textured-cube.mqo";
    std::vector<unsigned char> bytes;
    ASSERT_TRUE(qv_readFileBytes(path, bytes));
    ASSERT_EQ(bytes.size(), std::filesystem::file_size(path));
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind("Metasequoia Document", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "Eof\r\n");
}

}  // namespace
