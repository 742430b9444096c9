#ifndef QV_TESTS_MATH_CAPTURED_OUTPUT_H
#define QV_TESTS_MATH_CAPTURED_OUTPUT_H

#include "qvtoolkit/base/output.h"

#include <gtest/gtest.h>

#include <string>

// Runs f with both the message and the error channel sent to standard output and
// returns what was written; the previous modes are restored afterwards.
template <class F>
std::string capturedOutput(F&& f)
{
    const int messageMode = getMessageOutput();
    const int errorMode = getErrorOutput();
    setMessageOutput(QV_MSGOUT_STDOUT);
    setErrorOutput(QV_ERROUT_STDOUT);
    testing::internal::CaptureStdout();
    f();
    std::string text = testing::internal::GetCapturedStdout();
    setMessageOutput(messageMode);
    setErrorOutput(errorMode);
    return text;
}

#endif
