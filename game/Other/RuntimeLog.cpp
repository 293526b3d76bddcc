/*
 * Collects log messages in a list and draws them through ImGui, filtered by type and optionally
 * without repeats. While the component is enabled, HandleLog appends to the list and trims it.
 * OnGui decides per frame whether a GUI frame is needed, handles the toggle key and, when shown,
 * draws the window with the toolbar above the list. Toolbar changes therefore already apply to the
 * list of the same frame. The rectangles of the drawn labels are gathered along the way for
 * LastDrawnLabels.
 */
#include "Other/RuntimeLog.h"

#include <imgui.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/debuggui/debug_gui.h"

const RuntimeLog::Label RuntimeLog::closeLabel{"Close", "关闭显示日志内容"};
const RuntimeLog::Label RuntimeLog::clearLabel{"Clear", "清除日志内容"};
const RuntimeLog::Label RuntimeLog::collapseLabel{"Collapse", "隐藏重复的日志"};
const RuntimeLog::Label RuntimeLog::showLogLabel{"showLog", "控制是否显示普通日志"};
const RuntimeLog::Label RuntimeLog::showWarningLabel{"showWarning", "控制是否显示警告日志"};
const RuntimeLog::Label RuntimeLog::showErrorLabel{"showError", "控制是否显示错误日志"};

namespace {
constexpr eng::Color kWhite{1.f, 1.f, 1.f, 1.f};
constexpr eng::Color kRed{1.f, 0.f, 0.f, 1.f};
constexpr eng::Color kWarning{1.f, 0.92156863f, 0.015686275f, 1.f};

ImVec4 ToImGui(const eng::Color& c) {
    return ImVec4(c.r, c.g, c.b, c.a);
}
}  // namespace

eng::Color RuntimeLog::TypeColor(eng::LogType type) {
    switch (type) {
        case eng::LogType::Error:
        case eng::LogType::Exception:
            return kRed;
        case eng::LogType::Warning:
            return kWarning;
        // Asserts share white with plain messages.
        case eng::LogType::Assert:
        case eng::LogType::Log:
            break;
    }
    return kWhite;
}

// The window starts at half the screen in both directions, 960 by 540 on a 1920 by 1080 screen.
// With no engine the sizes stay 0.
RuntimeLog::RuntimeLog() {
    if (eng::Engine* engine = eng::Engine::Current()) {
        windowWidth = static_cast<float>(engine->Device().ScreenWidth()) / 2.f;
        windowHight = static_cast<float>(engine->Device().ScreenHeight()) / 2.f;
    }
}

void RuntimeLog::OnEnabled() {
    // windowWidth and windowHight are read here alone, so a later change to them shows after the
    // next enable.
    windowRect = {20, 20, windowWidth, windowHight};
    placeWindow_ = true;
    // HandleLog changes logs without a lock, so messages must arrive on the main thread and not on
    // the thread that logged them.
    subscription_ =
        eng::Engine::Current()->Logs().SubscribeMainThread([this](const eng::LogMessage& message) {
            HandleLog(message.text, message.stack, message.type);
        });
}

void RuntimeLog::OnDisabled() {
    // The collected entries stay, and enabling again adds to the same list.
    subscription_.Unsubscribe();
}

void RuntimeLog::HandleLog(const std::string& message, const std::string& stackTrace,
                           eng::LogType type) {
    logs.push_back({message, stackTrace, type});
    TrimExcessLogs();
}

// Drops the oldest entries, at the front: 10003 entries with maxLogs 10000 lose the first 3. A
// negative maxLogs means no limit, 0 keeps nothing.
void RuntimeLog::TrimExcessLogs() {
    if (!restrictLogCount || maxLogs < 0 || logs.size() <= static_cast<std::size_t>(maxLogs)) {
        return;
    }
    const std::size_t excess = logs.size() - static_cast<std::size_t>(maxLogs);
    logs.erase(logs.begin(), logs.begin() + static_cast<std::ptrdiff_t>(excess));
}

// The results point into logs, so use them before logs is changed. Collapse compares messages of
// direct neighbours and ignores their type: A, A, B, A gives A, B, A, and a plain A right after a
// hidden warning A is dropped too.
std::vector<RuntimeLog::ShownEntry> RuntimeLog::VisibleEntries() const {
    std::vector<ShownEntry> shown;
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const Log& log = logs[i];
        // The previous entry counts whether or not it was drawn.
        if (collapse && i > 0 && logs[i - 1].message == log.message) {
            continue;
        }
        bool visible = true;
        switch (log.type) {
            case eng::LogType::Error:
                visible = showError;
                break;
            case eng::LogType::Warning:
                visible = showWarning;
                break;
            case eng::LogType::Log:
                visible = showLog;
                break;
            // These two have no toggle, so they show whatever the filters say, unless collapse
            // drops them as a repeat.
            case eng::LogType::Assert:
            case eng::LogType::Exception:
                break;
        }
        if (visible) {
            shown.push_back({&log, TypeColor(log.type)});
        }
    }
    return shown;
}

