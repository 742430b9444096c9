/*
 * Tests the element database through hand-built tetrahedra whose links are then broken, deleted,
 * printed or copied. Most tests keep both the database and the struct of raw pointers from
 * buildTetrahedron, changing elements through the pointers and observing the effect through the
 * database. Pointer arrays count from 0 and ids from 1, so t.h[5] is half 6. Error and print text
 * is gathered by a CapturedOutput, which has to exist before the call under test; takeErrors hands
 * over what has come in and empties it, so one capture can serve several steps in turn.
 */
#include "qvtoolkit/solid/database.h"

#include "tests/solid/tetrahedron.h"
#include "tests/support/captured_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Header and message are joined by a newline inside one string because a reported error is
// captured as a single entry. Printed elements differ: there, each line is an entry of its own.
std::string report(const std::string& where, int code, const std::string& message)
{
    return where + " -- ErrorCode " + std::to_string(code) + "\n" + message;
}

// Every link of every element in use points to an element in use of the same database.
void expectLinksStayInside(const qv_DataBase& db)
{
    // A null link passes, since an element may lack a link; any other pointer must be known to
    // this database. The auto parameter lets one lambda serve all five element types.
    auto inside = [&db](const auto* link) { return !link || db.exists(link); };
    // Passing null starts the walk at the first element in use, and a null result ends it. Deleted
    // ids are stepped over, so the links of deleted elements are not examined.
    for (const qv_Vertex* v = db.nextVertex(nullptr); v; v = db.nextVertex(v))
        EXPECT_TRUE(inside(v->getOneHalf())) << "vertex " << v->getID();
    // The five links share one expectation, so a failure names the half but not which of its links
    // leads outside.
    for (const qv_Half* h = db.nextHalf(nullptr); h; h = db.nextHalf(h)) {
        EXPECT_TRUE(inside(h->getVertex()) && inside(h->getNext()) && inside(h->getPrev()) &&
                    inside(h->getParentEdge()) && inside(h->getParentLoop()))
            << "half " << h->getID();
    }
    for (const qv_Edge* e = db.nextEdge(nullptr); e; e = db.nextEdge(e))
        EXPECT_TRUE(inside(e->getLeftHalf()) && inside(e->getRightHalf())) << "edge " << e->getID();
    for (const qv_Loop* l = db.nextLoop(nullptr); l; l = db.nextLoop(l))
        EXPECT_TRUE(inside(l->getOneHalf()) && inside(l->getParentShell())) << "loop " << l->getID();
    for (const qv_Shell* s = db.nextShell(nullptr); s; s = db.nextShell(s))
        EXPECT_TRUE(inside(s->getOneLoop())) << "shell " << s->getID();
}

// Gathers ids in walk order, which makes gaps left by deletions visible: after deleting vertex 2
// of three the result is {1, 3}.
std::vector<std::int32_t> vertexIDs(const qv_DataBase& db)
{
    std::vector<std::int32_t> ids;
    for (const qv_Vertex* v = db.nextVertex(nullptr); v; v = db.nextVertex(v)) ids.push_back(v->getID());
    return ids;
}

}  // namespace

TEST(SolidDataBase, HandBuiltTetrahedronPassesEveryCheck)
{
    qv_DataBase db;
    buildTetrahedron(db);
    // The counts agree with each other: four triangles of three halves give 12 halves, and two
    // halves per edge give 6 edges.
    EXPECT_EQ(db.getVertexCount(), 4);
    EXPECT_EQ(db.getHalfCount(), 12);
    EXPECT_EQ(db.getEdgeCount(), 6);
    EXPECT_EQ(db.getLoopCount(), 4);
    EXPECT_EQ(db.getShellCount(), 1);

    // Created before the checks so that anything they report is collected. The comparison with an
    // empty list below then proves that they pass silently, not just that they return true.
    CapturedOutput out;
    EXPECT_TRUE(db.checkAll());
    for (std::int32_t id = 1; id <= 12; ++id) EXPECT_TRUE(db.HCheck(id));
    EXPECT_TRUE(db.VCheck(4));
    EXPECT_TRUE(db.ECheck(6));
    EXPECT_TRUE(db.LCheck(4));
    EXPECT_TRUE(db.SCheck(1));
    EXPECT_EQ(out.takeErrors(), Lines{});

    // With no element in use there is nothing that could fail, so checkAll returns true.
    qv_DataBase empty;
    EXPECT_TRUE(empty.checkAll());
}

