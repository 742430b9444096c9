// Reading a motion file's text into a motion's tracks.

#include "qvtoolkit/actor/detail/motion_file.h"

#include <string_view>
#include <vector>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"

namespace {

constexpr std::string_view kHeader = "QVM_HEADER_0.2";
constexpr std::string_view kParentBegin = "[PARENT OBJECT KEYFRAME DATA BEGIN]";
constexpr std::string_view kParentEnd = "[PARENT OBJECT KEYFRAME DATA END]";
constexpr std::string_view kChildBegin = "[CHILD OBJECT KEYFRAME DATA BEGIN]";
constexpr std::string_view kChildEnd = "[CHILD OBJECT KEYFRAME DATA END]";
// Fields after the ninth are ignored.
constexpr std::size_t kKeyFields = 9;

// s, x, y, z, position x, y, z, span, type; false when the line has fewer fields. Fields
// that are not numbers are noted in `faults` when given.
bool addKeyLine(std::string_view line, MotionTrack& track, std::vector<NumberFieldFault>* faults, int lineNumber)
{
    const std::vector<std::string_view> fields = qv_splitFields(line, ',');
    // Tested before the track is touched, so a short line adds no key.
    if (fields.size() < kKeyFields) return false;
    // Fields 7 and 8, the span and the type, must be whole integers; fields 0 to 6 may be reals.
    for (std::size_t f = 0; f < kKeyFields; ++f) noteNumberField(faults, fields[f], f >= 7, lineNumber);
    const qv_Quaternion key(qv_lenientReal(fields[0]), qv_lenientReal(fields[1]),
                            qv_lenientReal(fields[2]), qv_lenientReal(fields[3]));
    const qv_Vector position(qv_lenientReal(fields[4]), qv_lenientReal(fields[5]),
                             qv_lenientReal(fields[6]));
    // Index -1 appends. File order matters because each span counts from the key before it.
    track.addKey(key, position, qv_lenientInteger(fields[7]), qv_lenientInteger(fields[8]), -1);
    return true;
}

// "[hips BEGIN]" names "hips".
std::string blockLabel(std::string_view line)
{
    std::string label;
    // Without "BEGIN" this is npos, which no index reaches, so the loop below leaves out nothing
    // but brackets.
    const std::size_t begin = line.find("BEGIN");
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i >= begin && i < begin + 5) continue;
        const char c = line[i];
        if (c != '[' && c != ']') label += c;
    }
    // Trims the blanks left around the name: "[hips BEGIN]" has become "hips ", where first is 0
    // and the last non-blank is 3, giving the 4 characters "hips".
    const std::size_t first = label.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return label.substr(first, label.find_last_not_of(" \t\r") - first + 1);
}

// Keeps the places of what is read, when asked to.
class Places {
public:
    // Keeps a reference to the reader, not a copy, so line() follows the parser's progress; the
    // reader must outlive this object. A listing is reset and sized to one entry per track, which
    // lets the other methods index it by track directly.
    Places(MotionFileListing* listing, std::size_t tracks, const qv_TextLines& lines) : listing(listing), lines(lines)
    {
        if (!listing) return;
        *listing = MotionFileListing();
        listing->keyLines.resize(tracks);
        listing->blockLines.assign(tracks, 0);
        listing->blockLabels.resize(tracks);
    }
    int line() const { return static_cast<int>(lines.lineNumber()); }
    // A null list makes noteNumberField return at once, so a reading without a listing collects no
    // faults.
    std::vector<NumberFieldFault>* notNumbers() const { return listing ? &listing->notNumbers : nullptr; }
    // The line, for a listing only: without one nothing is counted.
    int listedLine() const { return listing ? line() : 0; }
    void block(std::size_t track, std::string_view text)
    {
        if (!listing) return;
        listing->keyLines[track].clear();
        listing->blockLines[track] = line();
        listing->blockLabels[track] = blockLabel(text);
    }
    // To be called once after each key that was added, and not for a rejected line; this keeps
    // keyLines parallel to the track's keys.
    void key(std::size_t track)
    {
        if (listing) listing->keyLines[track].push_back(line());
    }
    void extraBlock(std::string_view text)
    {
        if (!listing) return;
        listing->extraBlockLine = line();
        listing->extraBlockLabel = blockLabel(text);
    }

private:
    MotionFileListing* listing;
    const qv_TextLines& lines;
};

}  // namespace

bool parseMotion(std::string_view text, Motion& motion, MotionFileListing* listing, qv_LoadReport* report)
{
    const std::size_t objectCount = motion.getTrackCount();
    // Track 0 is taken unconditionally below, so a motion without tracks has to leave here.
    // Neither the listing nor the report is written in this case.
    if (objectCount == 0) return false;

    qv_TextLines lines = qv_TextLines::plainLines(text);
    Places places(listing, objectCount, lines);
    // The reported line is the one the reader last reached; for a marker that was not found, that
    // is where the search stopped.
    auto fail = [&](const std::string& reason) {
        if (report) {
            report->format = "motion file";
            report->fail(reason, places.line());
        }
        return false;
    };
    std::string_view line;
    if (!lines.next(line) || !qv_contains(line, kHeader)) return fail("the first line has no " + std::string(kHeader));

    if (!lines.skipTo(line, kParentBegin)) return fail("no " + std::string(kParentBegin));
    MotionTrack& parent = motion.getTrack(0);
    // Keys are appended, so a track that already holds some must be emptied before its section is
    // read.
    parent.clear();
    places.block(0, std::string_view());
    // Past the end of the text the line is empty, which is one field: a section without
    // its end marker fails there.
    line = lines.nextOrEmpty();
    while (!qv_contains(line, kParentEnd)) {
        // The key goes straight into the motion, so a later failure leaves the earlier keys in
        // place.
        if (!addKeyLine(line, parent, places.notNumbers(), places.listedLine()))
            return fail(lines.remaining() == 0 && line.empty() ? "the file ends before " + std::string(kParentEnd)
                                                               : "a key line needs 9 comma-separated fields");
        places.key(0);
        line = lines.nextOrEmpty();
    }

    if (!lines.skipTo(line, kChildBegin)) return fail("no " + std::string(kChildBegin));
    // Track 0 belongs to the parent section, so the first BEGIN below moves on to track 1. With 3
    // objects, two blocks fill tracks 1 and 2 and a third one ends the reading. A key line ahead
    // of the first BEGIN is appended to track 0.
    std::size_t object = 0;
    for (;;) {
        line = lines.nextOrEmpty();
        // Must be tested before the plain "BEGIN" and "END": the section's end marker contains
        // "END" too and would pass for the end of a block, and the loop would read on past the
        // section.
        if (qv_contains(line, kChildEnd)) break;
        if (qv_contains(line, "BEGIN")) {
            // Blocks beyond the character's objects end the reading; the motion still counts.
            if (++object >= objectCount) {
                places.extraBlock(line);
                break;
            }
            // Only tracks whose block appears are cleared; a track without one keeps what the
            // caller passed in.
            motion.getTrack(object).clear();
            places.block(object, line);
        } else if (qv_contains(line, "END")) {
            // closes a block by convention
        } else if (!addKeyLine(line, motion.getTrack(object), places.notNumbers(), places.listedLine())) {
            // A blank line inside the section is also a single field, so it fails here with the
            // second reason.
            return fail(lines.remaining() == 0 && line.empty() ? "the file ends before " + std::string(kChildEnd)
                                                               : "a key line needs 9 comma-separated fields");
        } else {
            places.key(object);
        }
    }
    return true;
}
