#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The folders the build generates beside content/ (compiled tables, sounds, effects, paint
// data...). The build defines FERROWICK_PACKAGE_INPUT_DIRS ("|"-separated) for the tests that
// build the shipped package; see tools/CMakeLists.txt.
#ifndef FERROWICK_PACKAGE_INPUT_DIRS
#define FERROWICK_PACKAGE_INPUT_DIRS ""
#endif

inline std::vector<std::filesystem::path> GeneratedPackageInputs() {
    std::vector<std::filesystem::path> dirs;
    const std::string list = FERROWICK_PACKAGE_INPUT_DIRS;
    for (std::size_t start = 0; start < list.size();) {
        const std::size_t end = std::min(list.find('|', start), list.size());
        if (end > start)
            dirs.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}
