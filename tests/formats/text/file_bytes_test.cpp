// Every reader loads its file through qv_FileBytes: a regular file is read whole into memory
// of the loader's own (so that another program cutting the file short cannot take bytes
// away while they are parsed), what has no known size (a pipe, a special file, a file in
// /proc) is read to its end, and a path that names a directory (its "size" is huge on some
// file systems) fails like any unreadable file, in both forms alike.
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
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

TEST(FileBytes, ARegularFileIsReadWhole)
{
    std::vector<unsigned char> copy;
    ASSERT_TRUE(qv_readFileBytes(kModel, copy));
    ASSERT_EQ(copy.size(), std::filesystem::file_size(kModel));
    const std::string text(copy.begin(), copy.end());
    EXPECT_EQ(text.rfind("Metasequoia Document", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "Eof\r\n");

    qv_FileBytes mapped;
    ASSERT_TRUE(mapped.load(kModel));
    EXPECT_EQ(mapped.view(), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()), text);

    // Moving hands the bytes over; the moved-from object is empty.
    qv_FileBytes moved(std::move(mapped));
    EXPECT_EQ(mapped.size(), 0u);
    EXPECT_EQ(moved.view(), text);
    qv_FileBytes assigned;
    ASSERT_TRUE(assigned.load(kDirectory + "/mqo/header-version-1.1.mqo"));
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), text);
}

// Files without a known size are read to their end: their bytes are the same either way.
TEST(FileBytes, WhatHasNoKnownSizeIsReadToItsEnd)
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
    EXPECT_EQ(bytes.view(), content);
}

// Bytes that differ from place to place, so that a shifted or missing page shows.
std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096) % 251);
    return bytes;
}

// Another program cuts the file (an exporter rewriting it) after it was loaded: the loaded
// bytes stay whole and readable. A mapping of the file would lose the cut pages, and reading
// them would kill the process; the check runs in a child process so that such a death is a
// failure of this test alone.
TEST(FileBytes, AFileCutAfterLoadingKeepsItsBytes)
{
    ScratchDir scratch;
    const std::string path = scratch.file("cut-after-loading.bin");
    const std::string content = patternBytes(3 << 20);
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
        ASSERT_EQ(std::fclose(file), 0);
    }
    EXPECT_EXIT(
        {
            qv_FileBytes bytes;
            if (!bytes.load(path)) std::_Exit(2);
            std::filesystem::resize_file(path, 0);
            std::_Exit(bytes.view() == content ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A thread that, until it is stopped, cuts the file to nothing and writes its content again
// in pieces, as an exporter rewriting a file does. The file never has a gap: whatever is
// in it at any moment is the content's beginning.
class FileCutter {
public:
    FileCutter(std::string path, std::string content) : path(std::move(path)), content(std::move(content))
    {
        rewrite();
        count = 0;  // the rewrites while loads run
        worker = std::thread([this] {
            while (!stop) rewrite();
        });
    }
    ~FileCutter()
    {
        stop = true;
        worker.join();
    }
    // Whether the loads should go on after `round` of them: until at least `rounds` ran and
    // the file was rewritten kRewrites times during them (however the threads are
    // scheduled), for a minute at most.
    bool goOn(int round, int rounds) const
    {
        return (round < rounds || count < kRewrites) && std::chrono::steady_clock::now() < deadline;
    }
    int rewrites() const { return count; }
    static constexpr int kRewrites = 5;

private:
    void rewrite()
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");  // cuts the file to nothing
        if (!file) return;
        for (std::size_t at = 0; at < content.size(); at += 65536)
            std::fwrite(content.data() + at, 1, std::min<std::size_t>(65536, content.size() - at), file);
        std::fclose(file);
        ++count;
    }

    const std::string path;
    const std::string content;
    std::atomic<bool> stop{false};
    std::atomic<int> count{0};
    const std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::thread worker;
};

// Loads while another thread cuts and rewrites the file: no load crashes, and each gives
// as many of the file's first bytes as were there while it read.
TEST(FileBytes, AFileCutWhileItIsReadIsReadShort)
{
    ScratchDir scratch;
    const std::string path = scratch.file("cut-while-reading.bin");
    const std::string content = patternBytes(4 << 20);
    int shortReads = 0;
    {
        FileCutter cutter(path, content);
        for (int round = 0; cutter.goOn(round, 200); ++round) {
            qv_FileBytes bytes;
            ASSERT_TRUE(bytes.load(path));
            ASSERT_LE(bytes.size(), content.size());
            ASSERT_EQ(bytes.view(), std::string_view(content).substr(0, bytes.size())) << "round " << round;
            if (bytes.size() < content.size()) ++shortReads;
        }
        EXPECT_GE(cutter.rewrites(), FileCutter::kRewrites);
    }
    RecordProperty("short_reads", shortReads);
}

// The same through a mesh reader, on an STL file as the exporter writes it: each load
// either fails or gives at most the file's triangles; once the file stays whole, all.
TEST(FileBytes, AModelCutWhileItIsReadFailsOrReadsShort)
{
    ScratchDir scratch;
    const int cells = 120;  // 28,800 triangles, about 7 MB of text
    std::vector<qv_Vector> positions;
    qv_IndexFaceSet::PolygonList polygons;
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x) positions.push_back(qv_Vector(x, y, (x * y) % 7));
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const int corner = y * (cells + 1) + x + 1;  // 1-based
            polygons.push_back({corner, corner + 1, corner + cells + 2});
            polygons.push_back({corner, corner + cells + 2, corner + cells + 1});
        }
    }
    qv_IndexFaceSet grid;
    ASSERT_TRUE(grid.buildMesh(positions, polygons, nullptr, 0));
    const std::string written = scratch.file("grid-written.stl");
    ASSERT_TRUE(grid.saveSTL(written));
    std::string content;
    {
        qv_FileBytes bytes;
        ASSERT_TRUE(bytes.load(written));
        content = std::string(bytes.view());
    }

    const std::string path = scratch.file("cut-while-reading.stl");
    const int faces = 2 * cells * cells;
    {
        FileCutter cutter(path, content);
        for (int round = 0; cutter.goOn(round, 20); ++round) {
            qv_IndexFaceSet mesh;
            if (mesh.loadSTL(path, 0, 0.0)) {
                EXPECT_LE(mesh.getFaceCount(), faces) << "round " << round;
            }
        }
        EXPECT_GE(cutter.rewrites(), FileCutter::kRewrites);
    }
    qv_IndexFaceSet whole;
    ASSERT_TRUE(whole.loadSTL(path, 0, 0.0));
    EXPECT_EQ(whole.getFaceCount(), faces);
}

}  // namespace
