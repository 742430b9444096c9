#ifndef QVTOOLKIT_FORMATS_OBJ_OBJ_NUMBER_H
#define QVTOOLKIT_FORMATS_OBJ_OBJ_NUMBER_H

#include <cmath>
#include <string_view>

#include "qvtoolkit/formats/text/detail/numbers.h"
#include "qvtoolkit/formats/text/detail/tokenizer.h"

// A real of an OBJ or MTL file: the whole token a finite decimal number, signs written as
// programs write them ("+1", "1e+2") included. False for anything else, the empty token too.
inline bool qv_readObjReal(std::string_view token, double& value)
{
    if (token.empty()) return false;
    if (qv_readReal(token, value)) return true;
    if (!qv_isWholeReal(token)) return false;
    const double read = qv_lenientReal(token);
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

#endif
