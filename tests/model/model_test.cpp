/*
 * Exercises qv_Model through its public calls: ids, draw modes, inherited materials and colours,
 * parent links with their world placement, observers, snapshots and sphere collisions. Most
 * fixtures are models on the stack, linked by setParent or addChild, and the checks then read the
 * local and the world values back. Linked models also get nodes in one process-wide tree, which
 * the helper treeNodeOf searches on its own, so hierarchy and tree are checked against each other.
 * Ids come from a process-wide sequence too, so the first two are taken during static
 * initialisation.
 */
#include "qvtoolkit/scene/model.h"

#include "qvtoolkit/scene/tree.h"
#include "qvtoolkit/shape/shape.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
// Tolerance for positions and angles that went through trigonometry or matrices. Plain stored
// values such as widths and scales are compared exactly.
constexpr double kEps = 1e-9;

// Taken before any test runs: the first two models of the process.
const std::uint32_t kFirstID = qv_Model().getID();
// Must stay below kFirstID: objects of one source file are initialised in the order they are
// written. Both temporaries are gone at once, yet the second gets a new number, so ids are not
// reused.
const std::uint32_t kSecondID = qv_Model().getID();

qv_Material colouredMaterial(double r, double g, double b)
{
    qv_Material m;
    m.setDiffuse(r, g, b);
    return m;
}

// The model's node in the process-wide tree, walked without the model's own lookup.
qv_TreeNode* treeNodeOf(const qv_Model* model)
{
    qv_Tree& tree = qv_ModelTree();
    // Only addresses are compared and the model is never dereferenced, so the address of a
    // destroyed model can be looked up as well.
    for (qv_TreeNode* n = tree.nextNode(nullptr); n; n = tree.nextNode(n))
        if (n->getData() == static_cast<const void*>(model)) return n;
    return nullptr;
}

// Passing null yields the first child and passing a child yields the next one, so the vector holds
// the children in the model's own order.
std::vector<qv_Model*> childrenOf(const qv_Model& m)
{
    std::vector<qv_Model*> out;
    for (qv_Model* c = m.getChild(nullptr); c; c = m.getChild(c)) out.push_back(c);
    return out;
}

}  // namespace

TEST(Model, NumbersModelsFromOne)
{
    EXPECT_EQ(kFirstID, 1u);
    EXPECT_EQ(kSecondID, 2u);
    // Declared in one statement but constructed left to right, so b must get the number right
    // after a's.
    qv_Model a, b;
    EXPECT_EQ(b.getID(), a.getID() + 1);
    EXPECT_EQ(a.getObjectType(), QV_MODEL);
}

