/*
 * Holds a BVH motion: it reads the joint tree and the frame values from text, poses one model per
 * joint for a chosen frame, and converts the motion to bone animations. Reading cuts the text into
 * line pieces and walks them once; the hierarchy appends joints and channels, then the motion
 * appends one row of values per frame, as wide as the channel list. A channel's number is
 * therefore also its column in a row, and the pose functions rely on that. Each read starts from
 * an empty state, and a failed one returns to it.
 */
#include "qvtoolkit/formats/bvh/bvh_motion.h"

// Sections: reading (the walk, the hierarchy, the motion); frames and poses; conversion.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/file_bytes.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/read_report.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/math/quaternion.h"
#include "qvtoolkit/scene/matrix_admin.h"

namespace {

using Lines = std::vector<std::string_view>;

const char* const FORMAT = "BVH";
const char* const END_SITE_NAME = "End Site";
// Indexed by channel type, so the order has to follow the QV_BVH_ values from QV_BVH_XPOSITION to
// QV_BVH_ZROTATION.
const char* const CHANNEL_NAMES[] = {"Xposition", "Yposition", "Zposition",
                                     "Xrotation", "Yrotation", "Zrotation"};

// Every number read is lenient; one below 1e-8 in size counts as 0. A number too large for
// a double (read as infinite) makes the read fail.
bool readNumber(std::string_view token, double& value)
{
    const double read = qv_lenientReal(token);
    if (!std::isfinite(read)) return false;
    value = std::fabs(read) < 1e-8 ? 0.0 : read;
    return true;
}

// The text after the first occurrence of the marker (empty when there is none).
std::string_view after(std::string_view line, std::string_view marker, std::size_t skip = 0)
{
    const std::size_t at = line.find(marker);
    if (at == std::string_view::npos) return std::string_view();
    return qv_slice(line, at + marker.size() + skip);
}

// The index of the first line from `from` on that contains the marker; lines.size() when none does.
std::size_t findLine(const Lines& lines, std::size_t from, std::string_view marker)
{
    while (from < lines.size() && !qv_contains(lines[from], marker)) ++from;
    return from;
}

int axisOf(std::int32_t rotationType) { return rotationType - qv_BVHMotion::QV_BVH_XROTATION; }

// The angle a placement takes when glVec (forward) and then glUpvec (up) set it: the
// placement's own conversion, without the matrices a placement rebuilds at every step.
struct PlacementAngle : qv_MatrixAdmin {
    static qv_Angle of(qv_Vector forward, qv_Vector up)
    {
        forward.normalize();
        up.normalize();
        return anglesFromVectors(forward, up, qv_Angle());
    }
};

}  // namespace

qv_BVHMotion::qv_BVHMotion() { reset(); }

// Goes through reset for its order of destruction: a vector does not promise to destroy its
// elements last to first.
qv_BVHMotion::~qv_BVHMotion() { reset(); }

void qv_BVHMotion::reset()
{
    // The map holds plain pointers to models owned by joints, so it is emptied before they go.
    nameMap.clear();
    channels.clear();
    values.clear();
    // Newest first, so that every joint model goes before its parent.
    while (!joints.empty()) joints.pop_back();
    currentFrame = 0;
    frameCount = 0;
    frameTime = 0.033;
}

// ---- reading ----

bool qv_BVHMotion::readBVHFile(const std::string& fileName)
{
    qv_FileBytes bytes;
    if (!bytes.load(fileName)) {
        reset();
        return qv_ReadReport(loadReport, FORMAT).fail("cannot open the file");
    }
    return readBVHData(bytes.view());
}

// The members report and readText are set only while this runs, which lets fail() work from the
// nested readers without extra arguments. They point to the local reporting and to the caller's
// bytes, neither of which need outlive the call, so both are cleared on success, failure and a
// caught exception alike.
bool qv_BVHMotion::readBVHData(std::string_view fileBytes)
{
    reset();
    const qv_ReadReport reporting(loadReport, FORMAT);
    report = &reporting;
    readText = fileBytes;
    bool ok = false;
    try {
        ok = read(qv_TextLines::fileLinesToEnd(fileBytes, LINE_LIMIT).rest());
    } catch (const std::exception&) {  // out of memory: the motion cannot be held
        ok = reporting.fail("out of memory");
    }
    report = nullptr;
    readText = std::string_view();
    if (!ok) reset();
    return ok;
}

