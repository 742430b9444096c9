#ifndef QVTOOLKIT_SOLID_DETAIL_ELEMENT_REPORT_H
#define QVTOOLKIT_SOLID_DETAIL_ELEMENT_REPORT_H

#include "qvtoolkit/solid/elements.h"

#include <cstdint>
#include <string>

// The shared text forms of the elements' checks and print-outs.

// Reports "<self>[<id>] ... <other>[<otherID>]<tail>" as error `code` of <className>::<function>.
void qv_reportElementError(const char* className, const char* function, int code, const char* self,
                           std::int32_t id, const char* other, std::int32_t otherID, const char* tail);
// The same as an error of <className>::Check.
inline void qv_reportCheckError(const char* className, int code, const char* self, std::int32_t id,
                                const char* other, std::int32_t otherID, const char* tail)
{
    qv_reportElementError(className, "Check", code, self, id, other, otherID, tail);
}

// Prints "\t<name> = <id of link>", or "\t<absentName> = NULL" without a link.
void qv_printLink(const char* name, const qv_Element* link, const char* absentName);
inline void qv_printLink(const char* name, const qv_Element* link) { qv_printLink(name, link, name); }

#endif
