#pragma once

#include <string>
#include <utility>

#include <glm/glm.hpp>

namespace eng::ui {

// What a graphic may carry beyond its colour and texture: the main texture's offset, which the
// draw list adds to every UV (and samples the texture repeating, so the picture wraps around).
// Graphics share a material until an owner gives one a copy of its own.
class UiMaterial {
public:
    UiMaterial() = default;
    explicit UiMaterial(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    glm::vec2 MainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(glm::vec2 offset) { mainTextureOffset_ = offset; }

private:
    std::string name_;
    glm::vec2 mainTextureOffset_{0.f};
};

}  // namespace eng::ui