// Every row damages a fresh tetrahedron and names the one check that must notice it. Messages
// carry ids, so breaking a link with t.h[1] shows up as Half[2].
TEST(SolidDataBase, EachBrokenLinkIsReportedWithItsMessageAndCode)
{
    // One way to damage the tetrahedron: breakLink works on the raw pointers, check then looks up
    // the element by id in the database that owns it, and error is the full expected entry, header
    // included.
    struct Case {
        const char* what;
        std::function<void(Tetrahedron&)> breakLink;
        std::function<bool(const qv_DataBase&)> check;
        std::string error;
    };
    // The error code tells which condition failed. For a loop, 1 means its one half is missing or
    // belongs elsewhere, 2 a ring half in another loop, 3 a missing next, and 4 a next whose prev
    // does not lead back. Reordering the conditions in a check can change which code a row gets.
    const std::vector<Case> cases = {
        {"vertex's one half starts elsewhere", [](Tetrahedron& t) { t.v[0]->setOneHalf(t.h[1]); },
         [](const qv_DataBase& db) { return db.VCheck(1); },
         report("qv_Vertex::Check", 1, "Vertex[1] ... Half[2] ERROR")},
        {"half's next has another prev", [](Tetrahedron& t) { t.h[0]->setNext(t.h[2]); },
         [](const qv_DataBase& db) { return db.HCheck(1); },
         report("qv_Half::Check", 1, "Half[1] ... next[3] ERROR!!")},
        {"half's prev has another next", [](Tetrahedron& t) { t.h[0]->setPrev(t.h[1]); },
         [](const qv_DataBase& db) { return db.HCheck(1); },
         report("qv_Half::Check", 2, "Half[1] ... prev[2] ERROR!!")},
        {"edge's left half on another edge", [](Tetrahedron& t) { t.e[0]->setLeftHalf(t.h[1]); },
         [](const qv_DataBase& db) { return db.ECheck(1); },
         report("qv_Edge::Check", 1, "Edge[1] ... leftH[2] ERROR!!")},
        {"edge's right half on another edge", [](Tetrahedron& t) { t.e[0]->setRightHalf(t.h[1]); },
         [](const qv_DataBase& db) { return db.ECheck(1); },
         report("qv_Edge::Check", 2, "Edge[1] ... rightH[2] ERROR!!")},
        {"loop's one half in another loop", [](Tetrahedron& t) { t.l[0]->setOneHalf(t.h[3]); },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 1, "Loop[1] ... Half[4] ERROR")},
        {"loop without a one half", [](Tetrahedron& t) { t.l[0]->setOneHalf(nullptr); },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 1, "Loop[1] ... Half[-1] ERROR")},
        {"ring half in another loop", [](Tetrahedron& t) { t.h[1]->setParentLoop(t.l[1]); },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 2, "Loop[1] ... Half[2] ERROR")},
        {"ring open", [](Tetrahedron& t) { t.h[1]->setNext(nullptr); },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 3, "Loop[1] ... Half[2] ERROR")},
        {"ring next does not lead back", [](Tetrahedron& t) { t.h[1]->setNext(t.h[0]); },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 4, "Loop[1] ... Half[2] ERROR")},
        // The ring runs 1 -> 2 -> 4 -> 5 -> 6 -> 4 ...: the walk stops at the first fault
        // instead of circling for ever.
        {"ring turns into another loop's cycle",
         [](Tetrahedron& t) {
             // Half 2 now leads to half 4, but the prev of half 4 is still half 6. That mismatch
             // is what the expected code 4 on half 2 reports.
             t.h[1]->setNext(t.h[3]);
             // Indices 3 to 5 are halves 4 to 6. Moving them into loop 1 takes away the wrong
             // parent loop as a reason to stop, leaving the prev link as the fault to find.
             for (int k = 3; k < 6; ++k) t.h[k]->setParentLoop(t.l[0]);
         },
         [](const qv_DataBase& db) { return db.LCheck(1); },
         report("qv_Loop::Check", 4, "Loop[1] ... Half[2] ERROR")},
        {"shell's one loop in no shell", [](Tetrahedron& t) { t.l[0]->setParentShell(nullptr); },
         [](const qv_DataBase& db) { return db.SCheck(1); },
         report("qv_Shell::Check", 1, "Shell[1] ... Loop[1] ERROR")},
    };
    // The database is rebuilt for each row, so faults do not add up from one row to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qv_DataBase db;
        Tetrahedron t = buildTetrahedron(db);
        c.breakLink(t);
        CapturedOutput out;
        EXPECT_FALSE(c.check(db));
        // The single check must report exactly one entry, even where the damage could be noticed
        // from several places.
        EXPECT_EQ(out.takeErrors(), Lines{c.error});
        // The full check may report more than the row's error, because one changed link can upset
        // its neighbours. With half 1's next set to half 3, half 2 also has a prev that does not
        // lead back to it. So the expected entry is searched for among the others instead of
        // compared with the whole list.
        EXPECT_FALSE(db.checkAll());
        const Lines all = out.takeErrors();
        EXPECT_NE(std::find(all.begin(), all.end(), c.error), all.end());
    }
}

