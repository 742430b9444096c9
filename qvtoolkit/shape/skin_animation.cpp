/*
 * Poses a skeleton from keyframes and blends mesh vertices by the weights of its bones. Building
 * goes in order: bones, weight sets and animations are added, linkBones ties them together by
 * name, and setInfluences turns the per-bone weights into one flat list per output vertex. After
 * that, setTime walks the bones in the order they were added, so a parent's combined matrix is
 * ready before its children use it. mapVertex then reads the new skinning matrices through
 * pointers stored in the influences, which is why posing needs no rebuild of that list.
 */
#include "qvtoolkit/shape/skin_animation.h"

#include <algorithm>
#include <unordered_map>

namespace {

// An absolute tolerance in the unit of the key times. Around 1e9 neighbouring doubles are about
// 1.2e-7 apart, so adding it there changes nothing.
constexpr double TIME_TOLERANCE = 1e-8;
constexpr double WEIGHT_THRESHOLD = 1e-8;

// The first entry of each name, so that linking stays linear however many names there are.
template <class T, class NameOf>
std::unordered_map<std::string, T*> firstByName(const std::vector<std::unique_ptr<T>>& items, NameOf nameOf)
{
    std::unordered_map<std::string, T*> map;
    map.reserve(items.size());
    // emplace leaves an existing entry alone, which is what makes the first item of a name win.
    for (const std::unique_ptr<T>& item : items) map.emplace(nameOf(*item), item.get());
    return map;
}

template <class T>
T* find(const std::unordered_map<std::string, T*>& map, const std::string& name)
{
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

qv_Vector lerp(const qv_Vector& a, const qv_Vector& b, double f) { return (1.0 - f) * a + f * b; }

}  // namespace

// ---- key lists ----

template <class T>
bool qv_BoneAnimation::Keys<T>::select(double t, std::size_t& first, std::size_t& second,
                                       double& fraction) const
{
    // The output arguments stay untouched here, so callers must test the result before using them.
    if (times.empty()) return false;
    fraction = 0.0;
    const std::size_t last = times.size() - 1;
    if (t < times.front() + TIME_TOLERANCE) {
        first = second = 0;
        return true;
    }
    // At or after the last time: far from 0 the tolerance can be below the spacing of
    // doubles, so reaching the time itself counts too.
    if (t > times[last] - TIME_TOLERANCE || !(t < times[last])) {
        // The negated comparison also catches a NaN time, for which the linear search below would
        // find no larger key and run past the end.
        first = second = last;
        return true;
    }
    // Here times[0] <= t < times[last], so i exists, i >= 1 and times[i - 1] <= t < times[i].
    std::size_t i = 1;
    // Bisection needs sorted times. Otherwise the first larger time in list order decides: for
    // times 0, 5, 3, 10 and t = 4 that is index 1, so the pair is (0, 1) and the fraction 0.8.
    if (ordered) {
        i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    } else {
        while (!(times[i] > t)) ++i;
    }
    first = i - 1;
    second = i;
    // The divisor is above zero even with duplicate times, because times[first] <= t <
    // times[second]. For times 0, 10, 20 and t = 12.5 the pair is (1, 2) and the fraction 0.25.
    fraction = (t - times[first]) / (times[second] - times[first]);
    return true;
}

// select is defined in this source file and not in the header, so each value type used elsewhere
// needs its instantiation here.
template class qv_BoneAnimation::Keys<qv_Quaternion>;
template class qv_BoneAnimation::Keys<qv_Vector>;

// ---- bone animation ----

double qv_BoneAnimation::getStartTime() const
{
    // Lists without keys take no part: an animation of rotations alone starts with them.
    bool any = false;
    double start = 0.0, lowest = 0.0, highest = 0.0;
    auto take = [&](bool empty, double first) {
        if (empty) return;
        if (!any) start = lowest = highest = first;
        lowest = std::min(lowest, first);
        highest = std::max(highest, first);
        any = true;
    };
    take(rotationKeys.empty(), rotationKeys.empty() ? 0.0 : rotationKeys.time(0));
    take(scaleKeys.empty(), scaleKeys.empty() ? 0.0 : scaleKeys.time(0));
    take(positionKeys.empty(), positionKeys.empty() ? 0.0 : positionKeys.time(0));
    // First times 0, 0 and 2 spread by 2 and give -1. setTime takes a start below -1e-8 as a sign
    // to use the rest pose.
    if (!any || highest - lowest > TIME_TOLERANCE) return -1.0;
    return start;
}

const qv_Matrix& qv_BoneAnimation::evaluate(double t)
{
    std::size_t a = 0, b = 0;
    double f = 0.0;
    qv_Matrix rotation, scaling, translation;
    if (rotationKeys.select(t, a, b, f)) {
        // Equal indices mean a single key applies, so no interpolation is needed.
        const qv_Quaternion q = a == b ? rotationKeys.value(a)
                                       : qv_QuatSlerp(rotationKeys.value(a), rotationKeys.value(b), f);
        // A zero quaternion names no rotation: it stays the identity.
        if (q.norm() >= QV_QUATERNION_TOLERANCE) rotation = q.getMatrix();
    }
    if (scaleKeys.select(t, a, b, f)) {
        scaling.setScaling(a == b ? scaleKeys.value(a) : lerp(scaleKeys.value(a), scaleKeys.value(b), f));
    }
    if (positionKeys.select(t, a, b, f)) {
        translation.setTranslation(a == b ? positionKeys.value(a)
                                          : lerp(positionKeys.value(a), positionKeys.value(b), f));
    }
    // Points are column vectors, so the rightmost factor acts first: scale, then rotate, then
    // translate. Another order would scale or rotate the translation too.
    currentMatrix = translation * rotation * scaling;
    return currentMatrix;
}

// ---- bone ----

qv_SkinBone::qv_SkinBone(std::string boneName, const qv_Matrix& frame, const qv_SkinBone* parent)
    : name(std::move(boneName)), frameMatrix(frame),
      parentCombined(parent ? &parent->combinedMatrix : nullptr)
{
}

void qv_SkinBone::setRestPose()
{
    // The offset is refreshed only here, so a newly linked weight set takes effect once the rest
    // pose has been set; setPose alone would keep the old offset.
    offsetMatrix = skinWeights ? skinWeights->offsetMatrix : qv_Matrix();
    setPose(frameMatrix);
}

void qv_SkinBone::setPose(const qv_Matrix& local)
{
    combinedMatrix = parentCombined ? *parentCombined * local : local;
    // The offset first takes a mesh point into the bone's frame, then the combined matrix carries
    // it to the posed position.
    skinningMatrix = combinedMatrix * offsetMatrix;
}

// ---- skin animation: building ----

void qv_SkinAnimation::clear()
{
    // Lists that hold raw pointers are emptied before the objects they point to: influences before
    // bones, bones before animations and weight sets.
    influenceStart.clear();
    influenceList.clear();
    extraBindings.clear();
    restShare.clear();
    bones.clear();
    animations.clear();
    animationSets.clear();
    selectedSet = 0;
    ticksPerSecond = 0.0;
    skinWeights.clear();
}

qv_SkinWeights* qv_SkinAnimation::addSkinWeights(std::unique_ptr<qv_SkinWeights> weights)
{
    skinWeights.push_back(std::move(weights));
    return skinWeights.back().get();
}

qv_BoneAnimation* qv_SkinAnimation::addAnimation(std::unique_ptr<qv_BoneAnimation> boneAnimation)
{
    animations.push_back(std::move(boneAnimation));
    // Only the latest set grows. With two animations added before the first set and three after
    // it, the set has first 2 and count 3, and linkAnimations then passes over the earlier two.
    if (!animationSets.empty()) ++animationSets.back().count;
    return animations.back().get();
}

void qv_SkinAnimation::beginAnimationSet(const std::string& name)
{
    animationSets.push_back(AnimationSet{name, animations.size(), 0});
}

qv_SkinBone* qv_SkinAnimation::addBone(const std::string& name, const qv_Matrix& frameMatrix,
                                       const qv_SkinBone* parent)
{
    // Each bone is its own heap object because children keep a pointer to the parent's combined
    // matrix, which must survive growth of the vector.
    bones.push_back(std::make_unique<qv_SkinBone>(name, frameMatrix, parent));
    return bones.back().get();
}

void qv_SkinAnimation::linkBones()
{
    // When several weight sets name one bone, the first is linked here and setInfluences picks up
    // the others as extra bindings.
    const auto weightsByName = firstByName(skinWeights, [](const qv_SkinWeights& w) { return w.boneName; });
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) bone->setSkinWeights(find(weightsByName, bone->getName()));
    // Must follow the weight links, since the rest pose set in there copies each bone's offset
    // from its weight set.
    linkAnimations();
}

