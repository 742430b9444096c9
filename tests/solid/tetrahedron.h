#ifndef QV_TESTS_SOLID_TETRAHEDRON_H
#define QV_TESTS_SOLID_TETRAHEDRON_H

#include "qvtoolkit/solid/database.h"

#include <algorithm>
#include <map>
#include <utility>

// A tetrahedron built by hand: corners (1,1,1), (1,-1,-1), (-1,1,-1), (-1,-1,1) (centred on
// the origin), faces counter-clockwise seen from outside. Ids, in creation order:
//   vertices 1..4; loops 1..4 for the faces (0,1,2), (0,3,1), (0,2,3), (1,3,2) by corner
//   index; halves 3f+1..3f+3 for face f, starting at its corners in that order; edges 1..6 in
//   the order their first half appears (that half is the left one); shell 1.
// So vertex 1 has one half 1; half 1 (1 -> 2) is edge 1's left half and half 6 (2 -> 1) its
// right half; the faces around vertex 1 are loops 1, 2 and 3.
struct Tetrahedron {
    qv_Vertex* v[4];
    qv_Half* h[12];
    qv_Edge* e[6];
    qv_Loop* l[4];
    qv_Shell* s;
};

inline Tetrahedron buildTetrahedron(qv_DataBase& db)
{
    static const double corners[4][3] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    static const int faces[4][3] = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    Tetrahedron t{};
    for (int i = 0; i < 4; ++i) {
        t.v[i] = db.newVertex();
        t.v[i]->setPosition(qv_Vector(corners[i][0], corners[i][1], corners[i][2]));
    }
    t.s = db.newShell();
    std::map<std::pair<int, int>, qv_Edge*> edgeOf;
    int edgeCount = 0;
    for (int f = 0; f < 4; ++f) {
        qv_Loop* loop = t.l[f] = db.newLoop();
        loop->setParentShell(t.s);
        for (int k = 0; k < 3; ++k) {
            qv_Half* half = t.h[3 * f + k] = db.newHalf();
            qv_Vertex* start = t.v[faces[f][k]];
            half->setVertex(start);
            half->setParentLoop(loop);
            if (!start->getOneHalf()) start->setOneHalf(half);
            const int a = faces[f][k];
            const int b = faces[f][(k + 1) % 3];
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            if (qv_Edge* edge = edgeOf[key]) {
                edge->setRightHalf(half);
                half->setParentEdge(edge);
            } else {
                edge = edgeOf[key] = t.e[edgeCount++] = db.newEdge();
                edge->setLeftHalf(half);
                half->setParentEdge(edge);
            }
        }
        for (int k = 0; k < 3; ++k) {
            t.h[3 * f + k]->setNext(t.h[3 * f + (k + 1) % 3]);
            t.h[3 * f + k]->setPrev(t.h[3 * f + (k + 2) % 3]);
        }
        loop->setOneHalf(t.h[3 * f]);
    }
    t.s->setOneLoop(t.l[0]);
    return t;
}

#endif
