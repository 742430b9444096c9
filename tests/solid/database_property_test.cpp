// Random sequences of new, delete, link and copy on two databases, checked after every step
// against a plain model of the id pools (ids from 1, the last freed reused first).

#include "qvtoolkit/solid/database.h"

#include "qvtoolkit/base/output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Plain model of one id pool. Freed ids form a stack: after 1, 2 and 3 are taken and 2, then 1 are
// released, the next ids are 1, 2 and then 4.
struct PoolModel {
    std::vector<bool> inUse;  // index id - 1
    std::vector<std::int32_t> freed;

    std::int32_t take()
    {
        if (!freed.empty()) {
            const std::int32_t id = freed.back();
            freed.pop_back();
            inUse[id - 1] = true;
            return id;
        }
        // No freed id is left, so a new one follows the highest ever used. inUse doesn't shrink on
        // release, which keeps its size equal to that highest id.
        inUse.push_back(true);
        return static_cast<std::int32_t>(inUse.size());
    }
    bool release(std::int32_t id)
    {
        // Unknown and already freed ids are refused before anything changes. Pushing an id twice
        // would later hand it out to two elements.
        if (!exists(id)) return false;
        inUse[id - 1] = false;
        freed.push_back(id);
        return true;
    }
    bool exists(std::int32_t id) const
    {
        return id >= 1 && id <= static_cast<std::int32_t>(inUse.size()) && inUse[id - 1];
    }
    // Ids in rising order, which is also the order the database walk must follow, even after a low
    // id was freed and reused.
    std::vector<std::int32_t> ids() const
    {
        std::vector<std::int32_t> result;
        for (std::size_t i = 0; i < inUse.size(); ++i)
            if (inUse[i]) result.push_back(static_cast<std::int32_t>(i + 1));
        return result;
    }
};

// The three kinds the sequences use: vertices, half-edges (linking vertices and halves) and
// loops (linking halves, so their checks walk rings of random links).
struct Side {
    // The pools mirror ids alone, not links. Each step that changes db must change the matching
    // pool too, or the next comparison fails.
    qv_DataBase db;
    PoolModel vertices, halves, loops;
};

template <class T, class Next, class Get>
void expectMatchesModel(const PoolModel& model, Next next, Get get, std::int32_t count, const T* last)
{
    std::vector<std::int32_t> walked;
    // The limit ends the walk if the list has a loop: with 3 known ids it stops after 4 elements,
    // and the comparison below then fails instead of hanging.
    for (const T* e = next(nullptr); e && walked.size() <= model.inUse.size(); e = next(e)) walked.push_back(e->getID());
    const std::vector<std::int32_t> ids = model.ids();
    ASSERT_EQ(walked, ids);
    EXPECT_EQ(count, static_cast<std::int32_t>(ids.size()));
    EXPECT_EQ(last ? last->getID() : -1, ids.empty() ? -1 : ids.back());
    // Also probes -1, 0 and the first id past the end, where the lookup must give null.
    for (std::int32_t id = -1; id <= static_cast<std::int32_t>(model.inUse.size()) + 1; ++id) {
        const T* e = get(id);
        ASSERT_EQ(e != nullptr, model.exists(id)) << "id " << id;
        if (e) {
            EXPECT_EQ(e->getID(), id);
        }
    }
}

void expectMatchesModel(const Side& s)
{
    const qv_DataBase& db = s.db;
    expectMatchesModel<qv_Vertex>(
        s.vertices, [&](const qv_Vertex* v) { return db.nextVertex(v); },
        [&](std::int32_t id) { return db.getVertex(id); }, db.getVertexCount(), db.lastVertex());
    expectMatchesModel<qv_Half>(
        s.halves, [&](const qv_Half* h) { return db.nextHalf(h); }, [&](std::int32_t id) { return db.getHalf(id); },
        db.getHalfCount(), db.lastHalf());
    expectMatchesModel<qv_Loop>(
        s.loops, [&](const qv_Loop* l) { return db.nextLoop(l); }, [&](std::int32_t id) { return db.getLoop(id); },
        db.getLoopCount(), db.lastLoop());
}

template <class T>
T* randomInUse(const PoolModel& model, T* (qv_DataBase::*get)(std::int32_t) const, const qv_DataBase& db,
               std::mt19937& rng)
{
    const std::vector<std::int32_t> ids = model.ids();
    // Null comes back for an empty pool and otherwise about one time in five, so unset links are
    // part of the sequences.
    if (ids.empty() || rng() % 5 == 0) return nullptr;
    return (db.*get)(ids[rng() % ids.size()]);
}

