#pragma once
// Windowed runs of the shipped walks: the game on the private X server, a walk cut after one of
// its lines with a few lines of the test's own, and the last frame's picture.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/paint/png_io.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/support/game_process.h"

class WindowWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SharedXServer().Running()) << SharedXServer().Failure();
        ASSERT_FALSE(GameExecutable().empty()) << "ferrowick not built beside the tests";
        folder_ = std::filesystem::temp_directory_path() /
                  ("window-walk-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The shipped walk's lines up to and including `last`, then `more`, then quit.
    std::filesystem::path CutScript(const std::string& walk, const std::string& last,
                                    const std::vector<std::string>& more, const std::string& name) {
        const std::filesystem::path out = folder_ / (name + ".script");
        std::ifstream in(std::filesystem::path(FERROWICK_SOURCE_DIR) / "content/scripts" / walk);
        std::ofstream script(out);
        bool found = false;
        for (std::string line; std::getline(in, line);) {
            script << line << "\n";
            if (line == last) {
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found) << walk << " has no line " << last;
        for (const auto& line : more)
            script << line << "\n";
        script << "quit\n";
        return out;
    }

    // Runs the script windowed (1280 x 720 unless `size` says otherwise) on a fresh data folder
    // with the fixture's preferences and the walks' seed, language and clock; the last frame's
    // picture, with the run's output in `out` when asked.
    std::optional<eng::HostImage> Run(const std::filesystem::path& script, const std::string& prefs,
                                      const std::string& name, std::string* out = nullptr,
                                      int width = 1280, int height = 720) {
        const std::filesystem::path picture = folder_ / (name + ".png");
        const GameOutcome r = RunGame(
            {"--headless=false", "--window-size",
             std::to_string(width) + "x" + std::to_string(height), "--data-dir",
             (folder_ / name).string(), "--seed", "7", "--language", "zh_CN", "--wall-clock",
             "2025-03-01T10:00:00", "--fixed-delta", "0.0142857", "--prefs",
             (std::filesystem::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures" / prefs)
                 .string(),
             "--script", script.string(), "--screenshot", picture.string()},
            folder_ / (name + ".log"));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(", 0 errors"), std::string::npos) << r.out;
        if (out != nullptr)
            *out = r.out;
        std::string error;
        auto image = eng::LoadPng(picture.string(), &error);
        EXPECT_TRUE(image.has_value()) << error << r.out;
        if (image && (image->Width() != width || image->Height() != height)) {
            ADD_FAILURE() << "picture of " << image->Width() << "x" << image->Height();
            return std::nullopt;
        }
        return image;
    }

    std::filesystem::path folder_;
};
