// The executable in a real window: start lines, the start page's picture, the quit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/paint/png_io.h"
#include "tests/engine/window/window_fixture.h"
#include "tests/support/game_process.h"

namespace {

namespace fs = std::filesystem;
using Outcome = GameOutcome;

fs::path Executable() {
    return GameExecutable();
}

TEST(ExecutableWindow, TheStartPageIsDrawnInAWindowAndTheRunEndsAtItsTimeLimit) {
    PrivateXServer& server = SharedXServer();
    ASSERT_TRUE(server.Running()) << server.Failure();
    ASSERT_FALSE(Executable().empty()) << "ferrowick not built beside the tests";
    const fs::path folder = fs::temp_directory_path() / ("window-run-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path picture = fs::current_path() / "start_page.png";
    const Outcome r = RunGame({"--headless=false", "--data-dir", (folder / "data").string(),
                               "--fixed-delta", "0.0142857", "--seconds", "5", "--screenshot",
                               picture.string(), "--frame-stats", (folder / "frames.csv").string()},
                              folder / "out.log");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.rfind("ferrowick 0.1.0 windowed, platform Android\nwindow 1280x720 "
                          "(drawable 1280x720), OpenGL ",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("] time limit of 5 s reached\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("] frame times: p50 "), std::string::npos) << r.out;
    std::ifstream frames(folder / "frames.csv");
    std::string header;
    std::string first;
    std::getline(frames, header);
    std::getline(frames, first);
    EXPECT_EQ(header, "frame,game_time,simulation_ms,present_ms,swap_ms,bytes_uploaded,draw_calls");
    EXPECT_EQ(std::count(first.begin(), first.end(), ','), 6) << first;
    std::string error;
    const auto image = eng::LoadPng(picture.string(), &error);
    ASSERT_TRUE(image.has_value()) << error;
    ASSERT_EQ(image->Width(), 1280);
    ASSERT_EQ(image->Height(), 720);
    // Inside the disagree button, clear of its label: its colour on the white sprite. Rows of
    // the loaded picture start at the bottom.
    float rgba[4];
    image->GetPixel(380, 719 - 550, rgba);
    EXPECT_NEAR(rgba[0] * 255.f, 115.f, 3.f);
    EXPECT_NEAR(rgba[1] * 255.f, 122.f, 3.f);
    EXPECT_NEAR(rgba[2] * 255.f, 140.f, 3.f);

    const fs::path bad = folder / "missing" / "shot.png";
    const Outcome unwritable =
        RunGame({"--headless=false", "--data-dir", (folder / "data").string(), "--fixed-delta",
                 "0.0142857", "--seconds", "0.5", "--screenshot", bad.string()},
                folder / "bad.log");
    EXPECT_EQ(unwritable.status, 1) << unwritable.out;
    EXPECT_NE(unwritable.out.find(bad.string()), std::string::npos) << unwritable.out;
    fs::remove_all(folder);
}

// The hub's one-win reward in a window: the coating of its scratch card clears along a drag,
// and the gain page that follows is drawn over the hub with the item's icon.
TEST(ExecutableWindow, TheScratchCardAndTheGainPageAreDrawnOverTheHub) {
    PrivateXServer& server = SharedXServer();
    ASSERT_TRUE(server.Running()) << server.Failure();
    ASSERT_FALSE(Executable().empty()) << "ferrowick not built beside the tests";
    const fs::path source(FERROWICK_SOURCE_DIR);
    const fs::path folder = fs::temp_directory_path() / ("window-gain-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path gainScript = source / "content/scripts/gain-page.script";
    // The same walk cut after its first drag over the card.
    const fs::path scratchScript = folder / "scratch.script";
    {
        std::ifstream in(gainScript);
        std::ofstream out(scratchScript);
        for (std::string line; std::getline(in, line);) {
            out << line << "\n";
            if (line == "wait 1s")
                break;
        }
    }
    const auto run = [&](const fs::path& script, const std::string& name,
                         const std::vector<std::string>& more = {}) {
        const fs::path picture = folder / (name + ".png");
        std::vector<std::string> args{
            "--headless=false",
            "--data-dir",
            (folder / name).string(),
            "--seed",
            "7",
            "--language",
            "zh_CN",
            "--wall-clock",
            "2025-03-01T10:00:00",
            "--fixed-delta",
            "0.0142857",
            "--prefs",
            (source / "content/scripts/fixtures/hub-walk.prefs.json").string(),
            "--script",
            script.string(),
            "--screenshot",
            picture.string()};
        args.insert(args.end(), more.begin(), more.end());
        const Outcome r = RunGame(args, folder / (name + ".log"));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(", 0 errors"), std::string::npos) << r.out;
        std::string error;
        auto image = eng::LoadPng(picture.string(), &error);
        EXPECT_TRUE(image.has_value()) << error << r.out;
        return image;
    };
    const auto near = [](const std::array<float, 3>& got, std::array<float, 3> want) {
        return NearColor(got, want);
    };

    const auto scratch = run(scratchScript, "scratch");
    ASSERT_TRUE(scratch.has_value());
    // Along the drag the coating is gone and the card's face shows; beside it the coating stays.
    EXPECT_TRUE(near(ScreenPixel(*scratch, 760, 300), {51, 61, 87}));
    EXPECT_TRUE(near(ScreenPixel(*scratch, 880, 300), {51, 61, 87}));
    const auto coat = ScreenPixel(*scratch, 450, 300);
    EXPECT_GT(coat[0] + coat[1] + coat[2], 3 * 140.f);

    const auto gain = run(gainScript, "gain");
    ASSERT_TRUE(gain.has_value());
    EXPECT_TRUE(near(ScreenPixel(*gain, 640, 270), {128, 217, 64}));  // the coin's icon
    EXPECT_TRUE(near(ScreenPixel(*gain, 640, 560), {76, 178, 76}));   // its confirm button
    EXPECT_TRUE(near(ScreenPixel(*gain, 300, 300), {31, 41, 66}));    // the page
    EXPECT_TRUE(near(ScreenPixel(*gain, 110, 120), {71, 72, 74}));    // the hub's button under it

    // A gacha draw over the hub, a second into its spin: the reel's cells cover most of a row
    // across the screen, whatever their place in the spin.
    const fs::path reelScript = folder / "reel.script";
    {
        std::ifstream in(gainScript);
        std::ofstream out(reelScript);
        for (std::string line; std::getline(in, line);) {
            out << line << "\n";
            if (line == "wait 0.5s")
                break;
        }
        out << "open-screen UIGacha\nwait-shown UIMainCanvas/UIGacha 5s\nwait 1s\n";
    }
    const auto reel = run(reelScript, "reel", {"--dev"});
    ASSERT_TRUE(reel.has_value());
    int cells = 0;
    for (int x = 0; x < 1280; ++x)
        cells += near(ScreenPixel(*reel, x, 490), {69, 133, 245}) ? 1 : 0;
    EXPECT_GT(cells, 1280 / 2) << cells;
    fs::remove_all(folder);
}

}  // namespace
