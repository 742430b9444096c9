/*
 * Implements a scene node that joins a shape, inheritable drawing attributes and a placement
 * relative to a parent. Two structures describe the hierarchy and must change together: the parent
 * pointers, which upward walks follow for inherited attributes and world matrices, and the
 * process-wide model tree, which downward walks follow for children. setParent and clearParent
 * keep them in step, and a tree node is made when a model first needs one. The swept collision
 * tests compare current world positions with those stored by saveSnapshot, so both models need a
 * snapshot before they move.
 */
#include "qvtoolkit/scene/model.h"

#include "qvtoolkit/base/output.h"
#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/scene/tree.h"
#include "qvtoolkit/shape/shape.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinimumSize = 1e-8;       // smallest line width and point size
constexpr double kMinimumMotion = 1e-8;     // squared relative motion below which nothing moves
constexpr double kSnapshotTimeLow = 1e-8;   // accepted range of restoreSnapshot(t)
constexpr double kSnapshotTimeHigh = 1.00000001;

// Process-wide model numbers, the first being 1.
std::uint32_t nextModelID()
{
    static std::uint32_t counter = 0;
    return ++counter;
}

// Draw mode a shape of this object type starts with: faces, lines, points or nothing.
std::int32_t defaultDrawMode(std::int32_t type)
{
    switch (type) {
    case 9: case 13: case 14: case 15: case 17: case 18: case 19: case 54: return 4;
    case 10: case 11: case 16: return 2;
    case 12: return 1;
    default: return 0;
    }
}

}  // namespace

// No tree node is made here; ensureNode adds one when the model first takes part in a parent/child
// link. With a null shape the draw mode stays 0.
qv_Model::qv_Model(qv_Shape* s)
    : qv_MatrixAdmin(QV_MODEL), material(std::make_unique<qv_Material>()), ID(nextModelID())
{
    setShape(s);
}

// Observers are told first, then the links are undone from the children upwards. Children have to
// be detached because their parent pointers would otherwise dangle; their local placement is kept
// and becomes their world placement.
qv_Model::~qv_Model()
{
    // Observers first, while the hierarchy is still intact; one may remove another.
    while (!observers.empty()) {
        // Taking the entry out before the call lets modelDestroyed call removeObserver freely: the
        // loop reads the front again each time, so an observer removed meanwhile is not called.
        qv_ModelObserver* observer = observers.front();
        observers.erase(observers.begin());
        observer->modelDestroyed(this);
    }
    lineColor.reset();
    pointColor.reset();
    // A model without a node has no links to undo, since setParent gives both the child and the
    // parent a node before linking them.
    if (qv_TreeNode* own = findNode()) {
        removeChildren(false);
        clearParent(false);
        qv_ModelTree().deleteNode(own);
        node = nullptr;
        treeRegistered = false;
    }
    parent = nullptr;
    material.reset();
}

// ---- shape and attributes ------------------------------------------------------------

void qv_Model::setShape(qv_Shape* s)
{
    if (!s) {
        shape = nullptr;
        return;
    }
    // Replacing a shape by one of the same type keeps a draw mode chosen by the caller. After
    // setShape(nullptr) the old type is forgotten, so the next shape resets the mode even if its
    // type is the same as before.
    if (!shape || shape->getObjectType() != s->getObjectType()) {
        drawMode = defaultDrawMode(s->getObjectType());
    }
    shape = s;
}

void qv_Model::setMaterial(const qv_Material& m)
{
    *material = m;
    materialSet = true;
}

// The walk stops at a model without a parent whether or not it set a material. The constructor
// gives every model a material object, so there is one to return.
qv_Material* qv_Model::getEffectiveMaterial() const
{
    const qv_Model* m = this;
    while (m->parent && !m->materialSet) {
        m = m->parent;
    }
    return m->material.get();
}

// The slot is a pointer to member, so one body serves line and point colours. An existing colour
// object is reused, so pointers from getLineColor or getPointColor stay valid and see the new
// value.
void qv_Model::setOwnColor(ColorSlot slot, float r, float g, float b)
{
    std::unique_ptr<qv_Color>& color = this->*slot;
    if (!color) {
        color = std::make_unique<qv_Color>();
    }
    color->init(r, g, b, 1.0);
}

// Unlike the effective material, the result is null when no model up to the topmost has a colour
// in this slot.
qv_Color* qv_Model::nearestColor(ColorSlot slot) const
{
    const qv_Model* m = this;
    while (!(m->*slot) && m->parent) {
        m = m->parent;
    }
    return (m->*slot).get();
}

