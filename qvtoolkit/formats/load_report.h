#ifndef QVTOOLKIT_FORMATS_LOAD_REPORT_H
#define QVTOOLKIT_FORMATS_LOAD_REPORT_H

#include <string>
#include <vector>

// What a read of a model or motion file found and, when it failed, why. A reader that is
// given a report names its format in it and, where it gives up, the reason and, for a text
// format, the line where it stopped; it reads, answers and prints exactly as it does without
// one. Programs add the counts of what they got (-1: not known).
struct qv_LoadReport {
    std::string format;  // the reader's format, "Metasequoia" for one
    std::string reason;  // empty while nothing failed
    int line = 0;        // 1-based line where a text reader stopped; 0 when there is none

    long objects = -1;
    long vertices = -1;
    long faces = -1;
    long materials = -1;
    long textureCoords = -1;
    long bones = -1;
    long keys = -1;

    // What a successful read left out or changed, one short line each with its count
    // ("3 PROTO instances skipped"): nothing is lost without a word.
    std::vector<std::string> notes;

    bool failed() const { return !reason.empty(); }

    void note(const std::string& what) { notes.push_back(what); }

    // Records why the read stopped. The first reason stays: the place that notices a fault
    // speaks first, and the callers that then give up in turn add nothing.
    void fail(const std::string& why, int atLine = 0)
    {
        if (!reason.empty()) return;
        reason = why.empty() ? std::string("failed") : why;
        line = atLine;
    }
};

#endif
