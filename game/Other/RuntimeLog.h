#pragma once
// On-screen log console: keeps the main thread's log messages while enabled and draws them in a
// debug GUI window with level filters. Hidden at start; the grave-accent key toggles it.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/log/log.h"

struct RuntimeLogRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

class RuntimeLog : public eng::Component {
public:
    struct Log {
        std::string message;
        std::string stackTrace;
        eng::LogType type;
    };
    struct Label {
        const char* caption;
        const char* tooltip;
    };
    // One entry as the list draws it.
    struct ShownEntry {
        const Log* log;
        eng::Color color;
    };

    static constexpr const char* windowTitle = "日志";
    static constexpr int margin = 20;
    static const Label closeLabel;
    static const Label clearLabel;
    static const Label collapseLabel;
    static const Label showLogLabel;
    static const Label showWarningLabel;
    static const Label showErrorLabel;
    static eng::Color TypeColor(eng::LogType type);

    RuntimeLog();

    void OnEnabled() override;
    void OnDisabled() override;
    void OnGui() override;

    void HandleLog(const std::string& message, const std::string& stackTrace, eng::LogType type);
    void TrimExcessLogs();
    // The entries DrawLogsList shows, oldest first, with their colours.
    std::vector<ShownEntry> VisibleEntries() const;
    // ImGui drawing; call inside an open debug GUI frame.
    void DrawToolbar();
    void DrawLogsList();

    bool Shown() const { return shown_; }
    void SetShown(bool shown) { shown_ = shown; }
    // Screen rectangles of the labels drawn by the last GUI frame, by caption or message.
    const std::vector<std::pair<std::string, RuntimeLogRect>>& LastDrawnLabels() const {
        return drawn_;
    }

    std::vector<Log> logs;
    bool restrictLogCount = false;
    int maxLogs = 10000;
    bool showLog = true;
    bool showWarning = false;
    bool showError = true;
    bool collapse = false;
    float windowWidth = 0;
    float windowHight = 0;
    RuntimeLogRect windowRect;
    RuntimeLogRect titleBarRect{0, 0, 10000, 20};
    float scrollPosition = 0;

private:
    void DrawWindow();
    void RecordLastItem(const std::string& text);

    eng::LogSubscription subscription_;
    std::vector<std::pair<std::string, RuntimeLogRect>> drawn_;
    bool shown_ = false;
    bool placeWindow_ = true;
};
