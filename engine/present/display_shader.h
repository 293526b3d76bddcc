#pragma once
// A shader that only the windowed presenter runs ("Lit", "Unlit", "PaintedFloor", ...): scene
// and template materials name one, and resolve to the same object headless and windowed. It
// shades nothing on the CPU.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The display programs the presenter builds in; a material may name another (a program a
// later screen registers), which the presenter reports once and draws as "Lit".
const std::vector<std::string_view>& BuiltInDisplayPrograms();

// The display shader of `shader`'s name, or null when `shader` is none or not a display shader.
const DisplayShader* AsDisplayShader(const FragmentShader* shader);

}  // namespace eng
