#pragma once
// A shader that only the windowed presenter runs ("Lit", "Unlit", "PaintedFloor", ...): scene
// and template materials name one, and resolve to the same object headless and windowed. It
// shades nothing on the CPU.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/paint/material.h"

namespace eng {

class DisplayShader : public FragmentShader {
public:
    explicit DisplayShader(std::string name) : FragmentShader(std::move(name)) {}
    // A UV-space draw with a display shader: one error per shader, nothing drawn.
    std::uint64_t Shade(const Material& material, RenderTarget& target,
                        const std::vector<PaintSpan>& spans) const override;

private:
    mutable bool reported_ = false;
};

// The display programs the presenter builds in; a material may name another, which the
// presenter builds from the registry's sources, or reports once and draws as "Lit" when no
// program of that name is registered.
const std::vector<std::string_view>& BuiltInDisplayPrograms();

// The display shader of `shader`'s name, or null when `shader` is none or not a display shader.
const DisplayShader* AsDisplayShader(const FragmentShader* shader);

// A display program the game adds, with its GLSL 330 sources for the presenter to build.
struct DisplayProgramSource {
    std::string name;
    std::string vertex;
    std::string fragment;
};

// The display shaders of one engine by name: the presenter's own and those the game registers.
// Finding a name gives the same shader object every time.
class DisplayShaderRegistry : public EngineExtension {
public:
    explicit DisplayShaderRegistry(Engine&) {}
    // A second program of a name replaces the first.
    void Register(DisplayProgramSource program);
    // In registration order.
    const std::vector<DisplayProgramSource>& Programs() const { return programs_; }
    const DisplayProgramSource* FindProgram(std::string_view name) const;
    // Null for a name neither built in nor registered.
    std::shared_ptr<const DisplayShader> Find(std::string_view name);

private:
    std::vector<DisplayProgramSource> programs_;
    std::map<std::string, std::shared_ptr<const DisplayShader>, std::less<>> shaders_;
};

// The running engine's display shader of that name; null without an engine or for an unknown
// name.
std::shared_ptr<const DisplayShader> FindDisplayShader(std::string_view name);

}  // namespace eng
