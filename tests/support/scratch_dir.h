#ifndef QV_TESTS_SUPPORT_SCRATCH_DIR_H
#define QV_TESTS_SUPPORT_SCRATCH_DIR_H

// A folder of its own for the files one test writes, under the build folder's Testing/
// folder and named after the test (a second one in the same test gets a number), so that
// tests running side by side never share a file and nothing lands among the build products.
// It is emptied when made; it is removed with its content when the test has passed so far,
// and kept (its path printed) when the test failed, for a look at what was written.

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class ScratchDir {
public:
    ScratchDir() : folder(std::string(QV_BINARY_DIR) + "/Testing/scratch/" + folderName())
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        EXPECT_FALSE(error) << "cannot make " << folder << ": " << error.message();
    }
    ~ScratchDir()
    {
        if (testing::Test::HasFailure()) {
            std::fprintf(stderr, "Files of the failed test kept in %s\n", folder.c_str());
            return;
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return folder; }
    // The path of a file (or a folder) inside.
    std::string file(const std::string& name) const { return folder + "/" + name; }
    // The names in the folder, sorted (a leftover temporary file shows here).
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // "Suite.Test", with the slashes of parameterised names replaced, and "-2", "-3" ...
    // for further folders of the same test.
    static std::string folderName()
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
        for (char& c : name)
            if (c == '/') c = '_';
        static std::string lastName;
        static int count = 0;
        count = name == lastName ? count + 1 : 1;
        lastName = name;
        return count == 1 ? name : name + "-" + std::to_string(count);
    }

    std::string folder;
};

#endif
