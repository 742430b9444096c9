#ifndef QV_TESTS_RENDER_MESH_BUILDERS_H
#define QV_TESTS_RENDER_MESH_BUILDERS_H

// Small meshes for the drawing tests, all facing +z (towards the viewer) unless said.

#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include <gtest/gtest.h>

#include <vector>

// One quadrilateral over the square [x0, x1] x [y0, y1] at height z; reversed turns it away.
inline void buildQuad(qv_IndexFaceSet& mesh, double x0, double y0, double x1, double y1, double z = 0,
                      bool reversed = false)
{
    const qv_Vector p[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    const int forward[4] = {0, 1, 2, 3};
    const int backward[4] = {0, 3, 2, 1};
    ASSERT_TRUE(mesh.buildMesh(1, 4, reversed ? backward : forward, 4, p, 0));
}

// Two by two quadrilaterals over [-1, 1]^2: face 0 bottom left, 1 bottom right, 2 top left,
// 3 top right. Vertex i is at (i % 3 - 1, i / 3 - 1).
inline void buildGrid(qv_IndexFaceSet& mesh)
{
    std::vector<qv_Vector> p;
    for (int i = 0; i < 9; ++i) p.emplace_back(i % 3 - 1, i / 3 - 1, 0);
    const int faces[16] = {0, 1, 4, 3, 1, 2, 5, 4, 3, 4, 7, 6, 4, 5, 8, 7};
    ASSERT_TRUE(mesh.buildMesh(4, 4, faces, 9, p.data(), 0));
}

// A roof: two quadrilaterals meeting at a ridge along y at x = 0 (height 0.5), their outer
// edges at x = -1 and x = 1 (height 0). The left face leans towards -x, the right towards +x.
inline void buildRoof(qv_IndexFaceSet& mesh)
{
    const qv_Vector p[6] = {{-1, -1, 0}, {0, -1, 0.5}, {0, 1, 0.5}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
    const int faces[8] = {0, 1, 2, 3, 1, 4, 5, 2};
    ASSERT_TRUE(mesh.buildMesh(2, 4, faces, 6, p, 0));
}

inline qv_Material makeMaterial(double ar, double ag, double ab, double dr = 0, double dg = 0, double db = 0)
{
    qv_Material m;
    m.setAmbient(ar, ag, ab);
    m.setDiffuse(dr, dg, db);
    m.setSpecular(0, 0, 0);
    return m;
}

#endif