void qv_Model::setLineColor(float r, float g, float b) { setOwnColor(&qv_Model::lineColor, r, g, b); }

void qv_Model::setLineColor(const qv_Color* color)
{
    if (color) {
        setLineColor(static_cast<float>(color->getRed()), static_cast<float>(color->getGreen()),
                     static_cast<float>(color->getBlue()));
    }
}

qv_Color* qv_Model::getEffectiveLineColor() const { return nearestColor(&qv_Model::lineColor); }

void qv_Model::setPointColor(float r, float g, float b) { setOwnColor(&qv_Model::pointColor, r, g, b); }

void qv_Model::setPointColor(const qv_Color* color)
{
    if (color) {
        setPointColor(static_cast<float>(color->getRed()), static_cast<float>(color->getGreen()),
                      static_cast<float>(color->getBlue()));
    }
}

qv_Color* qv_Model::getEffectivePointColor() const { return nearestColor(&qv_Model::pointColor); }

void qv_Model::setLineWidth(double w)
{
    // The comparison is also false for a value that is not a number, so the old width stays.
    if (w > kMinimumSize) {
        lineWidth = w;
    }
}

void qv_Model::setPointSize(double s)
{
    if (s > kMinimumSize) {
        pointSize = s;
    }
}

// ---- hierarchy -----------------------------------------------------------------------

qv_Model* qv_Model::modelOf(const qv_TreeNode* n)
{
    // The cast relies on ensureNode storing a plain qv_Model pointer as the node's data.
    return n ? static_cast<qv_Model*>(n->getData()) : nullptr;
}

qv_TreeNode* qv_Model::findNode() const
{
    qv_Tree& tree = qv_ModelTree();
    const void* self = static_cast<const void*>(this);
    // isTreeNode has to come before getData: the cached node may have been deleted, and its data
    // may be read only once the tree has confirmed the node. When the cache fails, the whole tree
    // is scanned for the node that carries this model.
    if (node && tree.isTreeNode(node) && node->getData() == self) {
        return node;
    }
    node = nullptr;
    for (qv_TreeNode* n = tree.nextNode(nullptr); n; n = tree.nextNode(n)) {
        if (n->getData() == self) {
            node = n;
            break;
        }
    }
    return node;
}

qv_TreeNode* qv_Model::ensureNode()
{
    if (qv_TreeNode* own = findNode()) {
        return own;
    }
    qv_Tree& tree = qv_ModelTree();
    node = tree.makeNewNode(tree.getRoot(), formatString("m%u", ID));
    node->setData(this, 0);
    treeRegistered = true;
    return node;
}

// Position, facing and up vectors are the images of the origin, -z and +y under m. No scale setter
// is called, so the model's own factors stay as they are.
void qv_Model::placeFrom(const qv_Matrix& m)
{
    glSetPosition(applyPoint(m, qv_Vector(0.0, 0.0, 0.0)));
    glVec(applyDirection(m, qv_Vector(0.0, 0.0, -1.0)));
    glUpvec(applyDirection(m, qv_Vector(0.0, 1.0, 0.0)));
}

// With keepGlobal the new local placement comes from inverse(parent world) · own world. For an
// unrotated, unscaled parent at (10, 0, 0) and a model at world (12, 0, 0), the local position
// becomes (2, 0, 0).
bool qv_Model::setParent(qv_Model* newParent, bool keepGlobal)
{
    if (!newParent) {
        clearParent(keepGlobal);
        return true;
    }
    qv_TreeNode* own = ensureNode();
    // Detaching comes first, so a refused move leaves the model under the root without a parent;
    // the former parent is not restored.
    if (parent) {
        clearParent(keepGlobal);
    }
    qv_TreeNode* parentNode = newParent->ensureNode();
    // The tree refuses to move a node under itself or under one of its descendants.
    if (!qv_ModelTree().moveNode(parentNode, own)) {
        parent = nullptr;
        return false;
    }
    parent = newParent;
    if (keepGlobal) {
        // The placement is global here: clearParent above left it so.
        placeFrom(newParent->getWorldInvMatrix() * getMatrix());
    }
    return true;
}

