#ifndef QV_TESTS_FORMATS_WRITER_CHECKS_H
#define QV_TESTS_FORMATS_WRITER_CHECKS_H

// Shared pieces of the mesh writer tests: the two small meshes every writer's expected
// texts were made from, files and folders to write into, and the checks of a read-back
// mesh against the mesh that was written.
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

inline std::string writerFixture(const std::string& path) { return std::string(QV_FIXTURE_DIR) + "/" + path; }

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void putText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The text that `save` (called with a file path) writes into a new folder; a marker
// text when it fails.
template <typename Save>
std::string savedText(Save save)
{
    ScratchDir folder;
    const std::string path = folder.file("saved");
    if (!save(path)) return "(the save failed)";
    return fileText(path);
}

// Lets no file of this process grow beyond `bytes` while it lives (writes beyond fail
// with "file too large" instead of a signal).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active = false;

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

// Two triangles (0, 1, 2) and (0, 2, 3) over positions that need every part of the number
// formats: signs, fractions below the printed precision, a large value.
inline void buildTwoTriangles(qv_IndexFaceSet& mesh)
{
    const qv_Vector positions[] = {{-1.5, 0.1, 2.25}, {1234.5, -0.0001, 0.0}, {1.0, 1.0, -0.5}, {0.0, 1.0, 0.001}};
    const int faces[] = {0, 1, 2, 0, 2, 3};
    ASSERT_TRUE(mesh.buildMesh(2, 3, faces, 4, positions, 0));
}

// Two quadrilaterals (0, 1, 2, 3) and (1, 4, 5, 2) sharing an edge.
inline void buildTwoQuads(qv_IndexFaceSet& mesh)
{
    const qv_Vector positions[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}, {4, 0, 1}, {4, 3, 1}};
    const int faces[] = {0, 1, 2, 3, 1, 4, 5, 2};
    ASSERT_TRUE(mesh.buildMesh(2, 4, faces, 6, positions, 0));
}

// Each corner of each face of `read` lies where the same corner of `written` lies, within
// `absolute` plus `relative` times the coordinate's size (the precision the format prints).
inline void expectSameFaceCorners(const qv_IndexFaceSet& written, const qv_IndexFaceSet& read, double absolute,
                                  double relative)
{
    ASSERT_EQ(read.getFaceCount(), written.getFaceCount());
    ASSERT_EQ(read.getCornerCount(), written.getCornerCount());
    for (int face = 0; face < written.getFaceCount(); ++face) {
        for (int k = 0; k < written.getCornerCount(); ++k) {
            const qv_Vector a = written.getVertexPosition(written.getFaceVertex(face, k));
            const qv_Vector b = read.getVertexPosition(read.getFaceVertex(face, k));
            const double as[3] = {a.x, a.y, a.z};
            const double bs[3] = {b.x, b.y, b.z};
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(bs[axis], as[axis], absolute + relative * std::fabs(as[axis]))
                    << "face " << face << " corner " << k << " axis " << axis;
        }
    }
}

// The same vertex ids face by face, and the same positions id by id.
inline void expectSameMesh(const qv_IndexFaceSet& written, const qv_IndexFaceSet& read, double absolute,
                           double relative)
{
    ASSERT_EQ(read.getVertexCount(), written.getVertexCount());
    expectSameFaceCorners(written, read, absolute, relative);
    for (int face = 0; face < written.getFaceCount(); ++face)
        for (int k = 0; k < written.getCornerCount(); ++k)
            EXPECT_EQ(read.getFaceVertex(face, k), written.getFaceVertex(face, k)) << "face " << face;
}

#endif