void qv_SkinAnimation::linkAnimations()
{
    std::unordered_map<std::string, qv_BoneAnimation*> animationsByName;
    std::size_t first = 0, count = animations.size();
    if (selectedSet < animationSets.size()) {
        // Both values are clamped so that the loop below stays inside animations.
        first = std::min(animationSets[selectedSet].first, animations.size());
        count = std::min(animationSets[selectedSet].count, animations.size() - first);
    }
    animationsByName.reserve(count);
    for (std::size_t a = first; a < first + count; ++a) animationsByName.emplace(animations[a]->boneName, animations[a].get());
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
        bone->setAnimation(find(animationsByName, bone->getName()));
        bone->setRestPose();
    }
    // The rest poses have just changed the combined matrices that the extra bindings are built on.
    updateExtraSkinning();
}

bool qv_SkinAnimation::selectAnimationSet(std::size_t i)
{
    if (i >= animationSets.size()) return false;
    selectedSet = i;
    linkAnimations();
    return true;
}

bool qv_SkinAnimation::selectAnimationSet(const std::string& name)
{
    for (std::size_t i = 0; i < animationSets.size(); ++i) {
        if (animationSets[i].name == name) return selectAnimationSet(i);
    }
    return false;
}

void qv_SkinAnimation::replaceAnimations(std::vector<std::unique_ptr<qv_BoneAnimation>> replacements)
{
    // The only step that allocates comes first: if it fails, nothing has changed.
    const auto bonesByName = firstByName(bones, [](const qv_SkinBone& b) { return b.getName(); });
    // The links must go first, because the assignment below destroys the animations they point to.
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) bone->setAnimation(nullptr);
    animations = std::move(replacements);
    animationSets.clear();
    selectedSet = 0;
    for (const std::unique_ptr<qv_BoneAnimation>& boneAnimation : animations) {
        if (qv_SkinBone* bone = find(bonesByName, boneAnimation->boneName)) {
            // If several replacements carry the same name, each overwrites the link and the last
            // one wins, whereas linkAnimations keeps the first.
            bone->setAnimation(boneAnimation.get());
            bone->setRestPose();
        }
    }
}

