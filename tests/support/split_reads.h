#ifndef QV_TESTS_SUPPORT_SPLIT_READS_H
#define QV_TESTS_SUPPORT_SPLIT_READS_H

// For comparing reads split over two threads with the read on one thread: the split limits
// set for a test and put back after it, and broken forms of an input.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/detail/two_threads.h"

#include <cstddef>
#include <limits>
#include <string>
#include <utility>
#include <vector>

// Everything one read delivers, each array as its bytes.
struct Outcome {
    std::vector<std::pair<std::string, std::string>> parts;

    template <typename T>
    void add(const std::string& name, const std::vector<T>& values)
    {
        parts.emplace_back(name, std::string(reinterpret_cast<const char*>(values.data()),
                                             values.size() * sizeof(T)));
    }
    void add(const std::string& name, long long value) { parts.emplace_back(name, std::to_string(value)); }
    void add(const std::string& name, const qv_LoadReport& report)
    {
        parts.emplace_back(name, report.format + ": " + report.reason + " at line " + std::to_string(report.line));
    }

    // The name of the first part that differs from the other's; empty when none does.
    std::string firstDifference(const Outcome& other) const
    {
        for (std::size_t i = 0; i < parts.size() || i < other.parts.size(); ++i) {
            if (i >= parts.size() || i >= other.parts.size()) return "the number of parts";
            if (parts[i] != other.parts[i]) return parts[i].first;
        }
        return std::string();
    }
};

constexpr std::size_t NEVER_SPLIT = std::numeric_limits<std::size_t>::max();

class SplitLimitsGuard {
public:
    SplitLimitsGuard() : saved(qv_splitLimits()) {}
    ~SplitLimitsGuard() { qv_setSplitLimits(saved); }
    SplitLimitsGuard(const SplitLimitsGuard&) = delete;
    SplitLimitsGuard& operator=(const SplitLimitsGuard&) = delete;

private:
    qv_SplitLimits saved;
};

// Broken forms of a text: cut at every line start and in the middle of every line, and
// with a line's first byte replaced by each of the troublemakers.
inline std::vector<std::string> brokenForms(const std::string& text, const std::string& troublemakers)
{
    std::vector<std::string> forms;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        forms.push_back(text.substr(0, start));
        forms.push_back(text.substr(0, (start + end) / 2));
        for (char bad : troublemakers) {
            std::string changed = text;
            changed[start] = bad;
            forms.push_back(changed);
        }
        start = end + 1;
    }
    return forms;
}

#endif
