#ifndef QVTOOLKIT_ACTOR_DETAIL_NUMBER_FIELDS_H
#define QVTOOLKIT_ACTOR_DETAIL_NUMBER_FIELDS_H

#include <string>
#include <string_view>
#include <vector>

#include "qvtoolkit/formats/text/detail/numbers.h"

// A field of a character file that is not a whole number: loading takes it as 0, or as the
// number it begins with, without a word; the checks name it.
struct NumberFieldFault {
    int line;
    std::string field;
};

// Notes the field when it is not a whole integer (or real); nothing without a list.
inline void noteNumberField(std::vector<NumberFieldFault>* faults, std::string_view field, bool integer, int line)
{
    if (faults == nullptr) return;
    if (integer ? qv_isWholeInteger(field) : qv_isWholeReal(field)) return;
    faults->push_back(NumberFieldFault{line, std::string(field)});
}

#endif
