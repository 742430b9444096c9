#ifndef QV_TESTS_SUPPORT_REPORT_CASES_H
#define QV_TESTS_SUPPORT_REPORT_CASES_H

// The load report checks shared by the mesh readers' tests: a table of broken inputs with
// the reason and line each gives, and reads that answer the same with and without a report.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/index_face_set.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <string>

struct ReportCase {
    const char* name;
    std::string text;
    int line;            // where the reader stopped (0: no line)
    std::string reason;  // the whole reason
};

// Test names show a case by its name, not its bytes.
inline void PrintTo(const ReportCase& c, std::ostream* out) { *out << c.name; }

// A read of the text into the mesh, with the report when it is not null.
using ReportRead = std::function<bool(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport* report)>;

inline std::string withWindowsLineEnds(const std::string& text)
{
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return crlf;
}

// The read fails with the case's reason at its line, the reader's format named; Windows line
// ends change neither.
inline void expectReason(const ReportCase& c, const std::string& format, const ReportRead& read)
{
    for (const std::string& text : {c.text, withWindowsLineEnds(c.text)}) {
        qv_IndexFaceSet mesh;
        qv_LoadReport report;
        EXPECT_FALSE(read(text, mesh, &report));
        EXPECT_EQ(report.format, format);
        EXPECT_EQ(report.reason, c.reason);
        EXPECT_EQ(report.line, c.line) << report.reason;
    }
}

// The read answers and builds the same with a report as without one; a good read leaves the
// report without a reason.
inline void expectSameWithReport(const std::string& text, const ReportRead& read)
{
    qv_IndexFaceSet plain, reported;
    qv_LoadReport report;
    const bool plainRead = read(text, plain, nullptr);
    EXPECT_EQ(read(text, reported, &report), plainRead);
    EXPECT_EQ(report.failed(), !plainRead) << report.reason;
    ASSERT_EQ(plain.getVertexCount(), reported.getVertexCount());
    ASSERT_EQ(plain.getFaceCount(), reported.getFaceCount());
    ASSERT_EQ(plain.getCornerCount(), reported.getCornerCount());
    for (int v = 0; v < plain.getVertexCount(); ++v)
        EXPECT_EQ(plain.getVertexPosition(v), reported.getVertexPosition(v));
    for (int f = 0; f < plain.getFaceCount(); ++f) {
        for (int k = 0; k < plain.getCornerCount(); ++k)
            EXPECT_EQ(plain.getFaceVertex(f, k), reported.getFaceVertex(f, k));
    }
    EXPECT_EQ(plain.getMaterialCount(), reported.getMaterialCount());
}

// A test name from a case name.
inline std::string caseName(const testing::TestParamInfo<ReportCase>& info)
{
    std::string name = info.param.name;
    std::string out;
    for (char ch : name) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            out += ch;
        else if (ch == ' ')
            out += '_';
    }
    return out;
}

#endif