void qv_Model::clearParent(bool keepGlobal)
{
    if (!parent) {
        return;
    }
    qv_TreeNode* own = ensureNode();
    // The world matrix must be taken while parent is still set, because chain() follows that
    // pointer.
    const qv_Matrix global = getWorldMatrix();
    qv_Tree& tree = qv_ModelTree();
    tree.moveNode(tree.getRoot(), own);
    if (keepGlobal) {
        placeFrom(global);
    }
    parent = nullptr;
}

bool qv_Model::addChild(qv_Model* child, bool keepGlobal)
{
    // A null child counts as success here, whereas removeChild returns false for null.
    return child ? child->setParent(this, keepGlobal) : true;
}

bool qv_Model::removeChild(qv_Model* child, bool keepGlobal)
{
    if (!child || child->parent != this) {
        return false;
    }
    child->clearParent(keepGlobal);
    return true;
}

void qv_Model::removeChildren(bool keepGlobal)
{
    // Detaching a child edits the child list, so take the list first.
    std::vector<qv_Model*> children;
    for (qv_Model* c = getChild(nullptr); c; c = getChild(c)) {
        children.push_back(c);
    }
    for (qv_Model* c : children) {
        c->clearParent(keepGlobal);
    }
}

qv_Model* qv_Model::getChild(const qv_Model* previous) const
{
    qv_TreeNode* own = findNode();
    if (!own) {
        return nullptr;
    }
    if (!previous) {
        return modelOf(own->getChild(nullptr));
    }
    qv_TreeNode* previousNode = previous->findNode();
    return previousNode ? modelOf(own->getChild(previousNode)) : nullptr;
}

// ---- world placement -----------------------------------------------------------------

std::vector<const qv_Model*> qv_Model::chain() const
{
    std::vector<const qv_Model*> models;
    for (const qv_Model* m = this; m; m = m->parent) {
        models.push_back(m);
    }
    std::reverse(models.begin(), models.end());
    return models;
}

qv_Matrix qv_Model::getWorldMatrix() const
{
    const std::vector<const qv_Model*> models = chain();
    qv_Matrix world = models.front()->getMatrix();
    for (std::size_t i = 1; i < models.size(); ++i) {
        world = world * models[i]->getMatrix();
    }
    return world;
}

// Inverting a product reverses its order, so each step multiplies on the left: for A, B, C the
// result is C⁻¹·B⁻¹·A⁻¹.
qv_Matrix qv_Model::getWorldInvMatrix() const
{
    const std::vector<const qv_Model*> models = chain();
    qv_Matrix inverse = models.front()->getInverseMatrix();
    for (std::size_t i = 1; i < models.size(); ++i) {
        inverse = models[i]->getInverseMatrix() * inverse;
    }
    return inverse;
}

// Leaves out every scale in the chain, so its translation can differ from getWorldPosition. Under
// a parent at the origin with scale 2, a child at (1, 0, 0) lies at (2, 0, 0) by getWorldMatrix
// but at (1, 0, 0) here.
qv_RigidMatrix qv_Model::getWorldPlacementMatrix() const
{
    const std::vector<const qv_Model*> models = chain();
    qv_RigidMatrix world = models.front()->getPlacementMatrix();
    for (std::size_t i = 1; i < models.size(); ++i) {
        world = world * models[i]->getPlacementMatrix();
    }
    return world;
}

qv_RigidMatrix qv_Model::getWorldInvPlacementMatrix() const
{
    const std::vector<const qv_Model*> models = chain();
    qv_RigidMatrix inverse = models.front()->getPlacementMatrix().inverted();
    for (std::size_t i = 1; i < models.size(); ++i) {
        inverse = models[i]->getPlacementMatrix().inverted() * inverse;
    }
    return inverse;
}

qv_Vector qv_Model::getWorldPosition() const
{
    // The position is already expressed in the parent's frame, so the parent's world matrix is
    // applied and the model's own matrix is not.
    return parent ? applyPoint(parent->getWorldMatrix(), getPosition()) : getPosition();
}

qv_Vector qv_Model::getWorldVec() const
{
    return parent ? applyDirection(parent->getWorldMatrix(), getVec()) : getVec();
}

qv_Vector qv_Model::getWorldUpvec() const
{
    return parent ? applyDirection(parent->getWorldMatrix(), getUpvec()) : getUpvec();
}

// Carries both vectors into the world and derives the angle from them; the local angle is the
// starting value, whose heading and pitch remain if the facing vector is zero.
qv_Angle qv_Model::getWorldAngle() const
{
    if (!parent) {
        return getAngle();
    }
    const qv_Matrix world = parent->getWorldMatrix();
    return anglesFromVectors(applyDirection(world, getVec()), applyDirection(world, getUpvec()), getAngle());
}

