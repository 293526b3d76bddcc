/*
 * Turns particles, trails and lines into triangles and blends them over the scene. Update comes
 * first, once per frame: it steps the particle copies and lays or expires trail points. Draw then
 * gathers the effects one camera sees into a shared vertex list, with a batch for each, sorts the
 * batches by distance, uploads the list and issues a draw call per batch. Particle copies and
 * trail histories live on between frames, while vertices and batches are rebuilt by each Draw, so
 * several cameras can draw from one Update.
 */
#include "engine/present/gl/effects_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/line_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/present/gl/gl_program.h"
#include "engine/present/gl/shaders/effects.glsl.h"
#include "engine/present/gl/target_textures.h"
#include "engine/ui/camera.h"

namespace eng::gl {

namespace {

// A trail lays a point once its object moved this far (metres) from the last one.
constexpr float kTrailStep = 0.02f;
constexpr int kDotSize = 64;

glm::vec4 Rgba(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

Color Times(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Needs a current GL context, as the destructor does.
EffectsPass::EffectsPass(TargetTextures& targets) : targets_(targets) {
    program_ =
        std::make_unique<Program>("Particle", shaders::kEffectsVertex, shaders::kEffectsFragment);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The buffer must be bound before the attribute pointers are set, since the vertex array
    // records it with them. Draw later resizes the storage under the same buffer name, so this
    // layout stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    // The soft dot of particles without a texture: white, alpha falling smoothly to the rim.
    std::vector<unsigned char> dot(static_cast<std::size_t>(kDotSize * kDotSize * 4), 255);
    for (int j = 0; j < kDotSize; ++j)
        for (int i = 0; i < kDotSize; ++i) {
            const float dx = (i + 0.5f) / kDotSize * 2.f - 1.f;
            const float dy = (j + 0.5f) / kDotSize * 2.f - 1.f;
            // Clamped to 1 so that the corners, which lie outside the circle, come out fully
            // transparent instead of following the curve past its end.
            const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.f);
            // An inverted smoothstep, flat at both the centre and the rim: r = 0 gives 1, r = 0.5
            // gives 1 - 0.25 * 2 = 0.5, and r = 1 gives 0.
            const float a = 1.f - r * r * (3.f - 2.f * r);
            dot[static_cast<std::size_t>((j * kDotSize + i) * 4 + 3)] =
                static_cast<unsigned char>(std::lround(a * 255.f));
        }
    auto make = [](GLuint& name, int size, const unsigned char* texels) {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Only level 0 is uploaded; GL's default minifying filter expects mipmaps and would leave
        // the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    make(dot_, kDotSize, dot.data());
    const unsigned char white[4] = {255, 255, 255, 255};
    make(white_, 1, white);
}

EffectsPass::~EffectsPass() {
    glDeleteTextures(1, &dot_);
    glDeleteTextures(1, &white_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void EffectsPass::Update(Engine& engine) {
    ++frame_;
    const auto delta = static_cast<float>(engine.Clock().DeltaTime());
    particles_.Update(engine.World(), delta);
    const double now = engine.Clock().Time();
    for (Trail* trail : engine.World().FindComponents<Trail>()) {
        if (!trail->IsActiveAndEnabled())
            continue;
        auto it = trails_.find(trail);
        // The map is keyed by address, which a new trail can reuse after an old one is destroyed.
        // When the stored reference no longer yields this trail, the history belongs to the former
        // one and must not be continued.
        if (it != trails_.end() && it->second.trail.Get() != trail) {
            trails_.erase(it);
            it = trails_.end();
        }
        // Starts from the trail's present clear count, so clears made before the history existed
        // aren't taken for new ones.
        if (it == trails_.end())
            it = trails_.emplace(trail, TrailHistory{Ref<Trail>(trail), {}, trail->ClearCount(), 0})
                     .first;
        TrailHistory& h = it->second;
        h.frame = frame_;
        if (h.clears != trail->ClearCount()) {
            h.clears = trail->ClearCount();
            h.points.clear();
        }
        // Points are stored oldest first, so expiry stops at the first one young enough. With a
        // time of 0.5 and now at 10.0, a point laid at 9.4 goes and one laid at 9.6 stays. This
        // also runs while the trail isn't emitting, which lets its tail run out.
        while (!h.points.empty() && now - h.points.front().second > trail->time)
            h.points.pop_front();
        const glm::vec3 at = trail->GetTransform().Position();
        if (trail->emitting &&
            (h.points.empty() || glm::distance(h.points.back().first, at) >= kTrailStep))
            h.points.emplace_back(at, now);
    }
    // Trails that are gone or inactive weren't stamped this frame and lose their history, so one
    // that is enabled again starts empty. Draw relies on this and doesn't check for activity
    // itself.
    std::erase_if(trails_, [&](const auto& entry) { return entry.second.frame != frame_; });
}

// Appends six vertices per segment to the batch being gathered, so it belongs between open and
// close in Draw.
void EffectsPass::Ribbon(const std::vector<glm::vec3>& points, float startWidth, float endWidth,
                         const Color& color, const glm::vec3& eye, bool newestLast) {
    const std::size_t n = points.size();
    if (n < 2)
        return;
    const glm::vec4 rgba = Rgba(color);
    auto side = [&](std::size_t k) {
        // The tangent runs between the neighbours on either side, or from the point itself at an
        // end. Both segments meeting at a point get the same side vector, so their edges join
        // without a gap.
        const glm::vec3 tangent = points[std::min(k + 1, n - 1)] - points[k > 0 ? k - 1 : 0];
        glm::vec3 across = glm::cross(tangent, eye - points[k]);
        const float length = glm::length(across);
        // The cross product vanishes when points coincide or the tangent aims at the eye; a zero
        // side narrows the ribbon to nothing there instead of dividing by zero.
        return length > 1e-6f ? across / length : glm::vec3(0.f);
    };
    for (std::size_t k = 0; k + 1 < n; ++k) {
        // A trail is widest at its newest point, a line at its first.
        const auto width = [&](std::size_t i) {
            float t = static_cast<float>(i) / static_cast<float>(n - 1);
            if (newestLast)
                t = 1.f - t;
            // Half the width, as it is laid off to both sides. For a trail of five points going
            // from 0.2 to 0, the newest (i = 4) has t = 0 and gets 0.1, and the oldest has t = 1
            // and gets 0.
            return (startWidth + (endWidth - startWidth) * t) * 0.5f;
        };
        const glm::vec3 a0 = points[k] - side(k) * width(k);
        const glm::vec3 a1 = points[k] + side(k) * width(k);
        const glm::vec3 b0 = points[k + 1] - side(k + 1) * width(k + 1);
        const glm::vec3 b1 = points[k + 1] + side(k + 1) * width(k + 1);
        for (const glm::vec3& p : {a0, a1, b1, a0, b1, b0})
            vertices_.push_back({p, {0.5f, 0.5f}, rgba});
    }
}

int EffectsPass::Draw(Engine& engine, const ui::Camera& camera) {
    if (!program_->Valid())
        return 0;
    vertices_.clear();
    batches_.clear();
    const Transform& view = camera.GetTransform();
    const glm::vec3 eye = view.Position();
    const glm::vec3 right = view.Rotation() * glm::vec3(1, 0, 0);
    const glm::vec3 up = view.Rotation() * glm::vec3(0, 1, 0);
    const glm::vec3 forward = view.Rotation() * glm::vec3(0, 0, 1);
    static const int kMainTex = PropertyId("_MainTex");
    auto open = [&](const glm::vec3& centre, GLuint texture, bool additive) {
        // One distance stands for the whole effect: batches are ordered against each other, but
        // the particles inside one keep their simulation order.
        batches_.push_back({glm::distance(centre, eye), texture, additive, vertices_.size(), 0});
    };
    auto close = [&] {
        // The count is whatever was appended since open, so each batch must be closed before the
        // next opens. Empty batches are dropped and cost no draw call.
        batches_.back().count = vertices_.size() - batches_.back().first;
        if (batches_.back().count == 0)
            batches_.pop_back();
    };

    World& world = engine.World();
    for (ParticleSystem* system : world.FindComponents<ParticleSystem>()) {
        const DisplayParticleSim* sim = particles_.Of(*system);
        if (sim == nullptr || sim->Particles().empty() ||
            !camera.SeesLayer(system->GetObject().Layer()))
            continue;
        const Material* material = system->rendererMaterial.Current();
        const GLuint texture =
            material != nullptr ? targets_.Bind(material->GetTexture(kMainTex), dot_) : dot_;
        const bool local = system->display.simulationSpace == ParticleSimulationSpace::Local;
        const glm::mat4 toWorld = system->GetTransform().LocalToWorldMatrix();
        open(system->GetTransform().Position(), texture,
             system->display.blend == ParticleBlend::Additive);
        for (const DisplayParticle& p : sim->Particles()) {
            const glm::vec3 at =
                local ? glm::vec3(toWorld * glm::vec4(p.position, 1.f)) : p.position;
            // A w of 0 keeps the system's translation out of the velocity, leaving rotation and
            // scale.
            const glm::vec3 velocity =
                local ? glm::vec3(toWorld * glm::vec4(p.velocity, 0.f)) : p.velocity;
            const auto quad =
                ParticleQuad(system->display.renderMode, at, velocity,
                             DisplayParticleSim::SizeOf(*system, p), right, up, forward);
            const glm::vec4 rgba = Rgba(DisplayParticleSim::ColorOf(*system, p));
            const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles sharing the diagonal from corner 0 to corner 2; the uv table follows
            // the corner order of ParticleQuad.
            for (int k : {0, 1, 2, 0, 2, 3})
                vertices_.push_back({quad[static_cast<std::size_t>(k)], uv[k], rgba});
        }
        close();
    }
    std::vector<glm::vec3> points;
    for (const auto& [key, history] : trails_) {
        Trail* trail = history.trail.Get();
        if (trail == nullptr || history.points.size() < 2 ||
            !camera.SeesLayer(trail->GetObject().Layer()))
            continue;
        points.clear();
        for (const auto& [at, time] : history.points)
            points.push_back(at);
        // A trail is sorted by its newest point, a line by the midpoint of its two ends.
        open(points.back(), white_, false);
        Ribbon(points, trail->startWidth, trail->endWidth,
               Times(trail->color, trail->RendererColor()), eye, true);
        close();
    }
    for (LineRenderer* line : world.FindComponents<LineRenderer>()) {
        if (!line->IsActiveAndEnabled() || line->positions.size() < 2 ||
            !camera.SeesLayer(line->GetObject().Layer()))
            continue;
        // Copied, so moving the points to world space leaves the component's own positions alone.
        points = line->positions;
        if (!line->useWorldSpace) {
            const glm::mat4 toWorld = line->GetTransform().LocalToWorldMatrix();
            for (glm::vec3& p : points)
                p = glm::vec3(toWorld * glm::vec4(p, 1.f));
        }
        open((points.front() + points.back()) * 0.5f, white_, false);
        Ribbon(points, line->startWidth, line->endWidth,
               Times(line->color, line->rendererMaterial.GetColor()), eye, false);
        close();
    }
    if (batches_.empty())
        return 0;
    // Farthest first.
    std::stable_sort(batches_.begin(), batches_.end(),
                     [](const Batch& a, const Batch& b) { return a.distance > b.distance; });
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > capacity_) {
        // Grows at least twofold, so a slowly rising vertex count doesn't enlarge the buffer every
        // frame: from 20000 bytes, a need of 21000 gives 40000.
        capacity_ = std::max(bytes, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphaned: the driver keeps the last frame's copy while it draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    // Sorting moved only the batches, so their first indices still match the vertices in gathering
    // order.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    program_->Use();
    const glm::mat4 viewProjection = camera.ProjectionMatrix() * camera.ViewMatrix();
    glUniformMatrix4fv(program_->Uniform("uViewProjection"), 1, GL_FALSE,
                       glm::value_ptr(viewProjection));
    glUniform1i(program_->Uniform("uMainTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_DEPTH_TEST);
    // Scene depth still hides effects behind it, but without depth writes a near quad can't cut
    // out others drawn after it.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    int calls = 0;
    for (const Batch& batch : batches_) {
        // Additive adds the colour times its alpha and keeps the target's alpha; the other mode
        // mixes. Source 0.5 at alpha 0.5 over 0.4 gives 0.65 additively and 0.45 mixed.
        if (batch.additive)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first),
                     static_cast<GLsizei>(batch.count));
        ++calls;
    }
    // Depth writes must come back on, or later depth clears and opaque draws would leave the depth
    // buffer unchanged.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    return calls;
}

}  // namespace eng::gl
