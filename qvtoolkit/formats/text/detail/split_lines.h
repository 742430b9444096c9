#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_SPLIT_LINES_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_SPLIT_LINES_H

#include <cstddef>
#include <string_view>

#include "qvtoolkit/formats/text/detail/text_lines.h"
#include "qvtoolkit/shape/detail/two_threads.h"

// Where a reader may cut the lines it has still to read in two, to read both parts at once:
// the start of the first line at or after the middle (or the place given, where the work
// halves when it is not spread evenly over the text) that `opens` accepts (a line before
// which a reader of a well-formed text is back in the state it starts in), looked for over at
// most a mebibyte. 0, for no cut, when the text is smaller than the split limit or no such
// line is found. A line is cut only where it begins, so both parts give the pieces the whole
// gives.
template <typename Opens>
std::size_t qv_splitPoint(const qv_TextLines& lines, Opens&& opens, std::size_t near = std::string_view::npos)
{
    constexpr std::size_t SEARCHED = std::size_t(1) << 20;
    const std::size_t size = lines.remaining();
    if (size < 2 || size < qv_splitLimits().textBytes) return 0;
    qv_TextLines probe = lines;
    const std::size_t middle = probe.lineStartFrom(near < size ? near : size / 2);
    if (middle == 0) return 0;
    probe.takeLines(middle);
    const char* const begin = lines.unread().data();
    std::string_view line;
    while (probe.next(line)) {
        const std::size_t at = static_cast<std::size_t>(line.data() - begin);
        if (at - middle > SEARCHED) return 0;
        if (lines.lineStartBefore(at) == at && opens(line)) return at;
    }
    return 0;
}

#endif
