// Reading a motion file's text into a motion's tracks.

#include "qvtoolkit/actor/detail/motion_file.h"

#include <string_view>
#include <vector>

#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"

namespace {

constexpr std::string_view kHeader = "QVM_HEADER_0.2";
constexpr std::string_view kParentBegin = "[PARENT OBJECT KEYFRAME DATA BEGIN]";
constexpr std::string_view kParentEnd = "[PARENT OBJECT KEYFRAME DATA END]";
constexpr std::string_view kChildBegin = "[CHILD OBJECT KEYFRAME DATA BEGIN]";
constexpr std::string_view kChildEnd = "[CHILD OBJECT KEYFRAME DATA END]";
constexpr std::size_t kKeyFields = 9;

// s, x, y, z, position x, y, z, span, type; false when the line has fewer fields.
bool addKeyLine(std::string_view line, MotionTrack& track)
{
    const std::vector<std::string_view> fields = qv_splitFields(line, ',');
    if (fields.size() < kKeyFields) return false;
    const qv_Quaternion key(qv_lenientReal(fields[0]), qv_lenientReal(fields[1]),
                            qv_lenientReal(fields[2]), qv_lenientReal(fields[3]));
    const qv_Vector position(qv_lenientReal(fields[4]), qv_lenientReal(fields[5]),
                             qv_lenientReal(fields[6]));
    track.addKey(key, position, qv_lenientInteger(fields[7]), qv_lenientInteger(fields[8]), -1);
    return true;
}

}  // namespace

bool parseMotion(std::string_view text, Motion& motion)
{
    const std::size_t objectCount = motion.getTrackCount();
    if (objectCount == 0) return false;

    qv_TextLines lines = qv_TextLines::plainLines(text);
    std::string_view line;
    if (!lines.next(line) || !qv_contains(line, kHeader)) return false;

    if (!lines.skipTo(line, kParentBegin)) return false;
    MotionTrack& parent = motion.getTrack(0);
    parent.clear();
    // Past the end of the text the line is empty, which is one field: a section without
    // its end marker fails there.
    line = lines.nextOrEmpty();
    while (!qv_contains(line, kParentEnd)) {
        if (!addKeyLine(line, parent)) return false;
        line = lines.nextOrEmpty();
    }

    if (!lines.skipTo(line, kChildBegin)) return false;
    std::size_t object = 0;
    for (;;) {
        line = lines.nextOrEmpty();
        if (qv_contains(line, kChildEnd)) break;
        if (qv_contains(line, "BEGIN")) {
            // Blocks beyond the character's objects end the reading; the motion still counts.
            if (++object >= objectCount) break;
            motion.getTrack(object).clear();
        } else if (qv_contains(line, "END")) {
            // closes a block by convention
        } else if (!addKeyLine(line, motion.getTrack(object))) {
            return false;
        }
    }
    return true;
}
