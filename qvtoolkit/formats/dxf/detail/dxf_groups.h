#ifndef QVTOOLKIT_FORMATS_DXF_DXF_GROUPS_H
#define QVTOOLKIT_FORMATS_DXF_DXF_GROUPS_H

#include <cstddef>
#include <string_view>

#include "qvtoolkit/formats/text/detail/text_lines.h"

// The groups of a DXF text, one after the other: a group code line (an integer, blanks
// around it allowed), then its value line. A last line without a line break is a line like
// any other.
class qv_DXFGroups {
public:
    explicit qv_DXFGroups(std::string_view text) : lines(qv_TextLines::plainLines(text)) {}

    enum class Next {
        GROUP,     // `code` and `value` hold the next group
        END,       // the text ends (a code line without its value line included)
        BAD_CODE,  // a code line that is no integer: the groups cannot be told apart beyond it
    };

    Next next()
    {
        std::string_view codeLine;
        if (!lines.next(codeLine)) return Next::END;
        if (!readCode(codeLine)) return Next::BAD_CODE;
        codeAtEnd = !lines.next(value);
        return codeAtEnd ? Next::END : Next::GROUP;
    }

    // Whether the text ended right after a code line (`code` holds it).
    bool endsAfterCode() const { return codeAtEnd; }

    // The 1-based line of the code of the group read last (counted when asked).
    std::size_t codeLineNumber() const
    {
        const std::size_t valueLine = lines.lineNumber();
        return valueLine > 0 ? valueLine - 1 : 0;
    }

    int code = 0;
    std::string_view value;  // as written, blanks included

private:
    bool readCode(std::string_view line)
    {
        std::size_t begin = 0;
        std::size_t end = line.size();
        while (begin < end && (line[begin] == ' ' || line[begin] == '\t')) ++begin;
        while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
        const bool negative = begin < end && line[begin] == '-';
        if (negative) ++begin;
        if (begin == end || end - begin > 9) return false;
        int number = 0;
        for (std::size_t i = begin; i < end; ++i) {
            if (line[i] < '0' || line[i] > '9') return false;
            number = 10 * number + (line[i] - '0');
        }
        code = negative ? -number : number;
        return true;
    }

    qv_TextLines lines;
    bool codeAtEnd = false;
};

#endif
