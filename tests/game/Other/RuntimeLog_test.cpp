/*
 * Checks the in-game log console at two levels. Some tests feed it entries, by HandleLog or the
 * engine's log calls, and read back the stored list or the filtered one. Others step the engine,
 * send keys and mouse buttons through the debug GUI and look at the ImGui window and the labels
 * last drawn. Labels exist only after a step has drawn the console, so those tests show it and
 * step before they look for a label to check or click.
 */
#include "Other/RuntimeLog.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "engine/debuggui/debug_gui.h"
#include "tests/support/engine_fixture.h"

namespace {

using eng::LogType;

class RuntimeLogTest : public EngineTest {
protected:
    RuntimeLog& Add() { return world().CreateObject("Console").AddComponent<RuntimeLog>(); }

    // Reduces the visible entries to their texts, so that filter and collapse results compare as
    // plain lists in display order.
    static std::vector<std::string> Messages(const RuntimeLog& log) {
        std::vector<std::string> out;
        for (const auto& e : log.VisibleEntries()) {
            out.push_back(e.log->message);
        }
        return out;
    }
};

TEST_F(RuntimeLogTest, ListShowsEntriesByFilterAndCollapse) {
    struct Case {
        bool showLog, showWarning, showError, collapse;
        std::vector<std::string> expected;
    };
    // Entries: l1 l1 l1 w e a x l1 (w and l1 alternate below to test "previous in the list").
    const std::vector<std::pair<std::string, LogType>> input = {
        {"l1", LogType::Log},      {"l1", LogType::Log},  {"l1", LogType::Log},
        {"w", LogType::Warning},   {"e", LogType::Error}, {"a", LogType::Assert},
        {"x", LogType::Exception}, {"l1", LogType::Log},  {"w", LogType::Warning},
        {"w", LogType::Warning},
    };
    // Assert and exception entries have no switch of their own: with the three switches off, a and
    // x still show. With everything on and collapse set, the three leading l1 become one, but the
    // later l1 stays because it follows x.
    const Case cases[] = {
        {true, false, true, false, {"l1", "l1", "l1", "e", "a", "x", "l1"}},
        {true, true, true, false, {"l1", "l1", "l1", "w", "e", "a", "x", "l1", "w", "w"}},
        {false, false, false, false, {"a", "x"}},
        {true, true, true, true, {"l1", "w", "e", "a", "x", "l1", "w"}},
        // The previous entry counts even when filtered out: the second w follows a w.
        {false, true, false, true, {"w", "a", "x", "w"}},
        {true, false, false, true, {"l1", "a", "x", "l1"}},
    };
    RuntimeLog& log = Add();
    // The entries are stored once and the switches change afterwards, so each case also shows that
    // filtering leaves the stored list whole.
    for (const auto& [message, type] : input) {
        log.HandleLog(message, "", type);
    }
    for (const auto& c : cases) {
        log.showLog = c.showLog;
        log.showWarning = c.showWarning;
        log.showError = c.showError;
        log.collapse = c.collapse;
        EXPECT_EQ(Messages(log), c.expected)
            << c.showLog << c.showWarning << c.showError << c.collapse;
    }
}

TEST_F(RuntimeLogTest, EntriesTakeTheirTypesColour) {
    const std::pair<LogType, eng::Color> cases[] = {
        {LogType::Assert, {1, 1, 1, 1}},
        {LogType::Error, {1, 0, 0, 1}},
        {LogType::Exception, {1, 0, 0, 1}},
        {LogType::Log, {1, 1, 1, 1}},
        {LogType::Warning, {1, 0.92156863f, 0.015686275f, 1}},
    };
    RuntimeLog& log = Add();
    // Warnings are hidden by default. Without this the Warning case would give an empty list and
    // stop at the size check.
    log.showWarning = true;
    for (const auto& [type, colour] : cases) {
        // Emptying the list first makes shown[0] the entry of this case.
        log.logs.clear();
        log.HandleLog("m", "", type);
        const auto shown = log.VisibleEntries();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FLOAT_EQ(shown[0].color.r, colour.r);
        EXPECT_FLOAT_EQ(shown[0].color.g, colour.g);
        EXPECT_FLOAT_EQ(shown[0].color.b, colour.b);
    }
}

TEST_F(RuntimeLogTest, DefaultsMatchTheConsolesDesign) {
    RuntimeLog& log = Add();
    EXPECT_FALSE(log.restrictLogCount);
    EXPECT_EQ(log.maxLogs, 10000);
    EXPECT_TRUE(log.showLog);
    EXPECT_FALSE(log.showWarning);
    EXPECT_TRUE(log.showError);
    EXPECT_FALSE(log.collapse);
    // The window takes half the device's screen in each direction, so the expected size follows
    // the device rather than a fixed number.
    EXPECT_FLOAT_EQ(log.windowWidth, engine().Device().ScreenWidth() / 2.f);
    EXPECT_FLOAT_EQ(log.windowHight, engine().Device().ScreenHeight() / 2.f);
    EXPECT_FLOAT_EQ(log.windowRect.x, 20);
    EXPECT_FLOAT_EQ(log.windowRect.y, 20);
    EXPECT_FLOAT_EQ(log.titleBarRect.width, 10000);
    EXPECT_FLOAT_EQ(log.titleBarRect.height, 20);
    EXPECT_STREQ(RuntimeLog::windowTitle, "日志");
    EXPECT_STREQ(RuntimeLog::clearLabel.tooltip, "清除日志内容");
    EXPECT_STREQ(RuntimeLog::showErrorLabel.tooltip, "控制是否显示错误日志");
}

TEST_F(RuntimeLogTest, RestrictedCountDropsTheOldestAndUnrestrictedKeepsAll) {
    RuntimeLog& log = Add();
    // The loop includes its upper bound and so sends 10001 messages, "0" to "10000", one more than
    // the default maxLogs of 10000.
    for (int i = 0; i <= 10000; ++i) {
        log.HandleLog(std::to_string(i), "", LogType::Log);
    }
    EXPECT_EQ(log.logs.size(), 10001u);
    log.logs.clear();
    log.restrictLogCount = true;
    for (int i = 0; i <= 10000; ++i) {
        log.HandleLog(std::to_string(i), "", LogType::Log);
    }
    ASSERT_EQ(log.logs.size(), 10000u);
    // One message too many costs one entry from the front: "0" is gone, "1" is now the oldest and
    // "10000" is still the last.
    EXPECT_EQ(log.logs.front().message, "1");
    EXPECT_EQ(log.logs.back().message, "10000");
}

TEST_F(RuntimeLogTest, CollectsMainThreadMessagesOnlyWhileEnabled) {
    RuntimeLog& log = Add();
    eng::LogWarning("one");
    // The join ends the worker before the console is disabled, so its message is missing because
    // of the thread it came from and not because of the disabled state.
    std::thread([] { eng::LogWarning("from a worker"); }).join();
    log.SetEnabled(false);
    // Logged while disabled, this message is lost for good: enabling the console again does not
    // bring it back.
    eng::LogWarning("two");
    log.SetEnabled(true);
    eng::LogError("three");
    std::vector<std::string> seen;
    for (const auto& entry : log.logs) {
        seen.push_back(entry.message);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(log.logs.back().type, LogType::Error);
    EXPECT_FALSE(log.logs.back().stackTrace.empty());
}

// Looks a label up among those the console drew last and gives the first match, or null if it was
// not drawn. Tests use null as proof that something stayed hidden.
const RuntimeLogRect* Find(const RuntimeLog& log, const std::string& text) {
    for (const auto& [label, rect] : log.LastDrawnLabels()) {
        if (label == text) {
            return &rect;
        }
    }
    return nullptr;
}

TEST_F(RuntimeLogTest, ConsoleWindowIsHiddenUntilToggledThenDrawsToolbarAndEntries) {
    RuntimeLog& log = Add();
    eng::LogInfo("hello");
    eng::LogWarning("hidden warning");
    eng::LogError("bad");
    Step();
    eng::DebugGui* gui = eng::DebugGui::ForFrame();
    ASSERT_NE(gui, nullptr);
    ASSERT_TRUE(gui->FontLoaded()) << "install fonts-wqy-microhei";
    // ImGui looks windows up in its current context, which is global, so the engine's own context
    // has to be current before FindWindowByName.
    ImGui::SetCurrentContext(gui->Context());
    gui->EndFrame();
    // ImGui creates a window's record when the window is first begun, so null here means that the
    // console has not been drawn at all.
    EXPECT_EQ(ImGui::FindWindowByName(RuntimeLog::windowTitle), nullptr);
    EXPECT_FALSE(log.Shown());

    gui->SetKey(eng::DebugGui::kToggleConsoleKey, true);
    Step();
    gui->SetKey(eng::DebugGui::kToggleConsoleKey, false);
    Step();
    ASSERT_TRUE(log.Shown());
    ImGuiWindow* window = ImGui::FindWindowByName(RuntimeLog::windowTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.x, 20);
    EXPECT_FLOAT_EQ(window->Pos.y, 20);
    EXPECT_FLOAT_EQ(window->Size.x, gui->ScreenSize().x / 2);
    EXPECT_FLOAT_EQ(window->Size.y, gui->ScreenSize().y / 2);
    for (const char* label :
         {"Close", "Clear", "showLog", "showWarning", "showError", "Collapse"}) {
        EXPECT_NE(Find(log, label), nullptr) << label;
    }
    EXPECT_NE(Find(log, "hello"), nullptr);
    EXPECT_NE(Find(log, "bad"), nullptr);
    // The warning was logged like the other two, but showWarning is off by default, so no label is
    // drawn for it.
    EXPECT_EQ(Find(log, "hidden warning"), nullptr);
    // Every label lies inside the window.
    for (const auto& [label, rect] : log.LastDrawnLabels()) {
        EXPECT_GE(rect.x, window->Pos.x) << label;
        EXPECT_GE(rect.y, window->Pos.y) << label;
    }
}

TEST_F(RuntimeLogTest, AHiddenConsoleBuildsNoFrameUntilAKeyOrButtonIsHeld) {
    RuntimeLog& log = Add();
    Step();
    eng::DebugGui& gui = engine().DebugGui();
    // ImGui raises FrameCount by one for each new frame, which makes it a measure of whether the
    // hidden console costs any GUI work.
    const int frames = gui.Context()->FrameCount;
    Step(5);
    EXPECT_EQ(gui.Context()->FrameCount, frames) << "hidden, with no input";
    EXPECT_FALSE(gui.FrameOpen());

    // A held button is no toggle, but the frames run while it is held and one after.
    gui.SetMouseButton(0, true);
    Step(2);
    gui.SetMouseButton(0, false);
    Step(3);
    // Two steps with the button held build two frames and the first step after the release builds
    // one more. The last two steps build none, hence 3 in all.
    EXPECT_EQ(gui.Context()->FrameCount, frames + 3);
    EXPECT_FALSE(log.Shown());

    gui.SetKey(eng::DebugGui::kToggleConsoleKey, true);
    Step();
    gui.SetKey(eng::DebugGui::kToggleConsoleKey, false);
    Step();
    EXPECT_TRUE(log.Shown());
    // Shown, the console draws every frame.
    const int shown = gui.Context()->FrameCount;
    Step(3);
    EXPECT_EQ(gui.Context()->FrameCount, shown + 3);
}

TEST_F(RuntimeLogTest, ClearButtonEmptiesTheListAndCloseHidesTheWindow) {
    RuntimeLog& log = Add();
    log.SetShown(true);
    eng::LogInfo("first");
    eng::LogInfo("second");
    // One drawn frame is needed before the first click, because the click finds its target among
    // the labels drawn last.
    Step();
    eng::DebugGui* gui = eng::DebugGui::ForFrame();
    gui->EndFrame();
    // Clicks the middle of a drawn label. The position is worked out before the first step, so the
    // rectangle is not read again once the console has redrawn. Hover, press and release each get
    // a step of their own because ImGui reports a click on the release over the item that was
    // pressed.
    auto click = [&](const std::string& label) {
        const RuntimeLogRect* rect = Find(log, label);
        ASSERT_NE(rect, nullptr) << label;
        gui->SetMousePosition({rect->x + rect->width / 2, rect->y + rect->height / 2});
        Step();  // hover
        gui->SetMouseButton(0, true);
        Step();
        gui->SetMouseButton(0, false);
        Step();  // released over the item: clicked
    };
    click("Clear");
    EXPECT_TRUE(log.logs.empty());
    // Clear must leave the window open, also because the next click still needs the Close label.
    EXPECT_TRUE(log.Shown());
    click("Close");
    EXPECT_FALSE(log.Shown());
}

}  // namespace
