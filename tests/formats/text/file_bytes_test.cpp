// Every reader loads its file through qv_FileBytes: a regular file is mapped, what cannot be
// mapped (a pipe, a special file, a file whose size the system does not know) is copied, and
// a path that names a directory (its "size" is huge on some file systems) fails like any
// unreadable file, in the mapping form and in the copying form alike.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

const std::string kDirectory = QV_FIXTURE_DIR;
const std::string kModel = kDirectory + "/mqo/textured-cube.mqo";

std::string writeTemporary(const std::string& name, const std::string& content)
{
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return std::string();
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
    return path;
}

TEST(FileBytes, ADirectoryIsNoFile)
{
    std::vector<unsigned char> bytes = {1, 2, 3};
    EXPECT_FALSE(qv_readFileBytes(kDirectory, bytes));
    EXPECT_TRUE(bytes.empty());
    qv_FileBytes mapped;
    ASSERT_TRUE(mapped.load(kModel));
    EXPECT_FALSE(mapped.load(kDirectory));  // and what it held before is gone
    EXPECT_EQ(mapped.size(), 0u);

    qv_Image image(4, 4);
    EXPECT_FALSE(image.loadBMP(kDirectory));
    EXPECT_FALSE(image.loadPNG(kDirectory));
    EXPECT_FALSE(image.loadJPEG(kDirectory));
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(mesh.loadMetasequoia(kDirectory, "obj", 1, 1, 0));
}

TEST(FileBytes, AMissingFileFails)
{
    std::vector<unsigned char> bytes = {1};
    EXPECT_FALSE(qv_readFileBytes(kDirectory + "/no-such-file", bytes));
    EXPECT_TRUE(bytes.empty());
    qv_FileBytes mapped;
    EXPECT_FALSE(mapped.load(kDirectory + "/no-such-file"));
    EXPECT_EQ(mapped.size(), 0u);
}

TEST(FileBytes, ARegularFileIsMappedWhole)
{
    std::vector<unsigned char> copy;
    ASSERT_TRUE(qv_readFileBytes(kModel, copy));
    ASSERT_EQ(copy.size(), std::filesystem::file_size(kModel));
    const std::string text(copy.begin(), copy.end());
    EXPECT_EQ(text.rfind("Metasequoia Document", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "Eof\r\n");

    qv_FileBytes mapped;
    ASSERT_TRUE(mapped.load(kModel));
    EXPECT_TRUE(mapped.isMapped());
    EXPECT_EQ(mapped.view(), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()), text);

    // Moving hands the mapping over; the moved-from object is empty.
    qv_FileBytes moved(std::move(mapped));
    EXPECT_EQ(mapped.size(), 0u);
    EXPECT_FALSE(mapped.isMapped());
    EXPECT_EQ(moved.view(), text);
    qv_FileBytes assigned;
    ASSERT_TRUE(assigned.load(kDirectory + "/mqo/header-version-1.1.mqo"));
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), text);
}

// Files that cannot be mapped are copied: their bytes are the same either way.
TEST(FileBytes, WhatCannotBeMappedIsCopied)
{
    struct Case {
        const char* what;
        std::string path;
        bool expectContent;
    };
    const std::string empty = writeTemporary("qv_file_bytes_empty", "");
    ASSERT_FALSE(empty.empty());
    const Case cases[] = {
        {"an empty file", empty, false},
        {"a special file", "/dev/null", false},
        {"a file whose size is not known before reading", "/proc/self/status", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv_FileBytes bytes;
        ASSERT_TRUE(bytes.load(c.path));
        EXPECT_FALSE(bytes.isMapped());
        std::vector<unsigned char> copy;
        ASSERT_TRUE(qv_readFileBytes(c.path, copy));
        EXPECT_EQ(bytes.size() > 0, c.expectContent);
        if (c.path.rfind("/proc/", 0) != 0) {  // /proc contents change between two reads
            EXPECT_EQ(bytes.view(), std::string(copy.begin(), copy.end()));
        }
    }
    std::filesystem::remove(empty);
}

TEST(FileBytes, APipeIsReadToItsEnd)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string content = "QVM_HEADER_0.2\nthrough a pipe\n";
    ASSERT_EQ(write(ends[1], content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(ends[1]);
    qv_FileBytes bytes;
    ASSERT_TRUE(bytes.load("/proc/self/fd/" + std::to_string(ends[0])));
    close(ends[0]);
    EXPECT_FALSE(bytes.isMapped());
    EXPECT_EQ(bytes.view(), content);
}

}  // namespace
