/*
 * Drives the ImGui wrapper in two ways. Standalone instances are stepped by hand through
 * BeginFrame, ImGui calls and EndFrame, with InFrame naming the instance whose frame is open. The
 * engine tests let components draw from OnGui during Step, then look at the state that the present
 * left behind.
 */
#include "engine/debuggui/debug_gui.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "tests/support/engine_fixture.h"

namespace {

TEST(DebugGui, NoEngineMeansNoSharedGui) {
    EXPECT_EQ(eng::DebugGui::ForFrame(), nullptr);
    EXPECT_EQ(eng::DebugGui::InFrame(), nullptr);
}

TEST(DebugGui, MissingFontFallsBackToTheBuiltInOne) {
    eng::DebugGui gui(200, 100, "/nonexistent/font.ttc");
    EXPECT_FALSE(gui.FontLoaded());
    gui.BeginFrame(0);
    EXPECT_EQ(eng::DebugGui::InFrame(), &gui);
    ImGui::Begin("w");
    ImGui::TextUnformatted("text");
    ImGui::End();
    gui.EndFrame();
    EXPECT_EQ(eng::DebugGui::InFrame(), nullptr);
}

TEST(DebugGui, TwoInstancesKeepTheirOwnWindows) {
    eng::DebugGui a(200, 100);
    eng::DebugGui b(300, 200);
    a.BeginFrame(0.1);
    ImGui::Begin("only-in-a");
    ImGui::End();
    a.EndFrame();
    b.BeginFrame(0.1);
    // FindWindowByName searches the current ImGui context, so this check also shows that
    // b.BeginFrame switched away from a's context.
    EXPECT_EQ(ImGui::FindWindowByName("only-in-a"), nullptr);
    EXPECT_FLOAT_EQ(ImGui::GetIO().DisplaySize.x, 300);
    b.EndFrame();
    // b's context is still current after its frame, so a's has to be selected by hand before its
    // windows can be looked up.
    ImGui::SetCurrentContext(a.Context());
    EXPECT_NE(ImGui::FindWindowByName("only-in-a"), nullptr);
}

using DebugGuiEngineTest = EngineTest;

// Draws into the shared GUI from a GUI hook.
class Drawer : public eng::Component {
public:
    void OnGui() override {
        eng::DebugGui* gui = eng::DebugGui::ForFrame();
        // -1 marks a hook that found no shared GUI. ImGui raises its frame count once per new
        // frame, so equal numbers from two components mean one common frame.
        frames.push_back(gui != nullptr ? ImGui::GetFrameCount() : -1);
    }
    std::vector<int> frames;
};

TEST_F(DebugGuiEngineTest, EveryGuiHookOfAFrameDrawsIntoOneFrameClosedAtPresent) {
    Drawer& first = world().CreateObject("a").AddComponent<Drawer>();
    Drawer& second = world().CreateObject("b").AddComponent<Drawer>();
    Step(3);
    ASSERT_EQ(first.frames.size(), 3u);
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_LT(first.frames[0], first.frames[1]);
    eng::DebugGui& gui = engine().DebugGui();
    EXPECT_FALSE(gui.FrameOpen()) << "present closes the frame";
    EXPECT_EQ(eng::DebugGui::InFrame(), nullptr);
    EXPECT_FLOAT_EQ(gui.ScreenSize().x, static_cast<float>(engine().Device().ScreenWidth()));
}

}  // namespace
