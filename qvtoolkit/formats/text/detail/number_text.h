#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_NUMBER_TEXT_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_NUMBER_TEXT_H

#include <string>

// Number text of the writers, appended to `out`. Each gives exactly what the printf
// conversion named beside it gives in the "C" locale, whatever locale the process runs
// in, so that files written on any machine read back everywhere.
void qv_appendFixed(std::string& out, double value, int decimals);  // "%.<decimals>f"
void qv_appendExponent(std::string& out, double value);             // "%e"
void qv_appendInteger(std::string& out, long long value);           // "%d"
// Three numbers as qv_appendFixed, separated by single spaces ("%f %f %f" for 6 decimals).
void qv_appendFixed3(std::string& out, double x, double y, double z, int decimals);
// "%e %e %e"
void qv_appendExponent3(std::string& out, double x, double y, double z);

#endif