// ---- snapshots and collisions --------------------------------------------------------

void qv_Model::saveSnapshot()
{
    snapPosition.set(getPosition(), 1.0);
    snapWorldPosition.set(getWorldPosition(), 1.0);
    snapAngle = getAngle();
    snapped = true;
}

bool qv_Model::restoreSnapshot()
{
    if (!snapped) {
        return false;
    }
    glSetAngle(snapAngle);
    glSetPosition(snapPosition.toVector());
    return true;
}

bool qv_Model::restoreSnapshot(double t)
{
    // Written as a negated range test so that a t that is not a number is refused too.
    if (!snapped || !(t >= kSnapshotTimeLow && t <= kSnapshotTimeHigh)) {
        return false;
    }
    qv_Quaternion from;
    qv_Quaternion to;
    from.setAngle(snapAngle);
    to.setAngle(getAngle());
    // Both blends are computed before either setter runs, since the setters change the current
    // placement being read. The snapshot itself stays: from x = 0 to x = 10, t = 0.5 gives 5, and
    // a second call with 0.5 gives 2.5.
    const qv_Angle blended = qv_QuatSlerp(from, to, t).getAngle();
    const qv_Vector blendedPosition = (1.0 - t) * snapPosition.toVector() + t * getPosition();
    glSetAngle(blended);
    glSetPosition(blendedPosition);
    return true;
}

void qv_Model::setSphereRadius(double r)
{
    if (r > 0.0) {
        sphereRadius = r;
    }
}

bool qv_Model::isSphereOverlap(const qv_Model* other) const
{
    if (!other) {
        return false;
    }
    // Squared lengths are compared, which avoids a root, and touching counts as overlap: radii 1
    // and 2 at distance 3 give 9 <= 9.
    const qv_Vector d = other->getWorldPosition() - getWorldPosition();
    const double r = sphereRadius + other->sphereRadius;
    return d * d <= r * r;
}

// Treats this model as at rest, so the separation at time t is d + t·v, with t = 0 at the snapshot
// and t = 1 now.
void qv_Model::sweptTerms(const qv_Model* other, qv_Vector& d, qv_Vector& v, double& r) const
{
    d = other->snapWorldPosition.toVector() - snapWorldPosition.toVector();
    v = (other->getWorldPosition() - getWorldPosition()) - d;
    r = sphereRadius + other->sphereRadius;
}

bool qv_Model::isSweptCollision(const qv_Model* other) const
{
    if (!other || !snapped || !other->snapped) {
        return false;
    }
    qv_Vector d;
    qv_Vector v;
    double r = 0.0;
    sweptTerms(other, d, v, r);
    // Spheres that already overlap at the snapshot collide whatever their motion, so this test
    // precedes the one on v.
    if (d * d <= r * r) {
        return true;
    }
    const double vv = v * v;
    // Guards the division by vv below.
    if (vv < kMinimumMotion) {
        return false;
    }
    const double vd = v * d;
    return r * r >= d * d - vd * vd / vv;
}

double qv_Model::getContactTime(const qv_Model* other) const
{
    if (!other || !snapped || !other->snapped) {
        return 0.0;
    }
    qv_Vector d;
    qv_Vector v;
    double r = 0.0;
    sweptTerms(other, d, v, r);
    const double vv = v * v;
    if (vv < kMinimumMotion) {
        return 0.0;
    }
    const double vd = v * d;
    // Smaller root of |d + t·v|² = r², the moment the spheres first touch. With d = (10, 0, 0), v
    // = (-10, 0, 0) and r = 2: vd = -100, vv = 100, the root is sqrt(10000 - 9600) = 20, and t =
    // (100 - 20) / 100 = 0.8. The value is not clamped to 0..1; an overlap at the snapshot gives a
    // negative time.
    return (-vd - std::sqrt(vd * vd - (d * d - r * r) * vv)) / vv;
}

// ---- observers -----------------------------------------------------------------------

void qv_Model::addObserver(qv_ModelObserver* observer)
{
    // Observers are held as plain pointers in the order added, which is also the order the
    // destructor calls them. One that dies before the model must call removeObserver first.
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end()) {
        observers.push_back(observer);
    }
}

void qv_Model::removeObserver(qv_ModelObserver* observer)
{
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}
