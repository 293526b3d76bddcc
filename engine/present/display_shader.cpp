#include "engine/present/display_shader.h"

#include <fmt/format.h>

#include "engine/log/log.h"

namespace eng {

std::uint64_t DisplayShader::Shade(const Material&, RenderTarget& target,
                                   const std::vector<PaintSpan>&) const {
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

}  // namespace eng
