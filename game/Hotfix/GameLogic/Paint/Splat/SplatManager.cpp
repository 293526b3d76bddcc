/*
 * Stamps decals onto meshes through texture space. UnwrapWorld draws the pooled renderers to
 * record the world position of the surface under each covered texel, and PaintSplats then tests
 * those positions against the queued decal boxes and blends colour into the splat texture. The
 * manager makes both targets when it wakes, fills the positions on the first frame and releases
 * the targets when destroyed, so painting is only meaningful between those points. Alpha 0 in the
 * position texture means no surface, a convention shared by clearing, smoothing and painting. The
 * remaining classes hook a pass into the frame and cast a test ray.
 */
#include "Hotfix/GameLogic/Paint/Splat/SplatManager.h"

#include <algorithm>
#include <cmath>
#include <span>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtx/quaternion.hpp>

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Paint/Splat/SplatDataPool.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"

namespace Blotmere {

using Marrowfen::Quillory::PaintMeshRenderer;
using Marrowfen::Quillory::PaintService;

// The manager that woke last. OnDestroyed clears it only if it still points at the one being
// destroyed.
SplatManager* SplatManager::Instance = nullptr;

namespace {

int Id(const char* name) {
    return eng::PropertyId(name);
}

// Writes each covered texel's world position (alpha 1 marks it written).
class UnwrapWorldShader : public eng::FragmentShader {
public:
    UnwrapWorldShader() : eng::FragmentShader("SplatUnwrapWorld") {}
    std::uint64_t Shade(const eng::Material&, eng::RenderTarget& target,
                        const std::vector<eng::PaintSpan>& spans) const override {
        std::uint64_t texels = 0;
        for (const eng::PaintSpan& span : spans) {
            // i is the absolute column in the target and i1 is exclusive. The position is computed
            // from the span's base each time instead of being accumulated, so rounding does not
            // build up: base.x 2 with step.x 0.5 gives 4 at column 4.
            for (int i = span.i0; i < span.i1; ++i) {
                const glm::vec3 p = span.base + span.step * static_cast<float>(i);
                const float rgba[4] = {p.x, p.y, p.z, 1.f};
                target.WriteTexel(i, span.row, rgba);
            }
            texels += static_cast<std::uint64_t>(span.i1 - span.i0);
        }
        return texels;
    }
};

// Calls fn(x, y) for every texel the groups of a dispatch cover inside a target.
template <class Fn>
void ForEachTexel(const eng::RenderTarget& target, int gx, int gy, Fn&& fn) {
    // Groups are whole blocks of numThreads texels, so the covered area is cut to the target's
    // size: 2 groups span 16 texels, but a target 10 wide is visited only up to x = 9.
    const int w = std::min(gx * SplatManager::numThreads, target.Width());
    const int h = std::min(gy * SplatManager::numThreads, target.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            fn(x, y);
}

// An empty texel takes the value of its first written 8-neighbour.
void SmoothKernel(const eng::KernelBindings& b, int gx, int gy, int) {
    const eng::TargetPtr in = b.Texture(Id("_In"));
    const eng::TargetPtr out = b.Texture(Id("_Out"));
    if (!in || !out || !in->IsCreated() || !out->IsCreated())
        return;
    static const int kNeighbours[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                          {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    ForEachTexel(*out, gx, gy, [&](int x, int y) {
        float v[4];
        in->ReadTexel(x, y, v);
        // A texel that is already written fails the alpha test at once and is copied unchanged.
        // For an empty one, v is overwritten by each neighbour in turn until one has alpha above
        // 0. Results go to a separate target, so one dispatch grows the written area by a single
        // texel instead of smearing along the scan.
        for (int k = 0; k < 8 && v[3] <= 0.f; ++k) {
            const int nx = x + kNeighbours[k][0], ny = y + kNeighbours[k][1];
            if (nx < 0 || ny < 0 || nx >= in->Width() || ny >= in->Height())
                continue;
            in->ReadTexel(nx, ny, v);
        }
        // No neighbour was written either, so the texel is stored as all zeros and stays marked
        // empty.
        if (v[3] <= 0.f)
            v[0] = v[1] = v[2] = v[3] = 0.f;
        out->WriteTexel(x, y, v);
    });
}

// Brings each written texel's world position into every command's decal box and, inside the
// unit box, blends the command's colour in by the coverage of its atlas tile.
void PaintKernel(const eng::KernelBindings& b, int gx, int gy, int) {
    const eng::BufferPtr commands = b.Buffer(Id("_SplatCommands"));
    const eng::TargetPtr worldPos = b.Texture(Id("_WorldPosTex"));
    const eng::TargetPtr splat = b.Texture(Id("_SplatTex"));
    const eng::TargetPtr atlas = b.Texture(Id("_SplatTexture"));
    if (!commands || !commands->IsValid() || !worldPos || !splat || !splat->IsCreated())
        return;
    // The count is held to the buffer's element count, so the loop below cannot read past the
    // list.
    const int count = std::clamp(b.Int(Id("_CommandCount")), 0, commands->Count());
    const SplatCommand* list = commands->As<SplatCommand>();
    ForEachTexel(*splat, gx, gy, [&](int x, int y) {
        float p[4];
        worldPos->ReadTexel(x, y, p);
        // No surface was unwrapped here, so there is no position to test.
        if (p[3] <= 0.f)
            return;
        float dst[4];
        splat->ReadTexel(x, y, dst);
        bool changed = false;
        // Commands are applied in queue order onto the same dst, so a later splat covers an
        // earlier one where they overlap.
        for (int c = 0; c < count; ++c) {
            const SplatCommand& cmd = list[c];
            // The matrix takes a world position into the decal's own space, where the box runs
            // from -0.5 to 0.5 on each axis. Local y only limits the depth of the projection; x
            // and z choose the point in the tile.
            const glm::vec4 local = cmd.matrix * glm::vec4(p[0], p[1], p[2], 1.f);
            if (std::abs(local.x) > 0.5f || std::abs(local.y) > 0.5f || std::abs(local.z) > 0.5f)
                continue;
            // scaleBias holds the tile's size in xy and its offset in zw. Local (0.25, z 0)
            // becomes (0.75, 0.5); with size 0.25 and offset (0.5, 0) that lands at (0.6875,
            // 0.125) in the atlas.
            const glm::vec2 uv = glm::vec2(local.x + 0.5f, local.z + 0.5f) *
                                     glm::vec2(cmd.scaleBias.x, cmd.scaleBias.y) +
                                 glm::vec2(cmd.scaleBias.z, cmd.scaleBias.w);
            float coverage = 1.f;
            if (atlas && atlas->IsCreated()) {
                float s[4];
                // The nearest texel is read, without filtering. The clamp matters at the far edge,
                // where uv 1 would give an index equal to the width.
                const int ax =
                    std::clamp(static_cast<int>(uv.x * atlas->Width()), 0, atlas->Width() - 1);
                const int ay =
                    std::clamp(static_cast<int>(uv.y * atlas->Height()), 0, atlas->Height() - 1);
                atlas->ReadTexel(ax, ay, s);
                coverage = s[3];
            }
            const float a = std::clamp(coverage * cmd.color.a, 0.f, 1.f);
            if (a <= 0.f)
                continue;
            // An ordinary blend by a: an old value of 0.2 and a command colour of 1 at a = 0.5
            // give 0.6. Alpha instead keeps the strongest coverage so far, so overlapping weak
            // splats do not add up.
            for (int k = 0; k < 3; ++k)
                dst[k] = dst[k] * (1.f - a) + cmd.color[k] * a;
            dst[3] = std::max(dst[3], a);
            changed = true;
        }
        if (changed)
            splat->WriteTexel(x, y, dst);
    });
}

eng::TargetPtr MakeTarget(glm::ivec2 size, eng::TargetFormat format, const char* name) {
    eng::TargetDesc desc;
    desc.width = size.x;
    desc.height = size.y;
    desc.format = format;
    desc.filter = eng::TargetFilter::Bilinear;
    desc.randomWrite = true;
    desc.name = name;
    auto target = eng::RenderTarget::Make(desc);
    target->Create();
    return target;
}

}  // namespace

std::shared_ptr<const eng::FragmentShader> SplatManager::MakeUnwrapShader() {
    return std::make_shared<UnwrapWorldShader>();
}

eng::ProgramPtr SplatManager::MakeSmoothProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("SplatSmooth");
    program->AddKernel("Smooth", SmoothKernel);
    return program;
}

eng::ProgramPtr SplatManager::MakePaintProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("SplatPaint");
    program->AddKernel("Paint", PaintKernel);
    return program;
}

void SplatManager::OnWake() {
    Instance = this;
    Initialize();
}

// Runs once from OnWake. A shader or program that is already set is kept, and only the unset ones
// get the built-in versions.
void SplatManager::Initialize() {
    if (!unwrapWorldShader)
        unwrapWorldShader = MakeUnwrapShader();
    if (!splatSmoothCS)
        splatSmoothCS = MakeSmoothProgram();
    if (!splatPaintCS)
        splatPaintCS = MakePaintProgram();
    rtSize = glm::max(rtSize, glm::ivec2(1));
    worldPosTex = MakeTarget(rtSize, eng::TargetFormat::Rgba32F, "SplatWorldPos");
    splatTex = MakeTarget(rtSize, eng::TargetFormat::Rgba8, "SplatTex");
    // Clearing to alpha 0 marks every position texel as empty and the splat texture as unpainted.
    // It has to come before UnwrapWorld, which writes only the texels its meshes cover.
    ClearRT({worldPosTex, splatTex});
    PaintService::Current().Device().SetGlobalTexture("_SplatTex", splatTex);
    // Dispatch sizes are counted in groups: 1024 / 8 gives 128 per axis, which ForEachTexel turns
    // back into 1024 texels.
    numThreadGroups = {rtSize.x / numThreads, rtSize.y / numThreads, 1};
    SplatDecalTF = &GetWorld().CreateObject("SplatDecal").GetTransform();
}

void SplatManager::OnFirstFrame() {
    UnwrapWorld();
}

void SplatManager::ClearRT(std::initializer_list<eng::TargetPtr> targets) {
    eng::DrawList list("ClearSplatTargets");
    for (const auto& target : targets) {
        if (!target)
            continue;
        list.SetTarget(target);
        list.Clear(eng::Color{0.f, 0.f, 0.f, 0.f});
    }
    PaintService::Current().Device().Execute(list);
}

// Records positions as they are at the time of the call. A renderer that moves afterwards keeps
// its old positions in the texture until this runs again. All meshes draw into the one target, so
// where their unwrapped areas overlap they share texels.
void SplatManager::UnwrapWorld() {
    auto material = std::make_shared<eng::Material>(unwrapWorldShader);
    eng::DrawList list("UnwrapWorld");
    list.SetTarget(worldPosTex);
    for (const auto& ref : SplatDataPool::Instance().SplatGOs) {
        // The pool's references can resolve to null, and inactive objects or those without a mesh
        // are left out of both the unwrap and the splat texture binding.
        PaintMeshRenderer* renderer = ref.Get();
        if (renderer == nullptr || !renderer->GetObject().ActiveInHierarchy() || !renderer->mesh)
            continue;
        list.DrawMesh(renderer->mesh, renderer->GetTransform().LocalToWorldMatrix(), material);
        renderer->OwnMaterial().SetTexture(Id("_SplatTex"), splatTex);
    }
    PaintService::Current().Device().Execute(list);
    if (!smoothWorldPos || !splatSmoothCS)
        return;
    // Two passes, out to temp and back, so the result ends up in worldPosTex again and written
    // areas have grown by up to two texels. This lets splats reach slightly past the edges of the
    // unwrapped areas.
    auto temp = MakeTarget(rtSize, eng::TargetFormat::Rgba32F, "SplatWorldPosTemp");
    splatSmoothCS->SetTexture(0, Id("_In"), worldPosTex);
    splatSmoothCS->SetTexture(0, Id("_Out"), temp);
    splatSmoothCS->Dispatch(0, numThreadGroups.x, numThreadGroups.y, numThreadGroups.z);
    splatSmoothCS->SetTexture(0, Id("_In"), temp);
    splatSmoothCS->SetTexture(0, Id("_Out"), worldPosTex);
    splatSmoothCS->Dispatch(0, numThreadGroups.x, numThreadGroups.y, numThreadGroups.z);
    temp->Release();
}

void SplatManager::PaintSplats() {
    // A reference to the pool's own list, so the clear at the end empties the queue and each
    // command is stamped once. If the paint program is missing, the early return leaves the
    // commands queued.
    auto& commands = SplatDataPool::Instance().SplatCommands;
    if (commands.empty() || !splatPaintCS)
        return;
    // Made anew for each call because its length is the number of pending commands. The element
    // size must match SplatCommand, which the kernel reads the buffer as.
    splatBuffer = std::make_shared<eng::DeviceBuffer>(static_cast<int>(commands.size()),
                                                      static_cast<int>(sizeof(SplatCommand)));
    splatBuffer->SetData(std::span<const SplatCommand>(commands));
    splatPaintCS->SetBuffer(0, Id("_SplatCommands"), splatBuffer);
    splatPaintCS->SetInt(0, Id("_CommandCount"), static_cast<int>(commands.size()));
    splatPaintCS->SetTexture(0, Id("_WorldPosTex"), worldPosTex);
    splatPaintCS->SetTexture(0, Id("_SplatTex"), splatTex);
    splatPaintCS->SetTexture(0, Id("_SplatTexture"), splatTexture);
    splatPaintCS->Dispatch(0, numThreadGroups.x, numThreadGroups.y, numThreadGroups.z);
    ++paintDispatches;
    splatTex->MarkAllDirty();
    splatBuffer->Release();
    splatBuffer.reset();
    commands.clear();
}

void SplatManager::OnDestroyed() {
    if (worldPosTex)
        worldPosTex->Release();
    if (splatTex)
        splatTex->Release();
    worldPosTex.reset();
    splatTex.reset();
    // Another manager may have woken since and taken over Instance; its registration must survive
    // this one's end.
    if (Instance == this)
        Instance = nullptr;
}

void SplatObject::OnWake() {
    renderer = GetObject().GetComponent<PaintMeshRenderer>();
}

void SplatRenderPass::Execute(eng::ui::Camera& /*camera*/) {
    // The lookup repeats on each execution until a manager has woken.
    if (splatManager == nullptr)
        splatManager = SplatManager::Instance;
}

void SplatRendererFeature::Create() {
    renderPass = std::make_unique<SplatRenderPass>();
    renderPass->SetPoint(eng::RenderPassPoint::AfterOpaque);
}

void SplatRendererFeature::AddRenderPasses(eng::ui::Camera& /*camera*/,
                                           eng::RenderPassQueue& queue) {
    // The queue is handed a reference while the feature keeps ownership, so the pass has to
    // outlive its use by the queue. Before Create there is nothing to add.
    if (renderPass)
        queue.Enqueue(*renderPass);
}

void SplatTest::OnFrame() {
    if (!eng::ui::PointerInput::Instance().IsPressed())
        return;
    eng::ui::Camera* camera = eng::ui::Camera::Main();
    eng::Engine* engine = eng::Engine::Current();
    eng::PhysicsWorld* physics = engine != nullptr ? &engine->Physics() : nullptr;
    if (camera == nullptr || physics == nullptr)
        return;
    const eng::ui::Ray ray = camera->ScreenPointToRay(eng::ui::PointerInput::Instance().Position());
    // Counted only when there is a camera and a physics world to cast in, so a held pointer alone
    // does not raise it.
    ++raysCast;
    (void)physics->Raycast(ray.origin, ray.direction, maxDistance,
                           static_cast<std::uint32_t>(checkLayer));
}

}  // namespace Blotmere
