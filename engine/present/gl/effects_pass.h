#pragma once
// Particles, trails and line renderers in the scene: the display particle simulation and the
// trails' own position histories advance once per present; each camera then draws them back
// to front, depth-tested without depth writes.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/fx/trail.h"
#include "engine/present/display_particles.h"
#include "engine/window/gl.h"

namespace eng {
class Engine;
namespace ui {
class Camera;
}
}  // namespace eng

namespace eng::gl {

class Program;
class TargetTextures;

class EffectsPass {
public:
    explicit EffectsPass(TargetTextures& targets);
    ~EffectsPass();
    EffectsPass(const EffectsPass&) = delete;
    EffectsPass& operator=(const EffectsPass&) = delete;

    // Advances particles and trail histories by this frame's scaled delta.
    void Update(Engine& engine);
    // Draws what `camera` sees; returns the draw calls made.
    int Draw(Engine& engine, const ui::Camera& camera);
    const DisplayParticles& Particles() const { return particles_; }

private:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };
    struct Batch {
        float distance = 0.f;
        GLuint texture = 0;
        bool additive = false;
        std::size_t first = 0;
        std::size_t count = 0;
    };
    struct TrailHistory {
        Ref<Trail> trail;
        std::deque<std::pair<glm::vec3, double>> points;  // oldest first, with their times
        std::uint64_t clears = 0;
        std::uint64_t frame = 0;
    };
    void Ribbon(const std::vector<glm::vec3>& points, float startWidth, float endWidth,
                const Color& color, const glm::vec3& eye, bool newestLast);

    TargetTextures& targets_;
    std::unique_ptr<Program> program_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;
    GLuint dot_ = 0;
    GLuint white_ = 0;
    DisplayParticles particles_;
    std::map<const Trail*, TrailHistory> trails_;
    std::uint64_t frame_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
};

}  // namespace eng::gl
