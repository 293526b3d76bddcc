#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/paint/render_target.h"

namespace eng {

// Interned id of a property name ("_Radius"); take it once and keep it.
int PropertyId(std::string_view name);
const std::string& PropertyName(int id);

// A run of texels of one row covered by a draw: columns [i0, i1) of `row`. The world position
// of texel i is base + step * i (both already include the texel centre).
struct PaintSpan {
    int row = 0;
    int i0 = 0;
    int i1 = 0;
    glm::vec3 base{0.0f};
    glm::vec3 step{0.0f};
};

// World-space (x, z) box a fragment kernel can change.
struct WorldBoxXZ {
    float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
};

class Material;

// A fragment kernel registered with the device under a name. It receives every span a draw
// covers at once, so it reads its material inputs once per draw, not per texel.
class FragmentShader {
public:
    explicit FragmentShader(std::string name) : name_(std::move(name)) {}
    virtual ~FragmentShader() = default;
    const std::string& Name() const { return name_; }
    // The box the result can change, when the kernel knows it; texels outside keep their value.
    virtual bool WorldBox(const Material&, WorldBoxXZ&) const { return false; }
    // Returns how many texels it looked at.
    virtual std::uint64_t Shade(const Material& material, RenderTarget& target,
                                const std::vector<PaintSpan>& spans) const = 0;

private:
    std::string name_;
};

using MaterialValue = std::variant<float, int, glm::vec4, Color, TargetRef>;

// Values keyed by property id over a shared shader.
class Material {
public:
    explicit Material(std::shared_ptr<const FragmentShader> shader) : shader_(std::move(shader)) {}
    // A copy of another material: same shader, same values, same keywords.
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::shared_ptr<const FragmentShader>& Shader() const { return shader_; }
    // Switches the shader; values, keywords and the queue stay.
    void SetShader(std::shared_ptr<const FragmentShader> shader) { shader_ = std::move(shader); }
    bool SameShader(const Material& o) const { return shader_ == o.shader_; }

    void SetFloat(int id, float v) { Set(id, v); }
    void SetInt(int id, int v) { Set(id, v); }
    void SetVector(int id, const glm::vec4& v) { Set(id, v); }
    void SetColor(int id, const Color& v) { Set(id, v); }
    void SetTexture(int id, TargetRef v) { Set(id, std::move(v)); }

    float GetFloat(int id, float def = 0.0f) const;
    int GetInt(int id, int def = 0) const;
    glm::vec4 GetVector(int id, glm::vec4 def = glm::vec4(0.0f)) const;
    Color GetColor(int id, Color def = {0, 0, 0, 0}) const;
    TargetPtr GetTexture(int id) const;
    bool Has(int id) const;
    // Every value set, in the order first set.
    const std::vector<std::pair<int, MaterialValue>>& Values() const { return values_; }

    // Named shader variants switched on for this material ("HIT_FLASH"); the presenter reads
    // them, headless they are data. Enabling twice or disabling an absent one changes nothing.
    void EnableKeyword(std::string_view name);
    void DisableKeyword(std::string_view name);
    bool IsKeywordEnabled(std::string_view name) const;
    // The enabled keywords, in the order they were enabled.
    const std::vector<std::string>& Keywords() const { return keywords_; }

    // What logs and render records call the material; copies carry it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    // Whether the presenter may batch renderers of this material into one instanced draw; data.
    bool InstancingEnabled() const { return instancing_; }
    void SetInstancingEnabled(bool enabled) { instancing_ = enabled; }

    // Draw order among the presenter's passes, lower first (opaque geometry is 2000); data
    // headless. Copies carry it.
    static constexpr int kDefaultRenderQueue = 2000;
    int RenderQueue() const { return renderQueue_; }
    void SetRenderQueue(int queue) { renderQueue_ = queue; }

private:
    void Set(int id, MaterialValue v);
    const MaterialValue* Find(int id) const;
    std::shared_ptr<const FragmentShader> shader_;
    // Few properties per material: a flat list beats a map here.
    std::vector<std::pair<int, MaterialValue>> values_;
    std::vector<std::string> keywords_;
    int renderQueue_ = kDefaultRenderQueue;
    std::string name_;
    bool instancing_ = false;
};

}  // namespace eng
