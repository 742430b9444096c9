/*
 * Collects the toolkit's alerts and output-window lines in one list while the object lives, in
 * order of arrival. Captures may nest if they end in reverse order, since each puts back the sinks
 * it found.
 */
#include "tools/common/alert_capture.h"

namespace qvtools {

AlertCapture::AlertCapture() : previous(qv_setOutputSinks(this)) {}

AlertCapture::~AlertCapture() { qv_setOutputSinks(previous); }

void AlertCapture::alert(const std::string& text) { alerts.push_back(text); }

void AlertCapture::addWindowLines(qv_OutputWindowKind, const std::vector<std::string>& lines)
{
    // Window lines carry the browser's suffix of tabs and a blank.
    for (const std::string& line : lines) {
        const std::size_t end = line.find_last_not_of("\t ");
        // A line of only tabs and blanks adds nothing.
        if (end != std::string::npos) alerts.push_back(line.substr(0, end + 1));
    }
}

std::string AlertCapture::text() const
{
    std::string joined;
    for (const std::string& alert : alerts) {
        if (!joined.empty()) joined += "; ";
        joined += alert;
    }
    return joined;
}

}  // namespace qvtools