TEST(Model, DrawModeFollowsTheShapeType)
{
    struct Case {
        std::int32_t type;
        std::int32_t drawMode;
    };
    // Types 9 to 19 are covered without a gap. 8 and 20 just outside that run, and 55 next to 54,
    // must give 0, so a range test that is off by one fails here.
    const Case cases[] = {{9, 4},  {13, 4}, {14, 4}, {15, 4}, {17, 4}, {18, 4}, {19, 4}, {54, 4},
                          {10, 2}, {11, 2}, {16, 2}, {12, 1}, {0, 0},  {7, 0},  {8, 0},  {20, 0},
                          {26, 0}, {29, 0}, {55, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // The model keeps the pointer it is given, as the getShape check shows. The shape is
        // declared first so that it outlives the model.
        qv_Shape shape(c.type);
        qv_Model m(&shape);
        EXPECT_EQ(m.getDrawMode(), c.drawMode);
        EXPECT_EQ(m.getShape(), &shape);
    }
}

TEST(Model, SameShapeTypeKeepsTheDrawMode)
{
    qv_Shape faces(QV_INDEX_FACE_SET), otherFaces(QV_INDEX_FACE_SET), points(QV_POINT);
    qv_Model m;
    EXPECT_EQ(m.getDrawMode(), 0);
    m.setShape(&faces);
    EXPECT_EQ(m.getDrawMode(), 4);
    // 5 differs from the 4 that a face set brings along, so a reset by the next setShape would be
    // noticed.
    m.setDrawMode(4 | 1);
    m.setShape(&otherFaces);
    EXPECT_EQ(m.getDrawMode(), 5);
    // Removing the shape leaves the draw mode alone but forgets the type: the same faces set again
    // below bring back 4 instead of keeping 5.
    m.setShape(nullptr);
    EXPECT_EQ(m.getShape(), nullptr);
    EXPECT_EQ(m.getDrawMode(), 5);
    // After no shape, any shape sets the draw mode of its type.
    m.setShape(&faces);
    EXPECT_EQ(m.getDrawMode(), 4);
    m.setShape(&points);
    EXPECT_EQ(m.getDrawMode(), 1);
}

TEST(Model, MaterialAndColoursComeFromTheNearestAncestorThatSetsThem)
{
    qv_Model root, parent, child;
    ASSERT_TRUE(parent.setParent(&root, false));
    ASSERT_TRUE(child.setParent(&parent, false));

    // Nobody set one: the walk ends at the root.
    EXPECT_EQ(child.getEffectiveMaterial(), root.getMaterial());
    // The child has no material of its own yet, so its lookup stops one level up and never reaches
    // the root.
    parent.setMaterial(colouredMaterial(1, 0, 0));
    EXPECT_EQ(child.getEffectiveMaterial(), parent.getMaterial());
    EXPECT_EQ(child.getEffectiveMaterial()->getDiffuse().getRed(), 1.0);
    child.setMaterial(colouredMaterial(0, 1, 0));
    EXPECT_EQ(child.getEffectiveMaterial(), child.getMaterial());
    // Clearing only takes the child's material out of the lookup. The object and its values
    // remain, as the green component below shows.
    child.clearMaterial();
    EXPECT_EQ(child.getEffectiveMaterial(), parent.getMaterial());
    // The material stays what was set, a copy of the argument.
    EXPECT_EQ(child.getMaterial()->getDiffuse().getGreen(), 1.0);

    // Colours differ from materials here: with no colour set up to the root the result is null, so
    // callers have to check for it.
    EXPECT_EQ(child.getEffectiveLineColor(), nullptr);
    root.setLineColor(0.f, 0.f, 1.f);
    EXPECT_EQ(child.getEffectiveLineColor(), root.getLineColor());
    qv_Color green(0.0, 1.0, 0.0);
    parent.setLineColor(&green);
    EXPECT_EQ(child.getEffectiveLineColor(), parent.getLineColor());
    EXPECT_TRUE(*parent.getLineColor() == green);
    // A null argument is ignored and does not clear the colour. Only clearLineColor removes it,
    // after which the pointer is null and the root's blue shows through.
    parent.setLineColor(nullptr);
    EXPECT_TRUE(*parent.getLineColor() == green);
    parent.clearLineColor();
    EXPECT_EQ(parent.getLineColor(), nullptr);
    EXPECT_EQ(child.getEffectiveLineColor(), root.getLineColor());

    // An out-of-range colour still creates the colour, at its default value.
    CapturedOutput out;
    child.setPointColor(2.f, 0.f, 0.f);
    ASSERT_NE(child.getPointColor(), nullptr);
    EXPECT_TRUE(*child.getPointColor() == qv_Color(0.2, 0.2, 0.2));
    EXPECT_EQ(out.takeErrors().size(), 1u);
    EXPECT_EQ(child.getEffectivePointColor(), child.getPointColor());
    // The lookup goes upwards only: the child's colour must not reach its parent.
    EXPECT_EQ(parent.getEffectivePointColor(), nullptr);
}

TEST(Model, SizesAndRadiusIgnoreNonPositiveValues)
{
    qv_Model m;
    m.setLineWidth(0);
    // 1e-8 is above zero and still ignored, so the smallest accepted point size lies slightly
    // above zero.
    m.setPointSize(1e-8);
    m.setSphereRadius(-1);
    EXPECT_EQ(m.getLineWidth(), 1.0);
    EXPECT_EQ(m.getPointSize(), 1.0);
    EXPECT_EQ(m.getSphereRadius(), 0.0);
    m.setLineWidth(2.5);
    m.setPointSize(3);
    m.setSphereRadius(0.5);
    EXPECT_EQ(m.getLineWidth(), 2.5);
    EXPECT_EQ(m.getPointSize(), 3.0);
    EXPECT_EQ(m.getSphereRadius(), 0.5);
}

TEST(Model, AttachingKeepsTheGlobalOrTheLocalPlacement)
{
    qv_Model parent;
    parent.glSetPosition(5, 0, 0);

    qv_Model keep;
    keep.glSetPosition(1, 0, 0);
    ASSERT_TRUE(keep.setParent(&parent, true));
    // With the global placement kept, the local position is rewritten relative to the parent: 1 -
    // 5 = -4.
    EXPECT_VECTOR_NEAR(keep.getPosition(), qv_Vector(-4, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(keep.getWorldPosition(), qv_Vector(1, 0, 0), kEps);

    qv_Model local;
    local.glSetPosition(1, 0, 0);
    ASSERT_TRUE(local.setParent(&parent, false));
    EXPECT_VECTOR_NEAR(local.getPosition(), qv_Vector(1, 0, 0), kEps);
    // With the local placement kept, the numbers stay and the model moves in the world: 5 + 1 = 6.
    EXPECT_VECTOR_NEAR(local.getWorldPosition(), qv_Vector(6, 0, 0), kEps);

    // Detaching: the same two ways back.
    keep.clearParent(false);
    EXPECT_EQ(keep.getParent(), nullptr);
    EXPECT_VECTOR_NEAR(keep.getPosition(), qv_Vector(-4, 0, 0), kEps);
    local.clearParent(true);
    EXPECT_VECTOR_NEAR(local.getPosition(), qv_Vector(6, 0, 0), kEps);
    local.clearParent(true);  // no parent: nothing happens
    EXPECT_VECTOR_NEAR(local.getPosition(), qv_Vector(6, 0, 0), kEps);
}

// A turned and scaled parent: keeping the global placement keeps world position and angle
// across attaching, moving to another parent and detaching; the own scale is untouched.
TEST(Model, KeepingTheGlobalPlacementUnderTurnedScaledParents)
{
    qv_Model first, second, m;
    first.glSetPosition(5, 1, -2);
    first.glSetAngle(kPi / 2, 0.2, 0.1);
    first.setScale(2);
    second.glSetPosition(-3, 0, 4);
    second.glSetAngle(-0.4, -0.3, 0.6);
    m.glSetPosition(1, 2, 3);
    m.glSetAngle(0.3, 0.2, 0.1);
    m.setScale(1.5);
    // Without a parent the local and the world placement are the same, so these values serve as
    // the expected world placement from here on.
    const qv_Vector position = m.getPosition();
    const qv_Angle angle = m.getAngle();

    ASSERT_TRUE(m.setParent(&first, true));
    EXPECT_VECTOR_NEAR(m.getWorldPosition(), position, kEps);
    EXPECT_ANGLE_NEAR(m.getWorldAngle(), angle, kEps);
    // The parent's scale of 2 is not divided out of the child's own scale.
    EXPECT_EQ(m.getScale(), 1.5);

    ASSERT_TRUE(first.addChild(&m, true));  // again: detach and re-attach
    EXPECT_VECTOR_NEAR(m.getWorldPosition(), position, kEps);

    // The move is made while still attached to first: setParent has to detach the model, convert
    // its placement back to the world and then into second's frame.
    ASSERT_TRUE(m.setParent(&second, true));
    EXPECT_EQ(m.getParent(), &second);
    EXPECT_TRUE(childrenOf(first).empty());
    EXPECT_VECTOR_NEAR(m.getWorldPosition(), position, kEps);
    EXPECT_ANGLE_NEAR(m.getWorldAngle(), angle, kEps);

    ASSERT_TRUE(second.removeChild(&m, true));
    EXPECT_EQ(m.getParent(), nullptr);
    EXPECT_VECTOR_NEAR(m.getPosition(), position, kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), angle, kEps);
}

TEST(Model, WorldPlacementThroughThreeLevels)
{
    qv_Model a, b, c;
    a.glSetPosition(1, 0, 0);
    a.glSetAngle(kPi / 2, 0, 0);  // a's forward is +x
    b.glSetPosition(0, 0, -2);    // two units ahead of a
    b.setScale(3);
    c.glSetPosition(0, 1, 0);     // one unit above b, tripled by b's scale
    c.glSetAngle(0, kPi / 2, 0);  // pitched straight up
    ASSERT_TRUE(b.setParent(&a, false));
    ASSERT_TRUE(c.setParent(&b, false));

    EXPECT_VECTOR_NEAR(a.getWorldPosition(), qv_Vector(1, 0, 0), kEps);
    // Forward is -z, so a's quarter turn sends (0, 0, -2) to (2, 0, 0), and a's position adds 1.
    EXPECT_VECTOR_NEAR(b.getWorldPosition(), qv_Vector(3, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(c.getWorldPosition(), qv_Vector(3, 3, 0), kEps);
    EXPECT_VECTOR_NEAR(c.getWorldVec(), qv_Vector(0, 3, 0), kEps);     // scaled by b
    // Pitching up turns c's up vector to (0, 0, 1). Scale 3 makes it (0, 0, 3), and a's turn sends
    // +z to -x.
    EXPECT_VECTOR_NEAR(c.getWorldUpvec(), qv_Vector(-3, 0, 0), kEps);  // c's up is its backward, turned by a
    // Pitched straight up, heading and roll turn about the same axis, so the split between them is
    // not unique. The expected form has heading 0 and the whole quarter turn in the last
    // component.
    EXPECT_ANGLE_NEAR(c.getWorldAngle(), qv_Angle(0, kPi / 2, -kPi / 2), kEps);

    const qv_Matrix world = c.getWorldMatrix();
    // The outermost parent stands on the left: a point of c passes through c's matrix first, then
    // b's, then a's.
    EXPECT_EQ(world, a.getMatrix() * b.getMatrix() * c.getMatrix());
    EXPECT_EQ(c.getWorldInvMatrix() * world, qv_Matrix());
    // Placement matrices leave the scales out, so they hold only turns and shifts.
    const qv_RigidMatrix placement = c.getWorldPlacementMatrix();
    EXPECT_EQ(placement, a.getPlacementMatrix() * b.getPlacementMatrix() * c.getPlacementMatrix());
    EXPECT_EQ(c.getWorldInvPlacementMatrix() * placement, qv_RigidMatrix());
    // Without b's scale c sits one unit above b.
    EXPECT_VECTOR_NEAR((placement * qv_HVector(0, 0, 0, 1)).toVector(), qv_Vector(3, 1, 0), kEps);
}

TEST(Model, ChildrenAreListedInAttachOrder)
{
    qv_Model parent, x, y, z, stranger;
    EXPECT_EQ(parent.getChild(nullptr), nullptr);  // no tree node yet
    EXPECT_FALSE(parent.isTreeRegistered());
    ASSERT_TRUE(parent.addChild(&x, false));
    ASSERT_TRUE(parent.addChild(&y, false));
    ASSERT_TRUE(parent.addChild(&z, false));
    EXPECT_TRUE(parent.isTreeRegistered());
    EXPECT_EQ(childrenOf(parent), (std::vector<qv_Model*>{&x, &y, &z}));

    // Attaching again moves the child to the end.
    ASSERT_TRUE(x.setParent(&parent, false));
    EXPECT_EQ(childrenOf(parent), (std::vector<qv_Model*>{&y, &z, &x}));
    // An argument that is not a child gives null and does not restart the list, which would make a
    // loop like childrenOf endless.
    EXPECT_EQ(parent.getChild(&stranger), nullptr);
    EXPECT_EQ(parent.getChild(&parent), nullptr);

    // Null is treated differently by the two calls: adding nothing succeeds, removing nothing
    // fails.
    EXPECT_TRUE(parent.addChild(nullptr, false));
    EXPECT_FALSE(parent.removeChild(nullptr, false));
    EXPECT_FALSE(parent.removeChild(&stranger, false));
    EXPECT_FALSE(x.removeChild(&y, false));
    EXPECT_TRUE(parent.removeChild(&z, false));
    EXPECT_EQ(childrenOf(parent), (std::vector<qv_Model*>{&y, &x}));
    // z is already detached, and asking for no parent still reports success.
    EXPECT_TRUE(z.setParent(nullptr, false));

    // The tree mirrors the hierarchy; detached nodes go back under the root.
    EXPECT_EQ(treeNodeOf(&y)->getParent(), treeNodeOf(&parent));
    EXPECT_EQ(treeNodeOf(&z)->getParent(), qv_ModelTree().getRoot());
    EXPECT_EQ(treeNodeOf(&parent)->getName(), "m" + std::to_string(parent.getID()));

    parent.glSetPosition(0, 0, 7);
    y.glSetPosition(1, 0, 0);
    // The global placement is kept: y's local (1, 0, 0) under a parent at z = 7 becomes (1, 0, 7).
    parent.removeChildren(true);
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ(x.getParent(), nullptr);
    EXPECT_VECTOR_NEAR(y.getPosition(), qv_Vector(1, 0, 7), kEps);
}

TEST(Model, CyclesAreRefused)
{
    qv_Model a, b, c;
    a.glSetPosition(1, 0, 0);
    b.glSetPosition(2, 0, 0);
    ASSERT_TRUE(b.setParent(&a, false));
    ASSERT_TRUE(c.setParent(&b, false));

    // The hierarchy is a, then b, then c. A direct child, a grandchild and the model itself are
    // each refused as parent, and addChild refuses the same loop from the other side.
    EXPECT_FALSE(a.setParent(&b, false));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_FALSE(a.setParent(&c, true));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_FALSE(a.setParent(&a, false));
    EXPECT_EQ(a.getParent(), nullptr);
    EXPECT_FALSE(c.addChild(&a, false));

    // A refused move of an attached model leaves it detached.
    qv_Model d;
    ASSERT_TRUE(b.setParent(&d, false));
    // c still hangs below b, so this would close a loop. The detaching from d comes before the
    // refusal and is not undone.
    EXPECT_FALSE(b.setParent(&c, false));
    EXPECT_EQ(b.getParent(), nullptr);
    EXPECT_TRUE(childrenOf(d).empty());

    // The rest of the hierarchy is intact and finite.
    EXPECT_EQ(c.getParent(), &b);
    EXPECT_EQ(childrenOf(b), std::vector<qv_Model*>{&c});
    // b kept its local x of 2 through each move and has no parent now, and c sits at b's origin.
    EXPECT_VECTOR_NEAR(c.getWorldPosition(), qv_Vector(2, 0, 0), kEps);
}

TEST(Model, DestroyingAnAttachedModelLeavesNothingDangling)
{
    auto parent = std::make_unique<qv_Model>();
    auto middle = std::make_unique<qv_Model>();
    qv_Model first, second;
    parent->glSetPosition(10, 0, 0);
    middle->glSetPosition(0, 5, 0);
    first.glSetPosition(1, 0, 0);
    second.glSetPosition(2, 0, 0);
    ASSERT_TRUE(middle->setParent(parent.get(), false));
    ASSERT_TRUE(first.setParent(middle.get(), false));
    ASSERT_TRUE(second.setParent(middle.get(), false));

    // Kept only for the search in the tree; the object behind it is gone after the reset.
    const qv_Model* middleAddress = middle.get();
    // Destroying the middle model has to undo links on both sides: its children lose their parent,
    // and its parent loses a child. first was at (11, 5, 0) in the world and falls back to its
    // local (1, 0, 0).
    middle.reset();
    EXPECT_EQ(first.getParent(), nullptr);
    EXPECT_EQ(second.getParent(), nullptr);
    EXPECT_VECTOR_NEAR(first.getWorldPosition(), qv_Vector(1, 0, 0), kEps);  // the local placement stays
    EXPECT_EQ(parent->getChild(nullptr), nullptr);
    EXPECT_EQ(treeNodeOf(middleAddress), nullptr);
    EXPECT_EQ(treeNodeOf(&first)->getParent(), qv_ModelTree().getRoot());

    // A child destroyed first leaves its parent's child list.
    auto child = std::make_unique<qv_Model>();
    ASSERT_TRUE(child->setParent(parent.get(), false));
    ASSERT_TRUE(first.setParent(parent.get(), false));
    child.reset();
    EXPECT_EQ(childrenOf(*parent), std::vector<qv_Model*>{&first});

    const qv_Model* parentAddress = parent.get();
    parent.reset();
    EXPECT_EQ(first.getParent(), nullptr);
    EXPECT_EQ(treeNodeOf(parentAddress), nullptr);
    // The survivors can still build hierarchies.
    EXPECT_TRUE(second.setParent(&first, true));
    // first stands at x = 1 by now, so keeping second at 2 in the world takes a real conversion.
    EXPECT_VECTOR_NEAR(second.getWorldPosition(), qv_Vector(2, 0, 0), kEps);
}

TEST(Model, ObserversLearnOfTheDestruction)
{
    // Lists models like a scene and drops them when they go.
    struct Listing : qv_ModelObserver {
        std::vector<qv_Model*> models;
        std::vector<qv_Model*> gone;
        void add(qv_Model* m)
        {
            models.push_back(m);
            m->addObserver(this);
        }
        void modelDestroyed(qv_Model* m) override
        {
            gone.push_back(m);
            // Drops each entry of the model, not just the first one, because add can list the same
            // model twice.
            models.erase(std::remove(models.begin(), models.end(), m), models.end());
        }
    };
    // Takes another observer off the model when told, before that one is called.
    struct Remover : qv_ModelObserver {
        qv_ModelObserver* other = nullptr;
        int calls = 0;
        void modelDestroyed(qv_Model* m) override
        {
            ++calls;
            // This changes the model's observer list while the model is going through it, so that
            // loop has to cope with entries vanishing.
            m->removeObserver(other);
        }
    };

    // The observers are declared before the models. Locals are destroyed in reverse order, so b,
    // still observed by scene at the end of the test, finds scene alive when it reports its
    // destruction.
    Listing scene, removed, silenced;
    Remover remover;
    remover.other = &silenced;
    auto a = std::make_unique<qv_Model>();
    qv_Model b;
    scene.add(a.get());
    scene.add(a.get());  // a second entry, one registration
    scene.add(&b);
    removed.add(a.get());
    a->removeObserver(&removed);
    // Has to be registered before silenced, since the test relies on remover being told first.
    a->addObserver(&remover);
    silenced.add(a.get());

    qv_Model* address = a.get();
    a.reset();
    // Exactly one entry: registering twice must not lead to two calls.
    EXPECT_EQ(scene.gone, std::vector<qv_Model*>{address});
    EXPECT_EQ(scene.models, std::vector<qv_Model*>{&b});
    EXPECT_TRUE(removed.gone.empty());
    EXPECT_EQ(remover.calls, 1);
    EXPECT_TRUE(silenced.gone.empty());
}

TEST(Model, SnapshotsRestoreAndBlend)
{
    qv_Model m;
    EXPECT_FALSE(m.restoreSnapshot());
    EXPECT_FALSE(m.restoreSnapshot(0.5));
    m.saveSnapshot();
    EXPECT_TRUE(m.isSnapped());
    m.glSetPosition(2, 0, 0);
    m.glSetAngle(kPi / 2, 0, 0);

    // The factor must not exceed 1 and must not be practically zero. A refused call leaves the
    // placement as it is.
    EXPECT_FALSE(m.restoreSnapshot(1.5));
    EXPECT_FALSE(m.restoreSnapshot(1e-9));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(2, 0, 0), kEps);
    // The factor is the share of the current placement: 1.0 changes nothing, and 0.5 below lands
    // halfway, at x = 0.5 * 2 + 0.5 * 0 = 1.
    EXPECT_TRUE(m.restoreSnapshot(1.0));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(2, 0, 0), kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(kPi / 2, 0, 0), kEps);

    ASSERT_TRUE(m.restoreSnapshot(0.5));
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(1, 0, 0), kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(kPi / 4, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(std::sqrt(0.5), 0, -std::sqrt(0.5)), kEps);

    // The blend did not use up or alter the snapshot, so the full restore still returns to the
    // origin.
    ASSERT_TRUE(m.restoreSnapshot());
    EXPECT_VECTOR_NEAR(m.getPosition(), qv_Vector(0, 0, 0), kEps);
    EXPECT_ANGLE_NEAR(m.getAngle(), qv_Angle(0, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(m.getVec(), qv_Vector(0, 0, -1), kEps);
}

TEST(Model, SpheresOverlapByWorldPosition)
{
    struct Case {
        double x;
        bool overlap;
    };
    // The radii add up to 2. Touching at exactly 2.0 counts as overlap, and 2.0001 does not.
    const Case cases[] = {{1.5, true}, {2.0, true}, {2.0001, false}, {3.0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("distance " + std::to_string(c.x));
        qv_Model a, b;
        a.setSphereRadius(1);
        b.setSphereRadius(1);
        b.glSetPosition(c.x, 0, 0);
        EXPECT_EQ(a.isSphereOverlap(&b), c.overlap);
        EXPECT_EQ(b.isSphereOverlap(&a), c.overlap);
    }
    qv_Model a, b, holder;
    a.setSphereRadius(1);
    b.setSphereRadius(1);
    EXPECT_FALSE(a.isSphereOverlap(nullptr));
    // Both local positions are the origin, so a test on local positions would report an overlap.
    // In the world the centres are 10 apart.
    holder.glSetPosition(10, 0, 0);
    ASSERT_TRUE(b.setParent(&holder, false));
    EXPECT_FALSE(a.isSphereOverlap(&b));
}

TEST(Model, SweptCollisionAndContactTime)
{
    qv_Model a, b;
    a.setSphereRadius(1);
    b.setSphereRadius(1);
    EXPECT_FALSE(a.isSweptCollision(&b));  // no snapshots
    EXPECT_EQ(a.getContactTime(&b), 0.0);

    // b passes straight through a: contact when the centres are 2 apart.
    b.glSetPosition(5, 0, 0);
    // A sweep runs from the snapshot to the current position, so both models are saved before b is
    // moved.
    a.saveSnapshot();
    b.saveSnapshot();
    b.glSetPosition(-5, 0, 0);
    EXPECT_TRUE(a.isSweptCollision(&b));
    // b covers 10 units and the centres are 2 apart after 3 of them, so contact comes at 3 / 10 =
    // 0.3 of the way.
    EXPECT_NEAR(a.getContactTime(&b), 0.3, 1e-12);
    EXPECT_FALSE(a.isSweptCollision(nullptr));

    // Passing three units aside: no contact, and the time is not a number.
    b.glSetPosition(5, 3, 0);
    b.saveSnapshot();
    b.glSetPosition(-5, 3, 0);
    EXPECT_FALSE(a.isSweptCollision(&b));
    EXPECT_TRUE(std::isnan(a.getContactTime(&b)));

    // Touching at the snapshot; not moving apart from that.
    b.glSetPosition(1.5, 0, 0);
    // Saving after the move makes start and end equal. The centres are 1.5 apart, less than 2, so
    // contact exists from time 0.
    b.saveSnapshot();
    EXPECT_TRUE(a.isSweptCollision(&b));
    EXPECT_EQ(a.getContactTime(&b), 0.0);
    b.glSetPosition(4, 0, 0);
    // The new snapshot also drops the path from 1.5 to 4. Without it the sweep would still start
    // in contact.
    b.saveSnapshot();
    EXPECT_FALSE(a.isSweptCollision(&b));
}
