#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/ui/rect_box.h"

namespace eng {
class Engine;
}

namespace eng::ui {

// A driver step that could not be done (bad path, blocked click, wrong widget kind).
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds, acts on and reads widgets by path for tests and headless runs. A path is a root
// object's name in the loaded scenes, then children by name; "Name[n]" is the n-th sibling of
// that name (from 0).
class Driver {
public:
    explicit Driver(Engine& engine) : engine_(engine) {}

    GameObject* Find(std::string_view path) const;
    // Throws DriverError naming the path (and the deepest part found).
    GameObject& Require(std::string_view path) const;
    static std::string PathOf(const GameObject& object);

    // A real pointer down and up at the widget's centre (or a local point in it), through hit
    // testing. Throws DriverError with the path of what was hit when the widget is covered.
    void Click(std::string_view path, std::optional<glm::vec2> localPoint = std::nullopt);
    void LongPress(std::string_view path, double seconds);
    void Drag(std::string_view path, glm::vec2 delta, int steps = 5);
    void DragTo(std::string_view from, std::string_view to, int steps = 5);
    void PointerDown(glm::vec2 screen, int pointerId = 0);
    void PointerMove(glm::vec2 screen, int pointerId = 0);
    void PointerUp(glm::vec2 screen, int pointerId = 0);
    // Presses the pointer at the widget's centre plus a screen offset, through hit testing, and
    // keeps it down; answers what it hit. Throws DriverError like Click when the widget is
    // covered (the pointer is lifted again first).
    GameObject& PressAt(std::string_view path, int pointerId, glm::vec2 screenOffset = {});
    void Type(std::string_view path, std::string_view text);
    void Submit(std::string_view path);
    // Empties an input field through its text setter (its change event runs as for any edit).
    void Clear(std::string_view path);

    std::string Text(std::string_view path) const;
    // Active in the hierarchy and not under a group of alpha 0.
    bool Shown(std::string_view path) const;
    bool IsShown(const GameObject& object) const;
    bool Interactable(std::string_view path) const;
    bool Enabled(std::string_view path) const;
    std::string SpriteName(std::string_view path) const;
    Color GetColor(std::string_view path) const;
    float FillAmount(std::string_view path) const;
    bool ToggleState(std::string_view path) const;
    float SliderValue(std::string_view path) const;
    Rect ScreenRect(std::string_view path) const;
    std::uint64_t TextureId(std::string_view path) const;
    // The shown tree with rectangles, texts and sprites, one object a line.
    std::string Dump() const;

    glm::vec2 ScreenPointOf(GameObject& object, std::optional<glm::vec2> localPoint = {}) const;
    void Step(int frames = 1);

private:
    Engine& engine_;
};

// Runs a line script through a driver. Each executed line is printed ("script: ...").
class Script {
public:
    using Verb = std::function<void(Driver&, const std::vector<std::string>& args)>;

    explicit Script(Driver& driver);
    // Games add their own verbs; a verb's DriverError stops the script like a built-in one.
    void RegisterVerb(std::string name, Verb verb);
    // 0 on success; 1 with Error() set ("file:line: ...") on the first failure.
    int Run(std::string_view text, std::string_view fileName = "script");
    int RunFile(const std::string& path);
    const std::string& Error() const { return error_; }
    // The file of the text being run (verbs resolve their own files beside it).
    const std::string& CurrentFile() const { return file_; }
    bool QuitRequested() const { return quit_; }
    // Where executed lines are written (stdout by default).
    void SetOutput(std::function<void(const std::string&)> out) { out_ = std::move(out); }
    // Writes a line there (verbs that report what they read).
    void Print(const std::string& line);

private:
    Driver& driver_;
    std::map<std::string, Verb, std::less<>> verbs_;
    std::string error_;
    std::string file_;
    bool quit_ = false;
    std::function<void(const std::string&)> out_;
};

}  // namespace eng::ui
