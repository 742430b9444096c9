#ifndef QVTOOLKIT_SCENE_MODEL_H
#define QVTOOLKIT_SCENE_MODEL_H

#include "qvtoolkit/math/angle.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/vector.h"
#include "qvtoolkit/scene/matrix_admin.h"
#include "qvtoolkit/shape/color.h"
#include "qvtoolkit/shape/material.h"

#include <cstdint>
#include <memory>
#include <vector>

class qv_Model;
class qv_Shape;
class qv_TreeNode;

// Told when a model is destroyed, so that whatever lists the model (a scene, for one) can
// drop its pointer. The call comes from the model's destructor, before the model leaves its
// hierarchy: use the pointer only as a key, never call virtual operations on it.
class qv_ModelObserver {
public:
    virtual ~qv_ModelObserver() = default;
    virtual void modelDestroyed(qv_Model* model) = 0;
};

// Scene node: a placement together with the shape it shows (not owned), its own material and
// line and point colours (owned), drawing attributes, and its place in the parent/child
// hierarchy, which is mirrored in the process-wide model tree. Attributes the model leaves
// unset are taken from its nearest ancestor (the Effective getters); placements compose along
// the parent chain (the World getters). Models are not copyable: a copy would share the tree
// node and the owned material.
class qv_Model : public qv_MatrixAdmin {
public:
    explicit qv_Model(qv_Shape* shape = nullptr);
    virtual ~qv_Model();
    qv_Model(const qv_Model&) = delete;
    qv_Model& operator=(const qv_Model&) = delete;

    // Hooks for derived models; the renderer calls preDraw after applying the model's
    // transform, postDraw after drawing the shape, textureBindHook with a bound texture name.
    virtual void preDraw() {}
    virtual void postDraw() {}
    virtual void textureBindHook(std::uint32_t value) { (void)value; }

    // Shape and drawing attributes. A shape of a new object type resets the draw mode to the
    // type's default; null keeps the draw mode.
    void setShape(qv_Shape* shape);
    qv_Shape* getShape() const { return shape; }
    void setDrawMode(std::int32_t bits) { drawMode = bits; }
    std::int32_t getDrawMode() const { return drawMode; }
    void setMaterialMode(std::uint8_t mode) { materialMode = mode; }
    std::uint8_t getMaterialMode() const { return materialMode; }

    // Copies the material (range-checked) and makes it apply to this model.
    void setMaterial(const qv_Material& m);
    // Falls back to the inherited material; the own material object stays.
    void clearMaterial() { materialSet = false; }
    bool isMaterialSet() const { return materialSet; }
    qv_Material* getMaterial() const { return material.get(); }
    // The material of the nearest model, from this one upwards, that has set its own (the
    // topmost model's when none has).
    qv_Material* getEffectiveMaterial() const;

    void setLineColor(float r, float g, float b);
    void setLineColor(const qv_Color* color);  // null: nothing
    void clearLineColor() { lineColor.reset(); }
    qv_Color* getLineColor() const { return lineColor.get(); }
    qv_Color* getEffectiveLineColor() const;
    void setPointColor(float r, float g, float b);
    void setPointColor(const qv_Color* color);  // null: nothing
    void clearPointColor() { pointColor.reset(); }
    qv_Color* getPointColor() const { return pointColor.get(); }
    qv_Color* getEffectivePointColor() const;

    // Values not greater than 1e-8 are ignored.
    void setLineWidth(double w);
    double getLineWidth() const { return lineWidth; }
    void setPointSize(double s);
    double getPointSize() const { return pointSize; }
    void setPickMode(bool flag) { pickMode = flag; }
    bool getPickMode() const { return pickMode; }
    void setSmoothMode(bool flag) { smoothMode = flag; }
    bool getSmoothMode() const { return smoothMode; }
    void setReverseDrawMode(bool flag) { reverseDrawMode = flag; }
    bool getReverseDrawMode() const { return reverseDrawMode; }
    std::uint32_t getID() const { return ID; }

