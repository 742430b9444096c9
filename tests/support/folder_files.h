#ifndef QV_TESTS_SUPPORT_FOLDER_FILES_H
#define QV_TESTS_SUPPORT_FOLDER_FILES_H

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The regular files of a folder, sorted by name; none when there is no such folder.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

#endif