// Run it after linkBones, because the weight links decide which sets are a bone's own. A later
// change to those links is not seen by the influences until this runs again.
void qv_SkinAnimation::setInfluences(const std::vector<std::int32_t>& vertexMap,
                                     std::size_t outputVertexCount)
{
    // Counted first, then filled: one flat list, each vertex's influences in bone order.
    auto outputOf = [&](std::int32_t readIndex) -> std::int64_t {
        if (readIndex < 0 || static_cast<std::size_t>(readIndex) >= vertexMap.size()) return -1;
        const std::int32_t out = vertexMap[static_cast<std::size_t>(readIndex)];
        return out >= 0 && static_cast<std::size_t>(out) < outputVertexCount ? out : -1;
    };
    // Weight sets that name a bone whose own set is another one (a second mesh bound to it).
    extraBindings.clear();
    {
        std::unordered_map<const qv_SkinWeights*, bool> own;
        for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
            if (bone->getSkinWeights()) own.emplace(bone->getSkinWeights(), true);
        }
        const auto bonesByName = firstByName(bones, [](const qv_SkinBone& b) { return b.getName(); });
        extraBindings.reserve(skinWeights.size());
        for (const std::unique_ptr<qv_SkinWeights>& set : skinWeights) {
            const qv_SkinBone* bone = find(bonesByName, set->boneName);
            if (bone && own.find(set.get()) == own.end()) extraBindings.push_back(ExtraBinding{set.get(), bone, qv_Matrix()});
        }
        // Gives the new bindings valid matrices for the current pose, so mapVertex works before
        // the next setTime.
        updateExtraSkinning();
    }
    auto addSet = [&](const qv_SkinWeights& set, const qv_SkinBone* bone, const qv_Matrix* skinning, auto use) {
        // Takes the shorter length, so an index without a weight, or a weight without an index, is
        // ignored.
        const std::size_t n = std::min(set.vertexIndices.size(), set.weights.size());
        for (std::size_t k = 0; k < n; ++k) {
            const std::int64_t out = outputOf(set.vertexIndices[k]);
            if (out >= 0 && set.weights[k] > WEIGHT_THRESHOLD) {
                use(static_cast<std::size_t>(out), Influence{bone, set.weights[k], skinning});
            }
        }
    };
    auto forEachInfluence = [&](auto use) {
        for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
            if (bone->getSkinWeights()) addSet(*bone->getSkinWeights(), bone.get(), &bone->getSkinningMatrix(), use);
        }
        // The influences keep the address of extra.skinning, an element of this vector. The vector
        // is therefore complete before this runs, and must not grow or shrink while the influences
        // are in use.
        for (const ExtraBinding& extra : extraBindings) addSet(*extra.set, extra.bone, &extra.skinning, use);
    };
    // Counts are stored one slot late so that the running sum yields start offsets. Counts 2, 0, 1
    // give 0, 2, 0, 1 and then 0, 2, 2, 3: vertex 1 has the empty range 2..2 and vertex 2 owns
    // entry 2.
    influenceStart.assign(outputVertexCount + 1, 0);
    forEachInfluence([&](std::size_t out, const Influence&) { ++influenceStart[out + 1]; });
    for (std::size_t i = 0; i < outputVertexCount; ++i) influenceStart[i + 1] += influenceStart[i];
    influenceList.assign(influenceStart.back(), Influence{nullptr, 0.0, nullptr});
    // Write positions are a separate copy, since influenceStart must keep the offsets. Both passes
    // use the same walk and the same filter, so each vertex's range is filled exactly.
    std::vector<std::size_t> next(influenceStart.begin(), influenceStart.end() - 1);
    forEachInfluence([&](std::size_t out, const Influence& influence) { influenceList[next[out]++] = influence; });

    // The weights of sets that name a bone the skeleton lacks: that share of the vertex keeps
    // its rest position, as a bone in its bind pose would leave it (dropping it would draw
    // the vertex towards the origin, away from its neighbours).
    restShare.clear();
    std::unordered_map<const qv_SkinWeights*, bool> bound;
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
        if (bone->getSkinWeights()) bound.emplace(bone->getSkinWeights(), true);
    }
    for (const ExtraBinding& extra : extraBindings) bound.emplace(extra.set, true);
    for (const std::unique_ptr<qv_SkinWeights>& set : skinWeights) {
        // A set that is neither a bone's own nor an extra binding found no bone of its name.
        if (bound.find(set.get()) != bound.end()) continue;
        const std::size_t n = std::min(set->vertexIndices.size(), set->weights.size());
        for (std::size_t k = 0; k < n; ++k) {
            const std::int64_t out = outputOf(set->vertexIndices[k]);
            if (out < 0 || !(set->weights[k] > WEIGHT_THRESHOLD)) continue;
            // Allocated at the first such weight, so an empty restShare tells mapVertex that there
            // is nothing to add.
            if (restShare.empty()) restShare.assign(outputVertexCount, 0.0);
            restShare[static_cast<std::size_t>(out)] += set->weights[k];
        }
    }
}