bool qv_BVHMotion::fail(const std::string& why, const Lines& lines, std::size_t at) const
{
    if (!report) return false;
    // The line breaks before the piece, counted only for a report: long lines arrive in
    // pieces, so a piece's index is not its line.
    std::size_t line = 0;
    if (at < lines.size() && lines[at].data() >= readText.data() &&
        lines[at].data() <= readText.data() + readText.size()) {
        const auto offset = lines[at].data() - readText.data();
        line = 1 + static_cast<std::size_t>(std::count(readText.data(), readText.data() + offset, '\n'));
    }
    return report->fail(why, line);
}

// Each section reader returns how many lines it used, counted from its keyword's line, or 0 after
// a failure, which ends the walk. Lines outside the sections advance by 1.
bool qv_BVHMotion::read(const Lines& lines)
{
    // One hierarchy, then one motion; the motion must be there.
    bool hierarchyRead = false, motionRead = false;
    std::size_t linesAfterMotion = 0;  // frame lines past the count, or other text: skipped
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t consumed = 1;
        if (qv_contains(lines[i], "HIERARCHY")) {
            if (motionRead) return fail("a HIERARCHY after the MOTION", lines, i);
            if (hierarchyRead) return fail("a second HIERARCHY", lines, i);
            consumed = parseHierarchy(lines, i);
            hierarchyRead = true;
        } else if (qv_contains(lines[i], "MOTION")) {
            if (motionRead) return fail("a second MOTION", lines, i);
            consumed = parseMotion(lines, i);
            motionRead = true;
        } else if (motionRead && !qv_trim(lines[i]).empty()) {
            ++linesAfterMotion;
        }
        if (consumed < 1) return false;
        i += consumed;
    }
    if (!motionRead) return fail("the file has no MOTION", lines, lines.size());
    if (linesAfterMotion > 0 && report) report->note(std::to_string(linesAfterMotion) + " lines after the last frame skipped");
    return true;
}

// Builds the tree with a stack of open joints: a new joint hangs on the innermost one. The stack's
// pointers stay valid while joints grows, because each model has its own allocation and only the
// owning pointer moves. Returns the distance to the "MOTION" line without using that line up, so
// read() meets it next.
std::size_t qv_BVHMotion::parseHierarchy(const Lines& lines, std::size_t start)
{
    std::vector<qv_Model*> open;  // the joints whose blocks are open, innermost last
    auto top = [&]() { return open.empty() ? nullptr : open.back(); };
    const std::string tooDeep = "joints nest deeper than " + std::to_string(MAX_DEPTH) + " levels";
    const std::string tooMany = "more than " + std::to_string(MAX_JOINTS) + " joints";
    std::size_t i = start + 1;
    while (i < lines.size()) {
        const std::string_view line = lines[i];
        const bool root = qv_contains(line, "ROOT");
        // Tested before "End", so that a joint named "LeftEnd" is still taken as a joint.
        if (root || qv_contains(line, "JOINT")) {
            const std::string name(qv_Tokenizer(after(line, root ? "ROOT" : "JOINT")).next());
            if (open.size() >= MAX_DEPTH) return stop(tooDeep, lines, i);
            if (!addJoint(name, root ? QV_BVH_ROOT : QV_BVH_JOINT, root ? nullptr : top())) return stop(tooMany, lines, i);
            open.push_back(joints.back().model.get());
            ++i;
            if (!readOffset(lines, i) || !readChannels(lines, i)) return 0;
        } else if (qv_contains(line, "End")) {
            if (open.size() >= MAX_DEPTH) return stop(tooDeep, lines, i);
            if (!addJoint(END_SITE_NAME, QV_BVH_END_SITE, top())) return stop(tooMany, lines, i);
            open.push_back(joints.back().model.get());
            ++i;
            if (!readOffset(lines, i)) return 0;
            // The closing braces after an end site close it and the joints it ends.
            for (; i < lines.size() && qv_contains(lines[i], "}"); ++i) {
                // After an end site inside two joints, three brace lines in a row take all three
                // off the stack, and the next "JOINT" hangs on whatever is left. Surplus braces
                // are ignored.
                if (!open.empty()) open.pop_back();
            }
        } else if (qv_contains(line, "MOTION")) {
            return i - start;
        } else {
            ++i;
        }
    }
    fail("the file ends inside the HIERARCHY (no MOTION follows)", lines, lines.size());
    return 0;
}

