#ifndef QVTOOLKIT_ACTOR_DETAIL_JOINT_FILE_H
#define QVTOOLKIT_ACTOR_DETAIL_JOINT_FILE_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "qvtoolkit/actor/detail/number_fields.h"
#include "qvtoolkit/math/vector.h"

struct qv_LoadReport;

// What a joint setup file holds, with the 1-based line of every row.
struct JointFile {
    struct ParentRow {
        std::int32_t child;
        std::int32_t parent;
        int line;
    };
    struct Pivot {
        qv_Vector position;
        int line;
    };
    // The parent section was found: the rows replace the character's parent table (also
    // when a later row makes the reading fail).
    bool tableBegun = false;
    std::vector<ParentRow> rows;
    // One per joint from 0, at most objectCount.
    std::vector<Pivot> pivots;
    // A row after the objectCount-th pivot that the reading leaves unread (0: none).
    int extraPivotLine = 0;
    // Fields of the rows read that are not numbers (read as 0 or cut short).
    std::vector<NumberFieldFault> notNumbers;
};

// Reads a joint setup file's text for a character of objectCount objects. False when the
// text is not a complete setup file; `file` then holds what was read before the fault, as
// the loading applies it. A report gets the reason and line of a failure.
bool parseJointFile(std::string_view text, std::int32_t objectCount, JointFile& file,
                    qv_LoadReport* report = nullptr);

#endif
