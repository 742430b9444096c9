#ifndef QV_TESTS_MODEL_MQO_CHECKS_H
#define QV_TESTS_MODEL_MQO_CHECKS_H

// The Metasequoia fixtures, small model texts, and the exact checks of what the reader stores.
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::string mqoFixture(const std::string& name) { return std::string(QV_FIXTURE_DIR) + "/mqo/" + name; }

inline std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A model text with one object "obj" holding the given chunks.
inline std::string model(const std::string& objectChunks, const std::string& materialChunk = "")
{
    return "Metasequoia Document\nFormat Text Ver 1.0\n" + materialChunk + "Object \"obj\" {\n" +
           objectChunks + "}\nEof\n";
}

const std::string TRIANGLE_VERTICES = "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\n";
const std::string QUAD_VERTICES = "vertex 4 {\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n}\n";

inline bool readMesh(qv_IndexFaceSet& mesh, const std::string& text, int filter = -1, int seams = 1,
                     int perFace = 0, const char* object = "obj")
{
    return mesh.loadMetasequoiaData(text.c_str(), object, filter, 1, seams, perFace);
}

// The vertices of a mesh face, 0-based.
inline std::vector<int> faceVertices(const qv_IndexFaceSet& mesh, int face)
{
    std::vector<int> out;
    for (int k = 0; k < (mesh.getFaceType() == 2 ? 4 : 3); ++k) out.push_back(mesh.getFaceVertex(face, k));
    return out;
}

// Coordinates are stored as floats.
inline void expectCoord(const qv_UVCoord& c, float u, float v)
{
    EXPECT_FLOAT_EQ(c.x, u);
    EXPECT_FLOAT_EQ(c.y, v);
}

#endif