bool qv_BVHMotion::addJoint(std::string name, std::int32_t kind, qv_Model* parent)
{
    if (joints.size() >= MAX_JOINTS) return false;
    Joint joint{std::make_unique<qv_Model>(), std::move(name), qv_Vector(0.0, 0.0, 0.0), kind, {}};
    if (parent) joint.model->setParent(parent, false);
    // Here emplace keeps the first joint of a name, so a later duplicate can be reached by index
    // only. End sites stay out, as they share one name.
    if (kind != QV_BVH_END_SITE) nameMap.emplace(joint.name, joint.model.get());
    joints.push_back(std::move(joint));
    return true;
}

// Works on the joint added last, so it has to follow addJoint directly. The position at moves past
// the "OFFSET" line only on success; the channel search then starts from there.
bool qv_BVHMotion::readOffset(const Lines& lines, std::size_t& at)
{
    // `at` is the line after the joint's.
    const std::size_t i = findLine(lines, at, "OFFSET");
    if (i == lines.size()) return fail("no OFFSET follows the joint", lines, at - 1);
    qv_Tokenizer tokens(after(lines[i], "OFFSET"));
    double xyz[3];
    for (double& value : xyz) {
        if (!readNumber(tokens.next(), value)) return fail("a value of the OFFSET is out of range", lines, i);
    }
    Joint& joint = joints.back();
    joint.offset = qv_Vector(xyz[0], xyz[1], xyz[2]);
    joint.model->glSetPosition(joint.offset);
    at = i + 1;
    return true;
}

// Numbers the channels across the whole hierarchy in reading order: after a root with six, a joint
// with three gets 6, 7 and 8. Frame values are stored in the same order, which makes the number
// the column.
bool qv_BVHMotion::readChannels(const Lines& lines, std::size_t& at)
{
    // `at` is the line after the joint's OFFSET.
    const std::size_t i = findLine(lines, at, "CHANNELS");
    if (i == lines.size()) return fail("no CHANNELS follow the joint's OFFSET", lines, at - 1);
    const int joint = static_cast<int>(joints.size()) - 1;
    // The channel names follow the keyword and one character; other tokens (the count)
    // are ignored.
    qv_Tokenizer tokens(after(lines[i], "CHANNELS", 1));
    for (std::string_view token = tokens.next(); !token.empty(); token = tokens.next()) {
        for (std::int32_t type = QV_BVH_XPOSITION; type <= QV_BVH_ZROTATION; ++type) {
            if (token != CHANNEL_NAMES[type]) continue;
            joints.back().channels.push_back(static_cast<int>(channels.size()));
            channels.push_back(Channel{joint, type});
        }
    }
    at = i + 1;
    return true;
}

