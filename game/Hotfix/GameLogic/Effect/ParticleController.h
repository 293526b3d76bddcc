#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/paint/compute.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/texture.h"

namespace Marrowfen::Quillory {

using RenderTargetTexture = eng::ui::RenderTargetTexture;

// Screen-space particles drawn by two compute programs into a screen-sized texture that the
// raw image on the same object shows.
class ParticleController : public eng::Component {
public:
    // One element of the particle buffer.
    struct Particle {
        glm::vec2 position;
        glm::vec2 direction;
        float speed;
        float lifetime;  // seconds left; dead at 0
        float maxLifetime;
        float seed;
    };
    static_assert(sizeof(Particle) == 32);

    int particleCount = 200;
    float particleSize = 8.f;
    eng::Color particleColor{1.f, 1.f, 1.f, 1.f};
    float maxLifetime = 3.f;
    float spawnRate = 0.5f;
    // Program names on the paint device (scene data); the programs are taken from them at start.
    std::string particleUpdaterName = "ParticleUpdater";
    std::string particleRendererName = "ParticleRenderer";
    eng::ProgramPtr particleUpdater;
    eng::ProgramPtr particleRenderer;

    eng::ui::RawImage* rawImage = nullptr;
    eng::TargetPtr renderTex;
    eng::BufferPtr particleBuffer;
    int updaterKernel = -1;
    int rendererKernel = -1;

    // Thread groups of the last dispatches (tests and the debug overlay read them).
    glm::ivec3 lastUpdateGroups{0};
    glm::ivec3 lastRenderGroups{0};

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // The programs with our "UpdateParticles" and "RenderParticles" kernels.
    static eng::ProgramPtr MakeUpdaterProgram();
    static eng::ProgramPtr MakeRendererProgram();

private:
    void CreateRenderTexture();
    void CreateParticleBuffer();
    bool InitializeComputeShaders();
};

}  // namespace Marrowfen::Quillory