// ---- skin animation: use ----

void qv_SkinAnimation::setTime(double t)
{
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
        qv_BoneAnimation* boneAnimation = bone->getAnimation();
        // A bone without an animation still follows its parent: its rest pose is taken
        // again under the parent's current pose.
        if (!boneAnimation) {
            bone->setRestPose();
            continue;
        }
        const double start = boneAnimation->getStartTime();
        // With a start of 10, t = 9.5 gives the rest pose. A time within the tolerance below the
        // start is evaluated and selects key 0; one past the last key holds that key.
        if (start < -TIME_TOLERANCE || t < start - TIME_TOLERANCE) {
            bone->setRestPose();
        } else {
            bone->setPose(boneAnimation->evaluate(t));
        }
    }
    updateExtraSkinning();
}

void qv_SkinAnimation::updateExtraSkinning()
{
    // Uses the bone's pose with the set's own offset, as a second mesh may relate to the bone
    // differently from the first.
    for (ExtraBinding& extra : extraBindings) extra.skinning = extra.bone->getCombinedMatrix() * extra.set->offsetMatrix;
}

qv_Vector qv_SkinAnimation::mapVertex(int i, const qv_Vector& p) const
{
    // Adding 1 before the comparison also covers an influenceStart that is still empty.
    if (i < 0 || static_cast<std::size_t>(i) + 1 >= influenceStart.size()) return p;
    const std::size_t begin = influenceStart[static_cast<std::size_t>(i)];
    const std::size_t end = influenceStart[static_cast<std::size_t>(i) + 1];
    // A vertex weighted only to bones the skeleton lacks ends here too, unmoved, before its rest
    // share is looked at.
    if (begin == end) return p;
    double x = 0.0, y = 0.0, z = 0.0;
    for (std::size_t k = begin; k < end; ++k) {
        const double (*m)[4] = influenceList[k].skinning->m;
        const double w = influenceList[k].weight;
        // Applies the upper three rows to (p, 1), the last column being the translation. Weights
        // are used as given, without normalising: two bones at 0.5 that shift a point by 2 and 4
        // along x move it by 3.
        x += w * (m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]);
        y += w * (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]);
        z += w * (m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    }
    // With 0.7 on a known bone and 0.3 on a lacking one, 0.3 of the rest position is added, so the
    // shares still total 1.
    if (!restShare.empty() && restShare[static_cast<std::size_t>(i)] > 0.0) {
        const double w = restShare[static_cast<std::size_t>(i)];
        x += w * p.x;
        y += w * p.y;
        z += w * p.z;
    }
    return qv_Vector(x, y, z);
}

// ---- skin animation: queries ----

const qv_SkinBone* qv_SkinAnimation::findBone(const std::string& name) const
{
    // Takes the first match in bone order, the same bone that firstByName would give.
    for (const std::unique_ptr<qv_SkinBone>& bone : bones) {
        if (bone->getName() == name) return bone.get();
    }
    return nullptr;
}

std::size_t qv_SkinAnimation::getInfluencedVertexCount() const
{
    // The offsets hold one entry more than there are vertices, the end of the last range.
    return influenceStart.empty() ? 0 : influenceStart.size() - 1;
}

std::size_t qv_SkinAnimation::getInfluenceCount(std::size_t vertex) const
{
    if (vertex + 1 >= influenceStart.size()) return 0;
    return influenceStart[vertex + 1] - influenceStart[vertex];
}

const qv_SkinAnimation::Influence& qv_SkinAnimation::getInfluence(std::size_t vertex, std::size_t k) const
{
    // Nothing is checked here: vertex must be below getInfluencedVertexCount and k below
    // getInfluenceCount(vertex).
    return influenceList[influenceStart[vertex] + k];
}
