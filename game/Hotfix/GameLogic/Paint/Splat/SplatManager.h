#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/fx/render_features.h"
#include "engine/paint/compute.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"

namespace eng {
class Transform;
}

namespace Blotmere {

// The decal-splat prototype: world positions of the registered renderers' texels go into one
// texture, then the pending splats are stamped into a splat texture through it. Dormant: no
// scene carries it.
class SplatManager : public eng::Component {
public:
    static SplatManager* Instance;

    // Device names of the shader and programs (scene data); ours by default.
    std::shared_ptr<const eng::FragmentShader> unwrapWorldShader;
    eng::ProgramPtr splatSmoothCS;
    eng::ProgramPtr splatPaintCS;
    // The splat atlas; without one every tile is fully covered.
    eng::TargetPtr splatTexture;
    glm::ivec2 tileCount{4, 4};
    glm::ivec2 rtSize{1024, 1024};
    bool smoothWorldPos = false;

    eng::TargetPtr worldPosTex;
    eng::TargetPtr splatTex;
    eng::BufferPtr splatBuffer;
    static constexpr int numThreads = 8;
    glm::ivec3 numThreadGroups{0};
    eng::Transform* SplatDecalTF = nullptr;

    // Painting dispatches so far (tests look at it).
    int paintDispatches = 0;

    void OnWake() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    void UnwrapWorld();
    void PaintSplats();
    static void ClearRT(std::initializer_list<eng::TargetPtr> targets);

    // Our unwrap shader and the smoothing and painting programs.
    static std::shared_ptr<const eng::FragmentShader> MakeUnwrapShader();
    static eng::ProgramPtr MakeSmoothProgram();
    static eng::ProgramPtr MakePaintProgram();

private:
    void Initialize();
};

// Marks a renderer's object for the prototype.
class SplatObject : public eng::Component {
public:
    eng::Component* renderer = nullptr;
    void OnWake() override;
};

// A pass hooked into the frame after opaque drawing that only finds the manager.
class SplatRenderPass : public eng::RenderPass {
public:
    SplatRenderPass() : eng::RenderPass(eng::RenderPassPoint::AfterOpaque) {}
    SplatManager* splatManager = nullptr;
    void Execute(eng::ui::Camera& camera) override;
};

class SplatRendererFeature : public eng::RenderFeature {
public:
    std::unique_ptr<SplatRenderPass> renderPass;
    void Create() override;
    void AddRenderPasses(eng::ui::Camera& camera, eng::RenderPassQueue& queue) override;
};

// While the primary pointer is held, casts a ray from the main camera through it and drops the
// hit.
class SplatTest : public eng::Component {
public:
    float maxDistance = 100.f;
    int checkLayer = ~0;
    float splatScale = 0.1f;
    eng::Color splatColor{1.f, 0.f, 0.f, 1.f};
    int raysCast = 0;
    void OnFrame() override;
};

}  // namespace Blotmere