void expectOwnLinks(const qv_DataBase& db)
{
    // Used after a copy: the links must lead to elements of this database. A pointer carried over
    // unchanged from the source would fail exists().
    for (const qv_Half* h = db.nextHalf(nullptr); h; h = db.nextHalf(h)) {
        EXPECT_TRUE(!h->getVertex() || db.exists(h->getVertex()));
        EXPECT_TRUE(!h->getNext() || db.exists(h->getNext()));
        EXPECT_TRUE(!h->getPrev() || db.exists(h->getPrev()));
    }
    for (const qv_Vertex* v = db.nextVertex(nullptr); v; v = db.nextVertex(v))
        EXPECT_TRUE(!v->getOneHalf() || db.exists(v->getOneHalf()));
    for (const qv_Loop* l = db.nextLoop(nullptr); l; l = db.nextLoop(l))
        EXPECT_TRUE(!l->getOneHalf() || db.exists(l->getOneHalf()));
}

// Does one random change to side and the same to its model. Of nine equal chances, vertices and
// half-edges get two each for creation; a new loop, each kind of deletion and the copy get one.
void step(Side& side, Side& other, std::mt19937& rng)
{
    qv_DataBase& db = side.db;
    switch (rng() % 9) {
    case 0:
    case 1: {
        qv_Vertex* v = db.newVertex();
        ASSERT_EQ(v->getID(), side.vertices.take());
        v->setPosition(qv_Vector(rng() % 7, rng() % 7, rng() % 7));
        v->setOneHalf(randomInUse(side.halves, &qv_DataBase::getHalf, db, rng));
        break;
    }
    case 2:
    case 3: {
        qv_Half* h = db.newHalf();
        ASSERT_EQ(h->getID(), side.halves.take());
        h->setVertex(randomInUse(side.vertices, &qv_DataBase::getVertex, db, rng));
        // The new half-edge is already in the pool, so it can be picked as its own next.
        qv_Half* next = randomInUse(side.halves, &qv_DataBase::getHalf, db, rng);
        h->setNext(next);
        // The link back is set about half the time, which gives both matching and one-sided pairs.
        if (next && rng() % 2) next->setPrev(h);
        h->setParentLoop(randomInUse(side.loops, &qv_DataBase::getLoop, db, rng));
        break;
    }
    case 4: {
        qv_Loop* l = db.newLoop();
        ASSERT_EQ(l->getID(), side.loops.take());
        l->setOneHalf(randomInUse(side.halves, &qv_DataBase::getHalf, db, rng));
        break;
    }
    case 5: {
        // With 3 ids known this gives 0 to 4, so it also tries 0, freed ids and one past the end.
        // Database and model must agree on refusing them.
        const std::int32_t id = static_cast<std::int32_t>(rng() % (side.vertices.inUse.size() + 2));
        ASSERT_EQ(db.deleteVertex(id), side.vertices.release(id));
        break;
    }
    case 6: {
        const std::int32_t id = static_cast<std::int32_t>(rng() % (side.halves.inUse.size() + 2));
        ASSERT_EQ(db.deleteHalf(id), side.halves.release(id));
        break;
    }
    case 7: {
        const std::int32_t id = static_cast<std::int32_t>(rng() % (side.loops.inUse.size() + 2));
        ASSERT_EQ(db.deleteLoop(id), side.loops.release(id));
        break;
    }
    default:
        db.copy(other.db);
        // The freed ids are copied along in their order, so after the copy both databases must
        // hand out the same next ids.
        side.vertices = other.vertices;
        side.halves = other.halves;
        side.loops = other.loops;
        EXPECT_TRUE(db.equal(other.db));
        EXPECT_TRUE(other.db.equal(db));
        expectOwnLinks(db);
        break;
    }
    // The checks walk rings of random links: they must end, whatever they find.
    db.checkAll();
}

}  // namespace

TEST(SolidDataBaseProperty, RandomSequencesFollowThePoolModel)
{
    const int errorMode = getErrorOutput();
    setErrorOutput(QV_ERROUT_NONE);  // random links fail checks on purpose
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        Side a;
        Side b;
        // An ASSERT in a helper leaves just that helper. This check stops the sequence, since
        // after a mismatch the later steps would compare against a wrong model.
        for (int i = 0; i < 300 && !HasFatalFailure(); ++i) {
            if (rng() % 2)
                step(a, b, rng);
            else
                step(b, a, rng);
            // Both sides are compared although one was changed, so a step that leaks into the
            // other database, for example through shared data after a copy, shows at once.
            expectMatchesModel(a);
            expectMatchesModel(b);
        }
        // Leaves the loop rather than the test, so the saved error mode is restored below even
        // after a failure.
        if (HasFatalFailure()) break;
    }
    setErrorOutput(errorMode);
}
