#ifndef QV_TESTS_FORMATS_X_X_CHECKS_H
#define QV_TESTS_FORMATS_X_X_CHECKS_H

// Shared pieces of the DirectX and BVH reader tests: fixture paths, whole-file text and matrix
// checks.
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/parser_data.h"

#include "tests/support/compare.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string xFixture(const std::string& name) { return std::string(QV_FIXTURE_DIR) + "/x/" + name; }
inline std::string bvhFixture(const std::string& name) { return std::string(QV_FIXTURE_DIR) + "/bvh/" + name; }

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text with the first occurrence of `from` replaced (the test fails when it is absent).
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

inline void expectMatrixNear(const qv_RigidMatrix& a, const qv_RigidMatrix& b, double tolerance = 1e-9)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "row " << r << " column " << c;
    }
}

inline qv_Matrix translation(double x, double y, double z)
{
    qv_Matrix m;
    m.setTranslation(x, y, z);
    return m;
}

#endif
