/*
 * Lets materials name shaders that have no CPU form: painting with one logs an error and returns 0
 * without touching the target. The registry makes a shader object the first time a known name is
 * asked for and hands out the same one afterwards; a name is known when it is built in or has a
 * registered program. The free lookup uses the current engine's registry.
 */
#include "engine/present/display_shader.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace eng {

std::uint64_t DisplayShader::Shade(const Material&, RenderTarget& target,
                                   const std::vector<PaintSpan>&) const {
    // The flag is mutable because Shade is const; it lives in the object Find shares, so materials
    // naming one shader log once between them.
    if (!reported_) {
        reported_ = true;
        LogError(fmt::format("shader \"{}\" draws only on screen; nothing painted into \"{}\"",
                             Name(), target.Name()));
    }
    return 0;
}

const std::vector<std::string_view>& BuiltInDisplayPrograms() {
    static const std::vector<std::string_view> names = {
        "Lit", "Unlit", "PaintedFloor", "Particle", "Trail", "Line", "Decal", "UI", "UIText"};
    return names;
}

const DisplayShader* AsDisplayShader(const FragmentShader* shader) {
    return dynamic_cast<const DisplayShader*>(shader);
}

void DisplayShaderRegistry::Register(DisplayProgramSource program) {
    for (auto& existing : programs_)
        if (existing.name == program.name) {
            // Overwritten in its slot, so the program keeps its place in registration order.
            existing = std::move(program);
            return;
        }
    programs_.push_back(std::move(program));
}

const DisplayProgramSource* DisplayShaderRegistry::FindProgram(std::string_view name) const {
    for (const auto& program : programs_)
        if (program.name == name)
            return &program;
    return nullptr;
}

std::shared_ptr<const DisplayShader> DisplayShaderRegistry::Find(std::string_view name) {
    if (const auto it = shaders_.find(name); it != shaders_.end())
        return it->second;
    const auto& builtIn = BuiltInDisplayPrograms();
    const bool known = std::find(builtIn.begin(), builtIn.end(), name) != builtIn.end() ||
                       FindProgram(name) != nullptr;
    // A miss isn't cached, so a name registered later is found on the next call.
    if (!known)
        return nullptr;
    auto shader = std::make_shared<DisplayShader>(std::string(name));
    shaders_.emplace(std::string(name), shader);
    return shader;
}

std::shared_ptr<const DisplayShader> FindDisplayShader(std::string_view name) {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->Extension<DisplayShaderRegistry>().Find(name) : nullptr;
}

}  // namespace eng
