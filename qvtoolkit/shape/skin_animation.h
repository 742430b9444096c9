#ifndef QVTOOLKIT_SHAPE_SKIN_ANIMATION_H
#define QVTOOLKIT_SHAPE_SKIN_ANIMATION_H

// The animation object a mesh owns: a skeleton of bones, the skin weight sets that bind the
// mesh's vertices to bones, and keyframe animations of the bones. setTime poses the
// skeleton for a time; mapVertex then moves a vertex from its rest position to the weighted
// sum of its bones' transforms. The DirectX reader fills it; a BVH motion can replace its
// animations (setBVHMotion, defined beside the BVH reader).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/math/vector.h"

class qv_BVHMotion;

// The vertices one bone moves, with their weights, and the matrix that takes the mesh into
// the bone's frame.
class qv_SkinWeights {
public:
    std::string boneName;
    std::vector<std::int32_t> vertexIndices;  // into the mesh's vertices as read
    std::vector<double> weights;              // one per vertex index
    qv_Matrix offsetMatrix;                   // identity unless read

    std::int32_t getCount() const { return static_cast<std::int32_t>(vertexIndices.size()); }
};

// Keyframe animation of one bone: rotation, scale and position keys, each list with its own
// times, and the matrix T x R x S last evaluated.
class qv_BoneAnimation {
public:
    // Times and values of one key list; times may come in any order (a list in order is
    // searched by bisection).
    template <class T>
    class Keys {
    public:
        void add(double time, const T& value)
        {
            if (!times.empty() && time < times.back()) ordered = false;
            times.push_back(time);
            values.push_back(value);
        }
        void reserve(std::size_t n)
        {
            times.reserve(n);
            values.reserve(n);
        }
        // Room for `more` keys after those held. The room grows at least geometrically, so
        // that many small blocks of keys appended one after another stay linear in time.
        void reserveMore(std::size_t more)
        {
            const std::size_t wanted = times.size() + more;
            if (wanted <= times.capacity()) return;
            const std::size_t room = std::max(wanted, 2 * times.capacity());
            times.reserve(room);
            values.reserve(room);
        }
        std::size_t size() const { return times.size(); }
        bool empty() const { return times.empty(); }
        double time(std::size_t k) const { return times[k]; }
        const T& value(std::size_t k) const { return values[k]; }

        // The key for time t: key 0 up to the first time, the last key from the last time
        // on (both within 1e-8), otherwise the pair (i - 1, i) around t, i the first key
        // whose time exceeds t, with t's fraction between their times. False when empty.
        bool select(double t, std::size_t& first, std::size_t& second, double& fraction) const;

    private:
        std::vector<double> times;
        std::vector<T> values;
        bool ordered = true;
    };

    explicit qv_BoneAnimation(std::string name = std::string()) : boneName(std::move(name)) {}

    std::string boneName;
    Keys<qv_Quaternion> rotationKeys;
    Keys<qv_Vector> scaleKeys;
    Keys<qv_Vector> positionKeys;

    // The time of the first key, common to every list that has keys; -1 when no list has
    // keys or their first times differ by more than 1e-8.
    double getStartTime() const;
    // Evaluates every list at t (an empty list contributes the identity) and stores
    // T x R x S as the current matrix.
    const qv_Matrix& evaluate(double t);
    const qv_Matrix& getCurrentMatrix() const { return currentMatrix; }

private:
    qv_Matrix currentMatrix;
};

// One bone of the skeleton: its frame's matrix, the skin weight set and the animation named
// after it (links, may be null), and the matrices of its current pose.
class qv_SkinBone {
public:
    // The parent (null for a root bone) must outlive this bone and be posed before it.
    qv_SkinBone(std::string name, const qv_Matrix& frameMatrix, const qv_SkinBone* parent);

    const std::string& getName() const { return name; }
    const qv_SkinWeights* getSkinWeights() const { return skinWeights; }
    void setSkinWeights(const qv_SkinWeights* weights) { skinWeights = weights; }
    qv_BoneAnimation* getAnimation() const { return animation; }
    void setAnimation(qv_BoneAnimation* bone) { animation = bone; }
    // The parent's combined matrix; null for a root bone.
    const qv_Matrix* getParentCombined() const { return parentCombined; }

    const qv_Matrix& getFrameMatrix() const { return frameMatrix; }
    const qv_Matrix& getOffsetMatrix() const { return offsetMatrix; }
    const qv_Matrix& getCombinedMatrix() const { return combinedMatrix; }
    const qv_Matrix& getSkinningMatrix() const { return skinningMatrix; }

    // Offset := the weight set's offset matrix (identity without one); combined := parent
    // combined x frame matrix; skinning := combined x offset.
    void setRestPose();
    // combined := parent combined x local; skinning := combined x offset.
    void setPose(const qv_Matrix& local);

private:
    std::string name;
    const qv_SkinWeights* skinWeights = nullptr;
    qv_BoneAnimation* animation = nullptr;
    qv_Matrix frameMatrix;
    qv_Matrix offsetMatrix;
    qv_Matrix combinedMatrix;
    qv_Matrix skinningMatrix;
    const qv_Matrix* parentCombined = nullptr;
};

class qv_SkinAnimation {
public:
    // One bone's share in a vertex's position, through the skinning matrix of the weight set
    // that binds it (the bone's own, or that of a further set naming the bone).
    struct Influence {
        const qv_SkinBone* bone;
        double weight;
        const qv_Matrix* skinning;
    };
    // The animations of one animation set: animations[first .. first + count).
    struct AnimationSet {
        std::string name;
        std::size_t first;
        std::size_t count;
    };