std::size_t qv_BVHMotion::parseMotion(const Lines& lines, std::size_t start)
{
    const std::size_t framesLine = findLine(lines, start + 1, "Frames");
    if (framesLine == lines.size()) return stop("no \"Frames:\" line follows the MOTION", lines, start);
    const std::size_t timeLine = findLine(lines, framesLine + 1, "Frame Time");
    if (timeLine == lines.size()) {
        return stop("no \"Frame Time:\" line follows the \"Frames:\" line", lines, framesLine);
    }
    const int count = qv_lenientInteger(after(lines[framesLine], ":"));
    double time = 0.0;
    if (!readNumber(after(lines[timeLine], ":"), time)) {
        return stop("the frame time is out of range", lines, timeLine);
    }
    // One line per frame, each with a value for every channel.
    const std::size_t first = timeLine + 1;
    if (count < 0) return stop("the count of frames is negative", lines, framesLine);
    // Guarantees that lines[first + f] exists in the loops below. The index first is at most
    // lines.size(), so the subtraction cannot wrap; a negative count has to be ruled out before
    // the cast.
    if (static_cast<std::size_t>(count) > lines.size() - first) {
        return stop("the count of frames is " + std::to_string(count) + ", but " +
                        std::to_string(lines.size() - first) + " lines follow the \"Frame Time:\" line",
                    lines, framesLine);
    }
    const std::size_t perFrame = channels.size();
    // Reserved for the values the frame lines can hold (two bytes each at least), never more.
    std::size_t bytes = 0;
    for (std::size_t f = 0; f < static_cast<std::size_t>(count); ++f) bytes += lines[first + f].size();
    values.clear();
    // For 60 channels and 1000 frame lines of 10 bytes, this reserves 5000 values instead of
    // 60000; the read then stops at the first frame, whose line is too short.
    values.reserve(std::min(perFrame * static_cast<std::size_t>(count), bytes / 2));
    for (std::size_t f = 0; f < static_cast<std::size_t>(count); ++f) {
        qv_Tokenizer tokens(lines[first + f]);
        for (std::size_t c = 0; c < perFrame; ++c) {
            const std::string_view token = tokens.next();
            double value = 0.0;
            if (token.empty()) {
                return stop("a frame has fewer values than the " + std::to_string(perFrame) +
                                " channels of the HIERARCHY",
                            lines, first + f);
            }
            if (!readNumber(token, value)) return stop("a value of a frame is out of range", lines, first + f);
            values.push_back(value);
        }
    }
    // Set after the last row is stored, so that a frame number below frameCount has a full row in
    // values.
    frameCount = count;
    frameTime = time;
    currentFrame = 0;
    // With "MOTION" at index 20, "Frames" at 21, the time at 22 and 100 frames, first is 23 and
    // the result 103; read() goes on at 123.
    return first + static_cast<std::size_t>(count) - start;
}

// ---- frames and poses ----

qv_Model* qv_BVHMotion::getJointModel(const std::string& name) const
{
    // Unknown names and end sites give nullptr. The motion owns the model, so the pointer is good
    // only until the next read or reset.
    const auto found = nameMap.find(name);
    return found == nameMap.end() ? nullptr : found->second;
}

qv_Model* qv_BVHMotion::getJointModelAt(int joint) const
{
    if (joint < 0 || joint >= getJointCount()) return nullptr;
    return joints[static_cast<std::size_t>(joint)].model.get();
}

std::string qv_BVHMotion::getJointName(int joint) const
{
    if (joint < 0 || joint >= getJointCount()) return std::string();
    return joints[static_cast<std::size_t>(joint)].name;
}

int qv_BVHMotion::getJointKind(int joint) const
{
    if (joint < 0 || joint >= getJointCount()) return -1;
    return joints[static_cast<std::size_t>(joint)].kind;
}

qv_Vector qv_BVHMotion::getOffset(int joint) const
{
    if (joint < 0 || joint >= getJointCount()) return qv_Vector(0.0, 0.0, 0.0);
    return joints[static_cast<std::size_t>(joint)].offset;
}

int qv_BVHMotion::getChannelJoint(int channel) const
{
    if (channel < 0 || channel >= getChannelCount()) return -1;
    return channels[static_cast<std::size_t>(channel)].joint;
}

int qv_BVHMotion::getChannelType(int channel) const
{
    if (channel < 0 || channel >= getChannelCount()) return -1;
    return channels[static_cast<std::size_t>(channel)].type;
}

// A position channel replaces the offset's component and is not added to it: offset (0, 10, 0)
// with a Yposition of 12 gives (0, 12, 0). A frame out of range gives the plain offset, a joint
// out of range the zero vector.
qv_Vector qv_BVHMotion::getPosition(int joint, int frame) const
{
    qv_Vector position = getOffset(joint);
    if (joint < 0 || joint >= getJointCount() || frame < 0 || frame >= frameCount) return position;
    const double* row = values.data() + static_cast<std::size_t>(frame) * channels.size();
    for (int c : joints[static_cast<std::size_t>(joint)].channels) {
        const std::int32_t type = channels[static_cast<std::size_t>(c)].type;
        if (type == QV_BVH_XPOSITION) position.x = row[c];
        if (type == QV_BVH_YPOSITION) position.y = row[c];
        if (type == QV_BVH_ZPOSITION) position.z = row[c];
    }
    return position;
}

