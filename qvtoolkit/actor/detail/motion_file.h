#ifndef QVTOOLKIT_ACTOR_DETAIL_MOTION_FILE_H
#define QVTOOLKIT_ACTOR_DETAIL_MOTION_FILE_H

#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/actor/detail/number_fields.h"
#include "qvtoolkit/actor/motion.h"

struct qv_LoadReport;

// Where a motion file holds what it holds (1-based lines), for checks and reports.
struct MotionFileListing {
    // Per track, the line of each key, parallel to the track's keys.
    std::vector<std::vector<int>> keyLines;
    // Per track, the line that began its block (for track 0 the parent section's marker);
    // 0 when the file has no block for it.
    std::vector<int> blockLines;
    // Per track, the block line's text without "BEGIN", brackets and blanks: the name the
    // file gives the object ("hips" for "[hips BEGIN]"); empty when there is none.
    std::vector<std::string> blockLabels;
    // The block that stopped the reading because the character has no object for it (0:
    // none), and its label.
    int extraBlockLine = 0;
    std::string extraBlockLabel;
    // Fields of the key lines read that are not numbers (read as 0 or cut short).
    std::vector<NumberFieldFault> notNumbers;
};

// Reads a motion file's text into `motion`, which must hold one track per object of the
// character (at least one). False when the text is not a complete motion; `motion` is then
// partly filled and is to be discarded. With a listing, it says where each key and block
// is; with a report, a failure says why and at which line.
bool parseMotion(std::string_view text, Motion& motion, MotionFileListing* listing = nullptr,
                 qv_LoadReport* report = nullptr);

#endif