// Reads the rectangle of the item ImGui submitted last, so call it directly after that item.
// Corners (20, 50) and (80, 70) are stored as x 20, y 50, width 60, height 20.
void RuntimeLog::RecordLastItem(const std::string& text) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    drawn_.emplace_back(text, RuntimeLogRect{min.x, min.y, max.x - min.x, max.y - min.y});
}

void RuntimeLog::DrawToolbar() {
    auto tooltip = [](const Label& label) {
        if (ImGui::IsItemHovered()) {
            // Passed as an argument, so a percent sign in the text is not taken for a format.
            ImGui::SetTooltip("%s", label.tooltip);
        }
    };
    if (ImGui::Button(clearLabel.caption)) {
        // Must happen before the list is built, since the shown entries point into logs.
        logs.clear();
    }
    RecordLastItem(clearLabel.caption);
    tooltip(clearLabel);
    // The checkboxes write straight to the filter members through these pointers.
    const std::pair<const Label*, bool*> toggles[] = {{&showLogLabel, &showLog},
                                                      {&showWarningLabel, &showWarning},
                                                      {&showErrorLabel, &showError},
                                                      {&collapseLabel, &collapse}};
    for (const auto& [label, value] : toggles) {
        ImGui::SameLine();
        ImGui::Checkbox(label->caption, value);
        RecordLastItem(label->caption);
        tooltip(*label);
    }
}

void RuntimeLog::DrawLogsList() {
    ImGui::BeginChild("logs", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::SetScrollY(scrollPosition);
    for (const ShownEntry& entry : VisibleEntries()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(entry.color));
        // Takes the message as it is; the formatting text calls would interpret percent signs in
        // it.
        ImGui::TextUnformatted(entry.log->message.c_str());
        ImGui::PopStyleColor();
        RecordLastItem(entry.log->message);
    }
    scrollPosition = ImGui::GetScrollY();
    ImGui::EndChild();
    // Every later text is white again.
    ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(kWhite));
    ImGui::PopStyleColor();
}

void RuntimeLog::DrawWindow() {
    // Position and size are forced for one frame after enabling or toggling. Doing so in each
    // frame would undo the user's dragging and resizing, which is read back into windowRect below
    // and used at the next placement.
    if (placeWindow_) {
        ImGui::SetNextWindowPos(ImVec2(windowRect.x, windowRect.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(windowRect.width, windowRect.height), ImGuiCond_Always);
        placeWindow_ = false;
    }
    // Begin reads the padding, so it is pushed before and popped right after, leaving child
    // windows and tooltips with the usual one.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding,
                        ImVec2(static_cast<float>(margin), static_cast<float>(margin)));
    // The title strip is the window's own (dragging it moves windowRect).
    ImGui::Begin(windowTitle, nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    windowRect = {pos.x, pos.y, size.x, size.y};
    if (ImGui::SmallButton(closeLabel.caption)) {
        // The rest of the window is still drawn in this frame, which keeps Begin and End paired;
        // hiding starts with the next one.
        shown_ = false;
    }
    RecordLastItem(closeLabel.caption);
    if (ImGui::IsItemHovered()) {
        ImGui::SetTooltip("%s", closeLabel.tooltip);
    }
    DrawToolbar();
    DrawLogsList();
    ImGui::End();
}

void RuntimeLog::OnGui() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr) {
        return;
    }
    // Hidden, a frame only looks for the toggle key; with no input at all (headless runs) it
    // would find nothing, so none is built.
    eng::DebugGui& made = engine->DebugGui();
    if (!shown_ && made.InputIdle() && !made.FrameOpen()) {
        made.SkipFrame(engine->Clock().UnscaledDeltaTime());
        // Nothing is drawn in a skipped frame, so LastDrawnLabels must not return old rectangles.
        drawn_.clear();
        return;
    }
    eng::DebugGui* gui = eng::DebugGui::ForFrame();
    if (gui == nullptr) {
        return;
    }
    drawn_.clear();
    // The false turns key repeat off, so holding the key toggles once.
    if (ImGui::IsKeyPressed(eng::DebugGui::kToggleConsoleKey, false)) {
        shown_ = !shown_;
        placeWindow_ = true;
    }
    if (!shown_) {
        return;
    }
    DrawWindow();
}
