// Reading a joint setup file's text: the parent table and the joint pivots.

#include "qvtoolkit/actor/detail/joint_file.h"

#include <string>

#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/text/detail/fields.h"
#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/text_lines.h"

namespace {

// A marker counts wherever it stands in a line, so text before or after it is accepted.
constexpr std::string_view kHeader = "QVC_HEADER_0.2";
constexpr std::string_view kTableBegin = "[ENUM PARENT TABLE BEGIN]";
constexpr std::string_view kTableEnd = "[ENUM PARENT TABLE END]";
constexpr std::string_view kPivotBegin = "[ENUM JOINT POSITION BEGIN]";
constexpr std::string_view kPivotEnd = "[ENUM JOINT POSITION END]";

}  // namespace

bool parseJointFile(std::string_view text, std::int32_t objectCount, JointFile& file, qv_LoadReport* report)
{
    // Starting empty keeps the rows of an earlier reading out of the result, since a failure
    // leaves `file` as filled so far.
    file = JointFile();
    qv_TextLines reader = qv_TextLines::plainLines(text);
    // Evaluated at each call, so a failure or a stored row carries the line last read.
    const auto line = [&] { return static_cast<int>(reader.lineNumber()); };
    const auto fail = [&](const std::string& reason) {
        if (report) {
            report->format = "joint setup file";
            report->fail(reason, line());
        }
        return false;
    };
    // Past the end of the text a line reads as empty: one field, so a failure.
    const auto rowFault = [&](std::string_view row, std::string_view end, const char* what) {
        // An empty row with text still to come is a blank line and gets `what` as its reason.
        return fail(row.empty() && reader.remaining() == 0 ? "the file ends before " + std::string(end)
                                                           : std::string(what));
    };

    std::string_view row;
    if (!reader.next(row) || !qv_contains(row, kHeader)) return fail("the first line has no " + std::string(kHeader));
    if (!reader.skipTo(row, kTableBegin)) return fail("no " + std::string(kTableBegin));

    // Set before the first row is read, so a fault in that row still tells the caller that the
    // table was begun.
    file.tableBegun = true;
    row = reader.nextOrEmpty();
    while (!qv_contains(row, kTableEnd)) {
        const auto fields = qv_splitFields(row);
        if (fields.size() < 2) return rowFault(row, kTableEnd, "a parent row needs two comma-separated numbers");
        for (int f = 0; f < 2; ++f) noteNumberField(&file.notNumbers, fields[f], true, line());
        // Child and parent are stored as read, without a test against objectCount, so code that
        // uses them as indices has to check their range.
        file.rows.push_back(JointFile::ParentRow{qv_lenientInteger(fields[0]), qv_lenientInteger(fields[1]), line()});
        row = reader.nextOrEmpty();
    }

    if (!reader.skipTo(row, kPivotBegin)) return fail("no " + std::string(kPivotBegin));
    row = reader.nextOrEmpty();
    // With an objectCount of 0 no pivot is read and the result is true. An early end marker also
    // ends the reading well, with fewer pivots than objects.
    while (!qv_contains(row, kPivotEnd) && static_cast<std::int32_t>(file.pivots.size()) < objectCount) {
        const auto fields = qv_splitFields(row);
        if (fields.size() < 3) return rowFault(row, kPivotEnd, "a pivot row needs three comma-separated numbers");
        for (int f = 0; f < 3; ++f) noteNumberField(&file.notNumbers, fields[f], false, line());
        file.pivots.push_back(JointFile::Pivot{
            qv_Vector(qv_lenientReal(fields[0]), qv_lenientReal(fields[1]), qv_lenientReal(fields[2])), line()});
        // The end marker is not required once the pivots are complete: with objectCount 2 the
        // reading succeeds right after the second row.
        if (static_cast<std::int32_t>(file.pivots.size()) >= objectCount) {
            // Reading ends here; a row left behind is only noted.
            std::string_view next;
            // Fetching `next` moved the reader on, so line() is now the line of the extra row.
            if (reader.next(next) && !qv_contains(next, kPivotEnd) && qv_splitFields(next).size() >= 3)
                file.extraPivotLine = line();
            break;
        }
        row = reader.nextOrEmpty();
    }
    return true;
}