    // Hierarchy. With keepGlobal the model keeps its place in the world when its parent
    // changes (its local placement is rewritten); without it the local placement is kept.
    // setParent refuses (false, no parent) a parent that is this model or one of its
    // descendants; a null parent detaches.
    bool setParent(qv_Model* newParent, bool keepGlobal);
    void clearParent(bool keepGlobal);
    qv_Model* getParent() const { return parent; }
    bool addChild(qv_Model* child, bool keepGlobal);
    bool removeChild(qv_Model* child, bool keepGlobal);
    void removeChildren(bool keepGlobal);
    // The first child for null, else the child after `previous`; null when there is none,
    // when `previous` is not a child of this model, or when either has no tree node yet.
    qv_Model* getChild(const qv_Model* previous = nullptr) const;
    bool isTreeRegistered() const { return treeRegistered; }

    // Placement composed along the parent chain, the root's matrix leftmost.
    qv_Matrix getWorldMatrix() const;
    qv_Matrix getWorldInvMatrix() const;
    qv_RigidMatrix getWorldPlacementMatrix() const;
    qv_RigidMatrix getWorldInvPlacementMatrix() const;
    qv_Vector getWorldPosition() const;
    // Directions through the ancestors' matrices; a scaled ancestor scales them.
    qv_Vector getWorldVec() const;
    qv_Vector getWorldUpvec() const;
    qv_Angle getWorldAngle() const;

    // Snapshots of the placement.
    void saveSnapshot();
    bool restoreSnapshot();
    // Blends from the snapshot (t near 0) to the current placement (t = 1); t in [1e-8, 1].
    bool restoreSnapshot(double t);
    bool isSnapped() const { return snapped; }

    // Bounding-sphere collisions; radii not greater than 0 are ignored.
    void setSphereRadius(double r);
    double getSphereRadius() const { return sphereRadius; }
    bool isSphereOverlap(const qv_Model* other) const;
    // Whether the spheres meet while both move from their snapshot to their current places.
    bool isSweptCollision(const qv_Model* other) const;
    // Time of first contact on that motion (0 at the snapshot, 1 now); not a number when the
    // spheres never meet.
    double getContactTime(const qv_Model* other) const;

    // Destruction observers; adding one twice keeps one entry.
    void addObserver(qv_ModelObserver* observer);
    void removeObserver(qv_ModelObserver* observer);

private:
    using ColorSlot = std::unique_ptr<qv_Color> qv_Model::*;
    // Sets the colour in the slot, making it first when the model has none.
    void setOwnColor(ColorSlot slot, float r, float g, float b);
    // The colour in the slot of the nearest model, from this one upwards, that has one.
    qv_Color* nearestColor(ColorSlot slot) const;
    // This model's node in the model tree, found or (with create) made under the root.
    qv_TreeNode* findNode() const;
    qv_TreeNode* ensureNode();
    static qv_Model* modelOf(const qv_TreeNode* node);
    // Chain from the topmost ancestor down to this model.
    std::vector<const qv_Model*> chain() const;
    // Rewrites the local placement from a matrix that maps local into the new parent frame.
    void placeFrom(const qv_Matrix& m);
    // Relative start, relative motion and sum of radii of the swept tests.
    void sweptTerms(const qv_Model* other, qv_Vector& d, qv_Vector& v, double& r) const;

    std::unique_ptr<qv_Material> material;
    std::unique_ptr<qv_Color> lineColor;
    std::unique_ptr<qv_Color> pointColor;
    qv_Shape* shape = nullptr;
    qv_Model* parent = nullptr;
    bool materialSet = false;
    std::int32_t drawMode = 0;
    std::uint8_t materialMode = 1;
    double lineWidth = 1.0;
    double pointSize = 1.0;
    bool pickMode = false;
    bool smoothMode = false;
    bool reverseDrawMode = false;
    bool treeRegistered = false;
    std::uint32_t ID;
    qv_HVector snapPosition;
    qv_HVector snapWorldPosition;
    qv_Angle snapAngle;
    bool snapped = false;
    double sphereRadius = 0.0;

    mutable qv_TreeNode* node = nullptr;  // cache of findNode, checked before each use
    std::vector<qv_ModelObserver*> observers;
};

#endif
