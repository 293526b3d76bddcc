/*
 * Creates a temporary content tree on disk for a test and deletes it when the object goes out of
 * scope.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A scratch content folder: package.json, a valid GameConfig resource, and whatever a test adds.
class ContentFolder {
public:
    ContentFolder() {
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() /
                ("ferrowick-content-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(root_ / "content");
        Write("package.json", R"({"name": "DefaultPackage", "collectors": []})");
        Write("Resources/GameConfig.asset.json", R"({"type": "GameConfig", "fields": {}})");
    }
    ~ContentFolder() {
        // With an error code a failed removal is ignored; an exception leaving the destructor
        // would end the program.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    // A copy would share the folder, and the first of the two to be destroyed would delete the
    // files under the other.
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

    std::filesystem::path Content() const { return root_ / "content"; }
    std::filesystem::path Root() const { return root_; }

    void Write(const std::string& rel, const std::string& text) const {
        auto path = Content() / rel;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes as given; text mode on Windows would change the line ends,
        // and with them sizes and hashes.
        std::ofstream(path, std::ios::binary) << text;
    }
    void Remove(const std::string& rel) const { std::filesystem::remove(Content() / rel); }

private:
    std::filesystem::path root_;
};
