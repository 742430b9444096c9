// The actor's motions: loading motion files and playing them frame by frame.

#include <algorithm>
#include <limits>
#include <utility>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/actor/detail/motion_file.h"
#include "qvtoolkit/actor/motion.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/scene/scene.h"

bool Actor::loadMotion(const std::string& path, qv_LoadReport* report)
{
    qv_FileBytes bytes;
    if (!bytes.load(path)) {
        if (report) {
            report->format = "motion file";
            report->fail("cannot open the file");
        }
        return false;
    }
    return loadMotionData(bytes.view(), report);
}

bool Actor::loadMotionData(std::string_view text, qv_LoadReport* report)
{
    if (objectCount <= 0) {
        if (report) {
            report->format = "motion file";
            report->fail("no character is loaded for it");
        }
        return false;
    }
    // Built aside and appended only when complete, so a failed file shifts no motion numbers.
    Motion motion(static_cast<std::size_t>(objectCount));
    if (!parseMotion(text, motion, nullptr, report)) return false;
    // The length is read before the motion is moved from. The three lists grow together, so one
    // index names a motion, its current frame and its length.
    const std::int32_t length = motion.getLength();
    motions.push_back(std::move(motion));
    motionFrames.push_back(0);
    motionLengths.push_back(length);
    return true;
}

namespace {

bool isMotionIndex(std::int32_t m, std::size_t count)
{
    return m >= 0 && static_cast<std::size_t>(m) < count;
}

}  // namespace

// Steps the motion's frame counter, then lets each track pose its joint model. With length 3,
// successive calls use frames 1, 2, 3, 4 and then 1 again with loopCount one higher;
// isMotionFinished is true from frame 3 on.
bool Actor::playMotion(std::int32_t m)
{
    // An index outside the loaded motions is a caller error: nothing is touched.
    if (!isMotionIndex(m, motions.size())) return false;

    // A switch rewinds both the motion left and the one entered, so either starts again at frame
    // 1. The scene entries are redone because each motion hides its own set of objects.
    if (m != currentMotion) {
        if (isMotionIndex(currentMotion, motionFrames.size())) motionFrames[currentMotion] = 0;
        motionFrames[m] = 0;
        loopCount = 0;
        updateSceneEntries(m);
    }
    const std::int32_t length = motionLengths[m];
    if (length <= 0) return false;

    std::int32_t& frame = motionFrames[m];
    // The second test only keeps the increment below from overflowing.
    if (frame > length || frame == std::numeric_limits<std::int32_t>::max()) {
        frame = 0;
        if (loopCount < std::numeric_limits<std::int32_t>::max()) ++loopCount;
    }
    frame += 1;

    const Motion& motion = motions[m];
    // The smallest of the three counts keeps the index inside both the tracks and the joint
    // models.
    const std::size_t count = std::min({static_cast<std::size_t>(objectCount),
                                        motion.getTrackCount(), jointModels.size()});
    for (std::size_t i = 0; i < count; ++i)
        if (jointModels[i]) motion.getTrack(i).play(frame, *jointModels[i]);

    currentMotion = m;
    return true;
}

bool Actor::isMotionFinished(std::int32_t m) const
{
    // A motion that does not exist has nothing left to play.
    if (!isMotionIndex(m, motions.size())) return true;
    // A motion of length 0 counts as finished at frame 0, so a caller that plays until finished
    // does not wait on it.
    return motionFrames[m] >= motionLengths[m];
}

void Actor::setNowFrame(std::int32_t m, std::int32_t frame)
{
    if (!isMotionIndex(m, motions.size())) return;
    // The frame is stored as given, and playMotion adds 1 before posing: after 0, the next call
    // shows frame 1.
    motionFrames[m] = frame;
}

void Actor::updateSceneEntries(std::int32_t m)
{
    if (!scene || !isMotionIndex(m, motions.size())) return;
    const Motion& motion = motions[m];
    const std::size_t count = std::min(static_cast<std::size_t>(objectCount), objectModels.size());
    for (std::size_t i = 0; i < count; ++i) {
        qv_Model* model = objectModels[i].get();
        // The type of the first key decides for the whole motion; a track without keys leaves its
        // object shown. The key count has to be tested before entry 0 is read.
        const bool hidden = i < motion.getTrackCount() && motion.getTrack(i).getKeyCount() > 0 &&
                            motion.getTrack(i).getTypes()[0] == INTERP_HIDE;
        if (hidden)
            scene->removeModel(model);
        else
            scene->addModel(model);
    }
}