    qv_SkinAnimation() = default;
    qv_SkinAnimation(const qv_SkinAnimation&) = delete;
    qv_SkinAnimation& operator=(const qv_SkinAnimation&) = delete;
    // Bones, weight sets and animations live on the heap, so their links survive a move.
    qv_SkinAnimation(qv_SkinAnimation&&) = default;
    qv_SkinAnimation& operator=(qv_SkinAnimation&&) = default;
    ~qv_SkinAnimation() = default;

    // Back to empty: no bones, weight sets, animations or influences.
    void clear();

    // ---- building (the readers) ----

    qv_SkinWeights* addSkinWeights(std::unique_ptr<qv_SkinWeights> weights);
    qv_BoneAnimation* addAnimation(std::unique_ptr<qv_BoneAnimation> boneAnimation);
    // Starts an animation set: the animations added from now on belong to it.
    void beginAnimationSet(const std::string& name);
    // A new bone after the others; its parent must be one of this object's bones or null.
    qv_SkinBone* addBone(const std::string& name, const qv_Matrix& frameMatrix,
                         const qv_SkinBone* parent);
    // Gives every bone, in bone order, the first weight set and the first animation named
    // after it (of the selected animation set, when there are sets), and puts it into its
    // rest pose.
    void linkBones();
    // Replaces every animation with the given ones: every bone's animation link is cleared,
    // then each animation goes to the first bone named after it, which is put into its rest
    // pose.
    void replaceAnimations(std::vector<std::unique_ptr<qv_BoneAnimation>> replacements);
    // Fills the influences of the output vertices: for every bone with a weight set and
    // every entry of the set, the vertex (numbered as read) is mapped through vertexMap
    // (its output index, -1 when dropped); a valid output vertex with a weight above 1e-8
    // gets the pair (bone, weight). Then the same for every further weight set that names a
    // bone which has a set of its own already (several meshes bound to one bone), each with
    // the skinning matrix of its own offset. Indices outside the map are ignored.
    void setInfluences(const std::vector<std::int32_t>& vertexMap, std::size_t outputVertexCount);
    // Replaces the animations with those of the motion (see replaceAnimations); a null
    // motion changes nothing.
    void setBVHMotion(const qv_BVHMotion* motion);

    // ---- animation sets (none when the animations came without sets) ----

    std::size_t getAnimationSetCount() const { return animationSets.size(); }
    const AnimationSet& getAnimationSet(std::size_t i) const { return animationSets[i]; }
    // The set whose animations the bones play (the first unless another was selected).
    std::size_t getSelectedAnimationSet() const { return selectedSet; }
    // Makes the bones play the animations of set i (by index, or the first of that name):
    // each bone takes the first animation of the set named after it, or none, and is put
    // into its rest pose. False, with nothing changed, when there is no such set.
    bool selectAnimationSet(std::size_t i);
    bool selectAnimationSet(const std::string& name);

    // Key times per second as the file gives them (0: not given; key times are then in
    // the file's own units).
    double getTicksPerSecond() const { return ticksPerSecond; }
    void setTicksPerSecond(double ticks) { ticksPerSecond = ticks; }

    // ---- use ----

    // Poses every bone, parents before children: a bone without an animation, or at a time
    // before its animation's start, takes its rest pose (under its parent's current pose);
    // otherwise its animation evaluated at t.
    void setTime(double t);
    // Output vertex i moved from its rest position: the sum over its influences of
    // weight x (skinning matrix x position), plus the share of weights that name bones the
    // skeleton lacks times the rest position. A vertex no bone moves keeps its rest position.
    qv_Vector mapVertex(int i, const qv_Vector& restPosition) const;

    // ---- queries ----

    std::size_t getBoneCount() const { return bones.size(); }
    const qv_SkinBone& getBone(std::size_t i) const { return *bones[i]; }
    // The first bone with that name; null when there is none.
    const qv_SkinBone* findBone(const std::string& name) const;
    std::size_t getSkinWeightsCount() const { return skinWeights.size(); }
    const qv_SkinWeights& getSkinWeights(std::size_t i) const { return *skinWeights[i]; }
    std::size_t getAnimationCount() const { return animations.size(); }
    const qv_BoneAnimation& getAnimation(std::size_t i) const { return *animations[i]; }
    // Output vertices the influences were filled for, and the influences of one of them.
    std::size_t getInfluencedVertexCount() const;
    std::size_t getInfluenceCount(std::size_t vertex) const;
    const Influence& getInfluence(std::size_t vertex, std::size_t k) const;

private:
    std::vector<std::unique_ptr<qv_SkinWeights>> skinWeights;
    std::vector<std::unique_ptr<qv_SkinBone>> bones;
    std::vector<std::unique_ptr<qv_BoneAnimation>> animations;
    std::vector<AnimationSet> animationSets;
    std::size_t selectedSet = 0;
    double ticksPerSecond = 0.0;
    // A weight set that names a bone whose own set is another one, with its skinning matrix.
    struct ExtraBinding {
        const qv_SkinWeights* set;
        const qv_SkinBone* bone;
        qv_Matrix skinning;
    };
    std::vector<ExtraBinding> extraBindings;
    // Per output vertex, the weight of sets whose bone the skeleton lacks (empty: none).
    std::vector<double> restShare;
    void updateExtraSkinning();
    // The bones' animation links from the animations of the selected set (all when none).
    void linkAnimations();
    // Influences of output vertex i: influenceList[influenceStart[i] .. influenceStart[i + 1]).
    std::vector<std::size_t> influenceStart;
    std::vector<Influence> influenceList;
};

#endif