TEST(SolidDataBase, IdsNotInUseAreAdminErrors)
{
    qv_DataBase db;
    buildTetrahedron(db);
    // Leaves a gap at id 2, used at the end of the test to show that a deleted id is refused just
    // like one that was never handed out.
    db.deleteVertex(2);
    struct Case {
        std::function<void(const qv_DataBase&, std::int32_t)> call;
        std::string error;
    };
    // The texts are compared exactly, including the full stop, which LCheck and SCheck leave out
    // while the other calls have it.
    const std::vector<Case> cases = {
        {[](const qv_DataBase& d, std::int32_t id) { d.VPrint(id); }, report("qv_DataBase::VPrint", 1, "Vertex Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { d.HPrint(id); }, report("qv_DataBase::HPrint", 1, "Half Edge Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { d.EPrint(id); }, report("qv_DataBase::EPrint", 1, "Edge Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { d.LPrint(id); }, report("qv_DataBase::LPrint", 1, "Loop Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { d.SPrint(id); }, report("qv_DataBase::SPrint", 1, "Shell Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { EXPECT_FALSE(d.VCheck(id)); }, report("qv_DataBase::VCheck", 1, "Vertex Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { EXPECT_FALSE(d.HCheck(id)); }, report("qv_DataBase::HCheck", 1, "Half Edge Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { EXPECT_FALSE(d.ECheck(id)); }, report("qv_DataBase::ECheck", 1, "Edge Admin Error.")},
        {[](const qv_DataBase& d, std::int32_t id) { EXPECT_FALSE(d.LCheck(id)); }, report("qv_DataBase::LCheck", 1, "Loop Admin Error")},
        {[](const qv_DataBase& d, std::int32_t id) { EXPECT_FALSE(d.SCheck(id)); }, report("qv_DataBase::SCheck", 1, "Shell Admin Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // These lie below the first id, among the negatives, and above the highest id in use,
        // which is 12 for the halves. The value -1 is not among them because the print calls take
        // it to mean every element.
        for (std::int32_t id : {0, -2, 99}) {
            CapturedOutput out;
            c.call(db, id);
            EXPECT_EQ(out.takeErrors(), Lines{c.error}) << "id " << id;
        }
    }
    // One capture spans both calls on the deleted id, so the two errors are expected together and
    // in call order.
    CapturedOutput out;
    db.VPrint(2);  // deleted
    EXPECT_FALSE(db.VCheck(2));
    EXPECT_EQ(out.takeErrors(), (Lines{report("qv_DataBase::VPrint", 1, "Vertex Admin Error."),
                                       report("qv_DataBase::VCheck", 1, "Vertex Admin Error.")}));
}

TEST(SolidDataBase, PrintsElementsAndTheirLinks)
{
    qv_DataBase db;
    Tetrahedron t = buildTetrahedron(db);
    // The three coordinates cover a fraction, a negative whole number and a smaller fraction;
    // whole numbers print without decimals, as -2 does below.
    t.v[0]->setPosition(qv_Vector(1.5, -2, 0.25));
    CapturedOutput out;
    db.VPrint(1);
    db.HPrint(6);
    db.EPrint(1);
    db.LPrint(2);
    db.SPrint(1);
    // Links print as the id of the element they lead to: half 6 starts at vertex 2 and is the
    // right half of edge 1. The vertex's link has the label pH when it is set and oneH when it is
    // missing, as the second list shows.
    EXPECT_EQ(out.takeErrors(), (Lines{"Vertex[1] = {", "\tpos = (1.5, -2, 0.25)", "\tnorm = (NULL)", "\tpH = 1", "}",
                                       "Half[6] = {", "\tv = 2", "\tnH = 4", "\tpH = 5", "\tpE = 1", "\tpL = 2", "}",
                                       "Edge[1] = {", "\tlH = 1", "\trH = 6", "}",
                                       "Loop[2] = {", "\t1H = 4", "}",
                                       "Shell[1] = {", "\t1L = 1", "}"}));

    // Missing links print as NULL, a valid normal with its value.
    qv_DataBase loose;
    // This vertex keeps its default position, printed as (0, 0, 0), and its normal (0, 0, 3) is
    // stored at unit length, so it prints as (0, 0, 1).
    qv_Vertex* v = loose.newVertex();
    v->setNormal(qv_Vector(0, 0, 3));
    loose.newHalf();
    loose.newEdge();
    loose.newLoop();
    loose.newShell();
    // With a single vertex and a single half in use, -1 lists just that one element.
    loose.VPrint(-1);
    loose.HPrint(-1);
    loose.EPrint(1);
    loose.LPrint(1);
    loose.SPrint(1);
    EXPECT_EQ(out.takeErrors(), (Lines{"Vertex[1] = {", "\tpos = (0, 0, 0)", "\tnorm = (0, 0, 1)", "\toneH = NULL", "}",
                                       "Half[1] = {", "\tv = NULL", "\tnH = NULL", "\tpH = NULL", "\tpE = NULL",
                                       "\tpL = NULL", "}",
                                       "Edge[1] = {", "\tlH = NULL", "\trH = NULL", "}",
                                       "Loop[1] = {", "\t1H = NULL", "}",
                                       "Shell[1] = {", "\t1L = NULL", "}"}));

    // id -1 prints every element in use in id order, and nothing for none.
    db.deleteShell(1);
    // The only shell is gone, so this call adds nothing to the lines counted below.
    db.SPrint(-1);
    db.deleteVertex(2);
    db.deleteVertex(3);
    db.VPrint(-1);
    const Lines lines = out.takeErrors();
    // Vertices 1 and 4 remain, with five lines each: header, position, normal, half link and
    // closing brace. The second header is therefore at index 5. The size is asserted because the
    // indexing below needs it.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Vertex[1] = {");
    EXPECT_EQ(lines[5], "Vertex[4] = {");
}

// Freed ids form a stack: the one deleted last is handed out first, together with its old object.
// New ids are made when the stack is empty.
TEST(SolidDataBase, IdsAreReusedLastFreedFirstInTheSameObject)
{
    qv_DataBase db;
    qv_Vertex* v1 = db.newVertex();
    qv_Vertex* v2 = db.newVertex();
    qv_Vertex* v3 = db.newVertex();
    EXPECT_EQ(vertexIDs(db), (std::vector<std::int32_t>{1, 2, 3}));

    // Gives the fields values other than their defaults, so that a field surviving deletion and
    // reuse would show up in the expectations below.
    v2->setPosition(qv_Vector(4, 5, 6));
    v2->setNormal(qv_Vector(1, 0, 0));
    v2->setPointSize(3);
    v2->setColorID(7);
    v2->setMark(1);
    v2->setAttrII(1, 2);
    v2->setOneHalf(db.newHalf());
    // The object outlives its deletion and can still be read through v2. It has lost its id, mark
    // and attributes, and the database no longer finds it by pointer or by id.
    EXPECT_TRUE(db.deleteVertex(2));
    EXPECT_EQ(v2->getID(), -1);
    EXPECT_EQ(v2->getMark(), 0);
    EXPECT_FALSE(v2->existAttrII(1));
    EXPECT_FALSE(db.exists(v2));
    EXPECT_EQ(db.getVertex(2), nullptr);
    // Deleting the same id twice, or an id never handed out, is refused and frees nothing.
    // Otherwise id 2 or 4 would turn up in the wrong place in the reuse order further down.
    EXPECT_FALSE(db.deleteVertex(2));
    EXPECT_FALSE(db.deleteVertex(4));
    EXPECT_EQ(vertexIDs(db), (std::vector<std::int32_t>{1, 3}));
    // Counts the elements in use, not the highest id: ids 1 and 3 remain, which makes 2.
    EXPECT_EQ(db.getVertexCount(), 2);

    // The reused object comes back as a fresh vertex.
    EXPECT_EQ(db.newVertex(), v2);
    EXPECT_EQ(v2->getID(), 2);
    EXPECT_TRUE(db.exists(v2));
    EXPECT_EQ(v2->getPosition(), qv_Vector());
    EXPECT_FALSE(v2->hasNormal());
    EXPECT_EQ(v2->getNormalValid(), 0);
    EXPECT_EQ(v2->getOneHalf(), nullptr);
    EXPECT_EQ(v2->getPointSize(), -1.0);
    EXPECT_EQ(v2->getColorID(), -1);

    // Freed in the order 1, 3, so the next two new vertices get 3 and then 1. After that no freed
    // id is left and the following vertex gets the new id 4.
    EXPECT_TRUE(db.deleteVertex(1));
    EXPECT_TRUE(db.deleteVertex(3));
    // Vertex 2 is the last one in use at this point, even though id 3 has been handed out before.
    EXPECT_EQ(db.lastVertex(), v2);
    EXPECT_EQ(db.newVertex(), v3);
    EXPECT_EQ(db.newVertex(), v1);
    EXPECT_EQ(v1->getID(), 1);
    EXPECT_EQ(db.newVertex()->getID(), 4);
    EXPECT_EQ(db.lastVertex()->getID(), 4);
    EXPECT_EQ(db.nextVertex(db.lastVertex()), nullptr);

    // Other databases' elements and null are not this database's.
    qv_DataBase other;
    // It has id 1, just like v1 in the first database, so exists cannot decide by the id alone.
    qv_Vertex* foreign = other.newVertex();
    EXPECT_FALSE(db.exists(foreign));
    // The cast picks the vertex overload; a bare nullptr would fit the overloads for the other
    // element types equally well.
    EXPECT_FALSE(db.exists(static_cast<const qv_Vertex*>(nullptr)));

    // Clearing empties the database and starts the numbering again at 1, whatever had been handed
    // out or freed before.
    db.clear();
    EXPECT_EQ(db.getVertexCount(), 0);
    EXPECT_EQ(db.getHalfCount(), 0);
    EXPECT_EQ(db.lastVertex(), nullptr);
    EXPECT_EQ(db.nextVertex(nullptr), nullptr);
    EXPECT_EQ(db.newVertex()->getID(), 1);
    EXPECT_EQ(db.newHalf()->getID(), 1);
}

TEST(SolidDataBase, CopyIsEqualAndLinksOnlyItsOwnElements)
{
    qv_DataBase source;
    Tetrahedron t = buildTetrahedron(source);
    // Sets fields that are not links, so the copy is shown to carry more than the structure. The
    // normal is stored as (0, 1, 0), which is the value expected from the copy.
    t.v[2]->setNormal(qv_Vector(0, 2, 0));
    t.v[2]->setColorID(5);
    t.v[2]->setPointSize(4);
    t.v[2]->setMark(1);
    t.v[2]->setAttrSS("name", "apex");
    t.e[3]->setLineWidth(2);
    t.e[3]->setValue(9);
    t.l[1]->setRefID(3);
    t.l[1]->setTesselation({qv_Vector(), qv_Vector(1, 0, 0), qv_Vector(0, 1, 0)}, {1, 4, 2});
    // A half that links a deleted vertex, and freed ids the copy must hand out alike.
    qv_Vertex* extra = source.newVertex();
    qv_Half* stray = source.newHalf();
    // Half 13 keeps its pointer to vertex 5 after that vertex is deleted. Such a link counts as
    // none, so the copy holds null there and still equals the source.
    stray->setVertex(extra);
    source.deleteVertex(extra->getID());
    // Edge 2 becomes a freed id, and halves 2 and 12 give up their edge link with it, so the copy
    // can pass the checks without that edge.
    source.deleteEdge(2);
    t.h[1]->setParentEdge(nullptr);
    t.h[11]->setParentEdge(nullptr);

    // The target starts bigger, with links of its own, so the copy has to shrink it.
    qv_DataBase copy;
    // Three tetrahedra give the target 12 vertices and 36 halves, against 4 vertices and 13 halves
    // in use in the source.
    for (int i = 0; i < 3; ++i) buildTetrahedron(copy);
    copy.copy(source);

    EXPECT_TRUE(copy.equal(source));
    EXPECT_TRUE(source.equal(copy));
    // Equality compares ids, so a copied pointer that still led into the source could go unnoticed
    // there. This walk tests the pointers themselves.
    expectLinksStayInside(copy);
    CapturedOutput out;
    EXPECT_TRUE(copy.checkAll());
    EXPECT_EQ(out.takeErrors(), Lines{});

    qv_Vertex* v3 = copy.getVertex(3);
    ASSERT_NE(v3, nullptr);
    // Same id, different object: the copy must not share its elements with the source.
    EXPECT_NE(v3, t.v[2]);
    EXPECT_EQ(v3->getNormal(), qv_Vector(0, 1, 0));
    EXPECT_EQ(v3->getNormalValid(), 1);
    EXPECT_EQ(v3->getColorID(), 5);
    EXPECT_EQ(v3->getPointSize(), 4.0);
    EXPECT_EQ(v3->getMark(), 1);
    EXPECT_EQ(v3->getAttrSS("name"), "apex");
    EXPECT_EQ(copy.getEdge(4)->getLineWidth(), 2.0);
    EXPECT_EQ(copy.getEdge(4)->getValue(), 9);
    EXPECT_EQ(copy.getLoop(2)->getRefID(), 3);
    EXPECT_EQ(copy.getLoop(2)->getTesselationVertexIDs(), (std::vector<std::int32_t>{1, 4, 2}));
    EXPECT_EQ(copy.getLoop(2)->getTesselationDirty(), 0);
    // The stray half from the source: its link to the deleted vertex arrives as null.
    EXPECT_EQ(copy.getHalf(13)->getVertex(), nullptr);
    EXPECT_EQ(copy.getEdge(2), nullptr);
    EXPECT_EQ(copy.getVertexCount(), source.getVertexCount());
    EXPECT_EQ(copy.getHalfCount(), 13);

    // Equality sees positions and links, and the number of elements.
    copy.getVertex(1)->setPosition(qv_Vector(1, 1, 1.001));
    // A difference of 0.001 in one coordinate is enough. Vertex 1 starts at (1, 1, 1), so the next
    // line restores equality.
    EXPECT_FALSE(copy.equal(source));
    copy.getVertex(1)->setPosition(qv_Vector(1, 1, 1));
    // Exchanging left and right changes the edge's link ids, although the same two halves are
    // still joined. The second swap undoes it.
    copy.getEdge(1)->swap();
    EXPECT_FALSE(copy.equal(source));
    copy.getEdge(1)->swap();
    EXPECT_TRUE(copy.equal(source));

    // Same pools: both hand out the same freed ids next.
    EXPECT_EQ(copy.newVertex()->getID(), 5);
    // Vertex 5 and edge 2 were freed in the source, so these ids come back first. Half 13 is in
    // use, so the next half is 14. The source gets only the vertex back, which leaves the copy
    // with one edge and one half more and ends the equality.
    EXPECT_EQ(source.newVertex()->getID(), 5);
    EXPECT_EQ(copy.newEdge()->getID(), 2);
    EXPECT_EQ(copy.newHalf()->getID(), 14);
    EXPECT_FALSE(copy.equal(source));
    EXPECT_FALSE(source.equal(copy));

    // A copy of an empty database is empty.
    copy.copy(qv_DataBase());
    EXPECT_EQ(copy.getVertexCount(), 0);
    EXPECT_EQ(copy.nextHalf(nullptr), nullptr);
    // Numbering restarts at 1, so neither old elements nor freed ids of the target survive the
    // copy.
    EXPECT_EQ(copy.newLoop()->getID(), 1);
}

TEST(SolidDataBase, CopyDropsElementsTheOtherHasDeleted)
{
    // Vertex 2 is in use here but deleted there: after the copy it is a deleted object with
    // no id and no links, so no walk or lookup finds it.
    qv_DataBase target;
    // Keeps pointers to the target's own objects, which makes it possible to look at vertex 2
    // after the copy has dropped it.
    Tetrahedron t = buildTetrahedron(target);
    qv_DataBase source;
    buildTetrahedron(source);
    source.deleteVertex(2);
    target.copy(source);
    EXPECT_EQ(t.v[1]->getID(), -1);
    EXPECT_EQ(t.v[1]->getOneHalf(), nullptr);
    EXPECT_EQ(vertexIDs(target), (std::vector<std::int32_t>{1, 3, 4}));
    // The dropped object went back to the target's pool, so it is the very one handed out for the
    // freed id 2.
    EXPECT_EQ(target.newVertex(), t.v[1]);
    EXPECT_EQ(t.v[1]->getID(), 2);
}