// Channels listed as Zrotation, Xrotation, Yrotation turn the two vectors about Y first, then X,
// then Z; rotations about different axes do not commute, so this order must be kept. Without
// rotation channels, or out of range, the result is a default qv_Angle.
qv_Angle qv_BVHMotion::getAngle(int joint, int frame) const
{
    if (joint < 0 || joint >= getJointCount() || frame < 0 || frame >= frameCount) return qv_Angle();
    const double* row = values.data() + static_cast<std::size_t>(frame) * channels.size();
    const std::vector<int>& own = joints[static_cast<std::size_t>(joint)].channels;
    // The rotations turn the facing and up vectors from the last one to the first.
    qv_Vector forward(0.0, 0.0, -1.0), up(0.0, 1.0, 0.0);
    bool rotated = false;
    for (auto c = own.rbegin(); c != own.rend(); ++c) {
        const std::int32_t type = channels[static_cast<std::size_t>(*c)].type;
        if (type < QV_BVH_XROTATION) continue;
        qv_RigidMatrix rotation;
        rotation.setRotation(row[*c] * QV_PI / 180.0, axisOf(type));
        forward *= rotation;
        up *= rotation;
        rotated = true;
    }
    if (!rotated) return qv_Angle();
    return PlacementAngle::of(forward, up);
}

// A frame out of range is not refused: the getters fall back, so the joints take their offsets and
// default angles. The current frame number stays as it is.
void qv_BVHMotion::applyFrame(int frame)
{
    for (int j = 0; j < getJointCount(); ++j) {
        qv_Model* model = joints[static_cast<std::size_t>(j)].model.get();
        model->glSetPosition(getPosition(j, frame));
        model->glSetAngle(getAngle(j, frame));
    }
}

// Applies the current frame, then advances, so the returned number is the frame the next call will
// show. With three frames, calls from the start apply 0, 1, 2, 0 and return 1, 2, 0, 1.
int qv_BVHMotion::nextFrame()
{
    if (frameCount < 1) return currentFrame;
    applyFrame(currentFrame);
    currentFrame = currentFrame + 1 >= frameCount ? 0 : currentFrame + 1;
    return currentFrame;
}

void qv_BVHMotion::setFrame(int frame)
{
    if (frameCount < 1) return;
    // Needs the test above, since std::clamp is undefined when its upper bound is below the lower
    // one. With 10 frames, 25 becomes 9 and -3 becomes 0. A following nextFrame() applies this
    // same frame once more before moving on.
    currentFrame = std::clamp(frame, 0, frameCount - 1);
    applyFrame(currentFrame);
}

// ---- conversion ----

std::vector<std::unique_ptr<qv_BoneAnimation>> qv_BVHMotion::makeBoneAnimations() const
{
    std::vector<std::unique_ptr<qv_BoneAnimation>> animations;
    const double step = std::trunc(frameTime * 1000.0);  // whole milliseconds
    for (int j = 0; j < getJointCount(); ++j) {
        const Joint& joint = joints[static_cast<std::size_t>(j)];
        // End sites get no animation, so a place in the result is not a joint index.
        if (joint.kind == QV_BVH_END_SITE) continue;
        auto animation = std::make_unique<qv_BoneAnimation>(joint.name);
        // Without channels the pose is the same in every frame, so one key is enough; with no
        // frames there is none.
        const int keys = joint.channels.empty() ? std::min(frameCount, 1) : frameCount;
        animation->rotationKeys.reserve(static_cast<std::size_t>(keys));
        animation->scaleKeys.reserve(static_cast<std::size_t>(keys));
        animation->positionKeys.reserve(static_cast<std::size_t>(keys));
        for (int f = 0; f < keys; ++f) {
            // The first key lies one step in, not at 0: a frame time of 0.0333333 gives a step of
            // 33 and keys at 33, 66 and 99.
            const double time = (f + 1) * step;
            qv_Quaternion rotation;
            rotation.setAngle(getAngle(j, f));
            animation->positionKeys.add(time, getPosition(j, f));
            animation->rotationKeys.add(time, rotation);
            animation->scaleKeys.add(time, qv_Vector(1.0, 1.0, 1.0));
        }
        animations.push_back(std::move(animation));
    }
    return animations;
}
