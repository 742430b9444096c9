/*
 * Tests the five element types, both standing alone and linked into a tetrahedron: their defaults,
 * setters, comparison and normals. A normal is calculated on demand from the links and then kept,
 * together with flags for valid and failed. Either outcome stands until the normal is invalidated
 * or set again, so tests that change the geometry or links and want a new result must call
 * invalidateNormal first. A vertex takes its normal from the loops around it, and a loop from the
 * points of its ring, so a broken ring can make both fail.
 */
#include "qvtoolkit/solid/elements.h"

#include "tests/solid/tetrahedron.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Far tighter than the tolerance of vector equality, which still accepts a difference of 1e-7, so
// normals are compared with this value instead.
constexpr double kTol = 1e-12;

}  // namespace

TEST(SolidElements, StartFreshAndInitResetsEveryField)
{
    // A positive id is kept, while 0 and negative numbers become -1, the mark of an element
    // without an id. init applies the same rule, as the edge shows further down.
    qv_Vertex v(5);
    qv_Half h(0);
    qv_Edge e(2);
    qv_Loop l(3);
    qv_Shell s(-7);
    EXPECT_EQ(v.getID(), 5);
    EXPECT_EQ(h.getID(), -1);
    EXPECT_EQ(s.getID(), -1);
    EXPECT_EQ((std::vector<int>{v.getKind(), h.getKind(), e.getKind(), l.getKind(), s.getKind()}),
              (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(v.getObjectType(), QV_BASE_OBJECT);
    EXPECT_EQ(l.getObjectType(), QV_BASE_OBJECT);

    // Change everything, then re-initialise.
    v.setPosition(qv_Vector(1, 2, 3));
    v.setNormal(qv_Vector(0, 1, 0));
    v.setOneHalf(&h);
    v.setPointSize(2);
    v.setColorID(4);
    v.setColorFlag(0);
    v.setMark(1);
    v.setAttrII(1, 1);
    h.setVertex(&v);
    h.setNext(&h);
    h.setPrev(&h);
    h.setParentEdge(&e);
    h.setParentLoop(&l);
    e.setLeftHalf(&h);
    e.setRightHalf(&h);
    e.setValue(8);
    e.setLineWidth(3);
    l.setOneHalf(&h);
    l.setParentShell(&s);
    l.setNormal(qv_Vector(2, 0, 0));
    l.setValue(6);
    l.setRefID(9);
    l.setTesselation({qv_Vector(), qv_Vector(), qv_Vector()}, {1, 2, 3});
    s.setOneLoop(&l);

    v.init(3);
    h.init(4);
    e.init(0);
    l.init(6);
    s.init(7);
    EXPECT_EQ(v.getID(), 3);
    EXPECT_EQ(v.getMark(), 0);
    EXPECT_FALSE(v.existAttrII(1));
    EXPECT_EQ(v.getPosition(), qv_Vector());
    EXPECT_FALSE(v.hasNormal());
    // Neither valid nor failed: the state of a normal that has not been calculated yet. Summing
    // the flags checks both at once.
    EXPECT_EQ(v.getNormalValid() + v.getNormalFailed(), 0);
    EXPECT_EQ(v.getOneHalf(), nullptr);
    EXPECT_EQ(v.getPointSize(), -1.0);
    EXPECT_EQ(v.getColorID(), -1);
    EXPECT_EQ(v.getColorFlag(), 1);

    EXPECT_EQ(h.getID(), 4);
    EXPECT_TRUE(!h.getVertex() && !h.getNext() && !h.getPrev() && !h.getParentEdge() && !h.getParentLoop());

    EXPECT_EQ(e.getID(), -1);
    EXPECT_TRUE(!e.getLeftHalf() && !e.getRightHalf());
    EXPECT_EQ(e.getValue(), 0);
    EXPECT_EQ(e.getLineWidth(), -1.0);

    EXPECT_EQ(l.getOneHalf(), nullptr);
    EXPECT_EQ(l.getParentShell(), nullptr);
    EXPECT_EQ(l.getNormal(), qv_Vector());
    EXPECT_EQ(l.getNormalValid() + l.getNormalFailed() + l.getNormalExplicit(), 0);
    // A loop without a tesselation counts as dirty, so a fresh or re-initialised one starts with
    // 1.
    EXPECT_EQ(l.getTesselationDirty(), 1);
    EXPECT_TRUE(l.getTesselationPoints().empty() && l.getTesselationVertexIDs().empty());
    EXPECT_EQ(l.getValue(), 0);
    EXPECT_EQ(l.getRefID(), -1);

    EXPECT_EQ(s.getOneLoop(), nullptr);
}

// Anything below zero is stored as -1, so -0.5 and -3 both read back as -1. Zero is a real size
// and is kept.
TEST(SolidElements, NegativeSizesWidthsAndColourIdsMeanNone)
{
    qv_Vertex v;
    qv_Edge e;
    v.setPointSize(-0.5);
    e.setLineWidth(-3);
    v.setColorID(-9);
    EXPECT_EQ(v.getPointSize(), -1.0);
    EXPECT_EQ(e.getLineWidth(), -1.0);
    EXPECT_EQ(v.getColorID(), -1);
    v.setPointSize(0);
    e.setLineWidth(2.5);
    EXPECT_EQ(v.getPointSize(), 0.0);
    EXPECT_EQ(e.getLineWidth(), 2.5);
}

// A half finds its side by asking its parent edge. Swapping edge 1 therefore turns half 1 from
// left to right without touching the half, and a half with no edge is on neither side.
TEST(SolidElements, HalvesKnowTheirSideAndSettersReturnThePreviousLink)
{
    qv_DataBase db;
    Tetrahedron t = buildTetrahedron(db);
    EXPECT_TRUE(t.h[0]->isLeftHalf());
    EXPECT_FALSE(t.h[0]->isRightHalf());
    EXPECT_TRUE(t.h[5]->isRightHalf());
    EXPECT_FALSE(t.h[5]->isLeftHalf());
    qv_Half loose;
    EXPECT_FALSE(loose.isLeftHalf() || loose.isRightHalf());

    t.e[0]->swap();
    EXPECT_EQ(t.e[0]->getLeftHalf(), t.h[5]);
    EXPECT_EQ(t.e[0]->getRightHalf(), t.h[0]);
    EXPECT_TRUE(t.h[0]->isRightHalf());

    // Each setter hands back the link it replaces, which is null the first time, so a caller can
    // restore or clean up the old one.
    EXPECT_EQ(loose.setNext(t.h[1]), nullptr);
    EXPECT_EQ(loose.setNext(t.h[2]), t.h[1]);
    EXPECT_EQ(loose.setPrev(t.h[3]), nullptr);
    EXPECT_EQ(loose.setVertex(t.v[0]), nullptr);
    EXPECT_EQ(loose.setVertex(nullptr), t.v[0]);
    EXPECT_EQ(loose.setParentEdge(t.e[1]), nullptr);
    EXPECT_EQ(loose.setParentLoop(t.l[2]), nullptr);
    EXPECT_EQ(loose.setParentLoop(nullptr), t.l[2]);
}

// The elements compared live in different databases, so their pointers always differ; only the ids
// behind the links can match.
TEST(SolidElements, EqualityComparesIdsAndLinkIds)
{
    qv_DataBase a;
    qv_DataBase b;
    Tetrahedron ta = buildTetrahedron(a);
    Tetrahedron tb = buildTetrahedron(b);
    EXPECT_TRUE(ta.v[0]->equals(*tb.v[0]));
    EXPECT_TRUE(ta.h[4]->equals(*tb.h[4]));
    EXPECT_TRUE(ta.e[2]->equals(*tb.e[2]));
    EXPECT_TRUE(ta.l[3]->equals(*tb.l[3]));
    EXPECT_TRUE(ta.s->equals(*tb.s));
    EXPECT_FALSE(ta.v[0]->equals(*tb.v[1]));  // ids differ
    EXPECT_FALSE(ta.h[4]->equals(*tb.h[5]));

    tb.h[4]->setParentLoop(nullptr);
    EXPECT_FALSE(ta.h[4]->equals(*tb.h[4]));
    ta.h[4]->setParentLoop(nullptr);
    EXPECT_TRUE(ta.h[4]->equals(*tb.h[4]));  // both without a loop
    tb.e[2]->swap();
    EXPECT_FALSE(ta.e[2]->equals(*tb.e[2]));
    // The two offsets enclose the tolerance: 1e-5 counts as a move, 1e-7 does not.
    tb.v[0]->setPosition(qv_Vector(1, 1, 1 + 1e-5));
    EXPECT_FALSE(ta.v[0]->equals(*tb.v[0]));
    tb.v[0]->setPosition(qv_Vector(1, 1, 1 + 1e-7));
    EXPECT_TRUE(ta.v[0]->equals(*tb.v[0]));  // within the vector tolerance
    tb.l[3]->setOneHalf(tb.h[10]);
    EXPECT_FALSE(ta.l[3]->equals(*tb.l[3]));
    tb.s->setOneLoop(nullptr);
    EXPECT_FALSE(ta.s->equals(*tb.s));

    // A link to a deleted element counts as no link; deleted elements equal each other.
    b.deleteVertex(1);
    // Deleting vertex 1 does not clear the pointers to it. The half still holds the old object,
    // yet it equals a half whose link is really null.
    EXPECT_EQ(tb.h[0]->getVertex(), tb.v[0]);
    ta.h[0]->setVertex(nullptr);
    EXPECT_TRUE(ta.h[0]->equals(*tb.h[0]));
    // These were different vertices, 2 in one database and 1 in the other, but once deleted
    // neither has an id to tell them apart.
    a.deleteVertex(2);
    EXPECT_TRUE(ta.v[1]->equals(*tb.v[0]));
}

TEST(SolidVertexNormal, ExplicitNormalIsNormalisedOrFails)
{
    qv_Vertex v(1);
    // The vector has length 5, so it is stored as (0, 0.6, 0.8).
    v.setNormal(qv_Vector(0, 3, 4));
    EXPECT_EQ(v.getNormalValid(), 1);
    EXPECT_EQ(v.getNormalFailed(), 0);
    EXPECT_VECTOR_NEAR(v.getNormal(), qv_Vector(0, 0.6, 0.8), kTol);
    // A zero vector has no direction to normalise, so the normal is marked as failed rather than
    // valid.
    v.setNormal(qv_Vector());
    EXPECT_EQ(v.getNormalValid(), 0);
    EXPECT_EQ(v.getNormalFailed(), 1);
    EXPECT_FALSE(v.calcNormal());  // the failed state stands until invalidated

    // Asking for a normal that cannot be calculated gives (0, 0, 1) and stores it, which is why
    // hasNormal changes. It tells whether a vector is stored, not whether that vector is valid.
    qv_Vertex fresh;
    EXPECT_FALSE(fresh.hasNormal());
    EXPECT_VECTOR_NEAR(fresh.getNormal(), qv_Vector(0, 0, 1), kTol);
    EXPECT_TRUE(fresh.hasNormal());
}

TEST(SolidVertexNormal, AveragesTheFacesAroundTheVertex)
{
    qv_DataBase db;
    Tetrahedron t = buildTetrahedron(db);
    // Each component of the unit vector along (1, 1, 1), about 0.57735.
    const double k = 1.0 / std::sqrt(3.0);
    // The sides from the first point are (0, -2, -2) and (-2, 0, -2). Their cross product is (4,
    // 4, -4), which has unit length as (k, k, -k). Reversing the ring would turn the sign.
    ASSERT_TRUE(t.l[0]->calcNormal());
    // face (1,1,1) (1,-1,-1) (-1,1,-1), outwards
    EXPECT_VECTOR_NEAR(t.l[0]->getNormal(), qv_Vector(k, k, -k), kTol);
    // The three faces at vertex 1 have the normals (k, k, -k), (k, -k, k) and (-k, k, k). Their
    // sum is (k, k, k), already of unit length.
    ASSERT_TRUE(t.v[0]->calcNormal());
    EXPECT_EQ(t.v[0]->getNormalValid(), 1);
    EXPECT_VECTOR_NEAR(t.v[0]->getNormal(), qv_Vector(k, k, k), kTol);
    ASSERT_TRUE(t.v[3]->calcNormal());
    EXPECT_VECTOR_NEAR(t.v[3]->getNormal(), qv_Vector(-k, -k, k), kTol);

    // The cached normal is used until it is invalidated.
    t.v[0]->setPosition(qv_Vector(3, 3, 3));
    EXPECT_TRUE(t.v[0]->calcNormal());
    EXPECT_VECTOR_NEAR(t.v[0]->getNormal(), qv_Vector(k, k, k), kTol);
    CapturedOutput out;
    t.v[0]->Print();
    // Index 2 is the normal, after the header and the position; it prints with six significant
    // digits.
    EXPECT_EQ(out.takeErrors()[2], "\tnorm = (0.57735, 0.57735, 0.57735)");
}

TEST(SolidVertexNormal, UndefinedCases)
{
    {
        SCOPED_TRACE("no one half");
        qv_Vertex v(1);
        EXPECT_FALSE(v.calcNormal());
        EXPECT_EQ(v.getNormalFailed(), 1);
        EXPECT_FALSE(v.hasNormal());
        // Stores a vector before the calculation fails. Invalidating drops the valid state but not
        // the vector, and the failure then replaces it.
        v.setNormal(qv_Vector(1, 0, 0));
        v.invalidateNormal();
        EXPECT_FALSE(v.calcNormal());
        EXPECT_VECTOR_NEAR(v.getNormal(), qv_Vector(0, 0, 1), kTol);  // a cached vector becomes (0, 0, 1)
    }
    {
        SCOPED_TRACE("no face around the vertex");
        qv_DataBase db;
        Tetrahedron t = buildTetrahedron(db);
        // The ring links stay intact, so the vertex can be walked around, but no half leads to a
        // loop that could supply a normal.
        for (qv_Half* h : t.h) h->setParentLoop(nullptr);
        EXPECT_FALSE(t.v[0]->calcNormal());
        EXPECT_EQ(t.v[0]->getNormalFailed(), 1);
    }
    {
        SCOPED_TRACE("a face without a normal");
        qv_DataBase db;
        Tetrahedron t = buildTetrahedron(db);
        // Puts vertex 2 on top of vertex 1. The triangle of loop 1 loses its area, so its cross
        // product is zero. The vertex asks that loop for its normal, which is why the loop is
        // marked as failed too.
        t.v[1]->setPosition(t.v[0]->getPosition());
        t.v[0]->setNormal(qv_Vector(1, 0, 0));
        t.v[0]->invalidateNormal();
        EXPECT_FALSE(t.v[0]->calcNormal());
        EXPECT_EQ(t.l[0]->getNormalFailed(), 1);
        EXPECT_VECTOR_NEAR(t.v[0]->getNormal(), qv_Vector(0, 0, 1), kTol);
    }
    {
        SCOPED_TRACE("the fan is open");
        qv_DataBase db;
        Tetrahedron t = buildTetrahedron(db);
        t.h[5]->setNext(nullptr);  // half 6, the way back over edge 1
        EXPECT_FALSE(t.v[0]->calcNormal());
        EXPECT_EQ(t.v[0]->getNormalFailed(), 1);
        // Now the walk cannot even leave half 1, since it crosses to the next face through the
        // edge. Invalidating first is needed, or the failure from the previous step would simply
        // be returned.
        t.h[0]->setParentEdge(nullptr);
        t.v[0]->invalidateNormal();
        EXPECT_FALSE(t.v[0]->calcNormal());
        EXPECT_EQ(t.v[0]->getNormalFailed(), 1);
    }
}

TEST(SolidVertexNormal, BrokenRingsAreWalkedOnceAndReported)
{
    qv_DataBase db;
    Tetrahedron t = buildTetrahedron(db);
    // Calculates the loop normals while the rings are still whole. They are kept, so the vertex
    // walk does not have to go round the broken ring of loop 1, which would add an error of its
    // own.
    for (qv_Loop* l : t.l) ASSERT_TRUE(l->calcNormal());
    // Around vertex 1 the walk goes 1, 4, 7 and back over half 3; sending half 3 on to half 4
    // makes it circle 4, 7, 4, ... without ever meeting half 1 again.
    t.h[2]->setNext(t.h[3]);
    CapturedOutput out;
    EXPECT_FALSE(t.v[0]->calcNormal());
    EXPECT_EQ(t.v[0]->getNormalFailed(), 1);
    // Half 4 is the first one met twice, so it is the one named, although the wrong link sits on
    // half 3.
    EXPECT_EQ(out.takeErrors(), Lines{"qv_Vertex::calcNormal -- ErrorCode 1\nVertex[1] ... Half[4] Ring ERROR"});

    // Loop 1's ring now runs 1, 2, 3, 4, 5, 6, 4, ...
    t.l[0]->invalidateNormal();
    EXPECT_FALSE(t.l[0]->calcNormal());
    EXPECT_EQ(t.l[0]->getNormalFailed(), 1);
    EXPECT_EQ(out.takeErrors(), Lines{"qv_Loop::calcNormal -- ErrorCode 1\nLoop[1] ... Half[4] Ring ERROR"});
}

TEST(SolidLoop, NormalAndTesselation)
{
    qv_Loop l(1);
    EXPECT_FALSE(l.calcNormal());  // no ring
    EXPECT_EQ(l.getNormalFailed(), 1);
    // An explicit normal needs no ring: it is made unit length, marked as valid and explicit, and
    // returned by calcNormal as it stands.
    l.setNormal(qv_Vector(0, 0, -2));
    EXPECT_EQ(l.getNormalValid(), 1);
    EXPECT_EQ(l.getNormalExplicit(), 1);
    EXPECT_TRUE(l.calcNormal());
    EXPECT_VECTOR_NEAR(l.getNormal(), qv_Vector(0, 0, -1), kTol);
    // Also takes away the explicit mark, so the next calculation turns to the ring, which this
    // loop does not have.
    l.invalidateNormal();
    EXPECT_EQ(l.getNormalExplicit(), 0);
    EXPECT_FALSE(l.calcNormal());

    EXPECT_FALSE(l.setTesselation({qv_Vector(), qv_Vector()}, {1, 2}));  // not a whole triangle
    // Three points make a triangle, but there must be one vertex id for each point. Both refused
    // calls leave the loop dirty.
    EXPECT_FALSE(l.setTesselation({qv_Vector(), qv_Vector(), qv_Vector()}, {1, 2}));
    EXPECT_EQ(l.getTesselationDirty(), 1);
    // An id of -1 is accepted and kept in the list beside real vertex ids. Success clears the
    // dirty flag.
    EXPECT_TRUE(l.setTesselation({qv_Vector(), qv_Vector(1, 0, 0), qv_Vector(0, 1, 0)}, {1, -1, 3}));
    EXPECT_EQ(l.getTesselationDirty(), 0);
    EXPECT_EQ(l.getTesselationVertexIDs(), (std::vector<std::int32_t>{1, -1, 3}));
    l.setTesselationDirty();
    EXPECT_EQ(l.getTesselationDirty(), 1);
}
