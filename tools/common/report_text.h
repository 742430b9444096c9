#ifndef QV_TOOLS_COMMON_REPORT_TEXT_H
#define QV_TOOLS_COMMON_REPORT_TEXT_H

// The load report as the programs print it, one finding a line, in the form compilers use
// so that editors and scripts can follow it:
//   girl/girl.mqo: Metasequoia: 13 objects, 3012 vertices, 5024 faces, 4 materials, ...
//   broken.mqo:12: error: could not read as Metasequoia: a vertex line needs three numbers
//   girl/girl.mqo: note: motion girl/run.qvm could not be read

#include <string>
#include <vector>

#include "tools/common/file_content.h"

namespace qvtools {

// "13 objects, 3012 vertices, ..." of the counts the report knows.
std::string countsText(const qv_LoadReport& report);

// The report's lines: the counts (or the error) first, then the notes.
std::vector<std::string> reportLines(const FileContent& content);

// The error line alone (empty when the read did not fail).
std::string errorLine(const FileContent& content);

}  // namespace qvtools

#endif
