/*
 * Runs a screen-space particle effect as two kernels, one that moves and respawns particles in a
 * shared buffer and one that paints them into a texture as large as the screen. At start the
 * controller makes sure both programs exist on the paint device, creates the texture and the
 * buffer, and only then looks up the kernels and binds both resources. Each frame it sets the
 * kernel inputs, dispatches the update, and then dispatches the render, which reads the positions
 * just written. The kernels see nothing of the controller except the values bound by name, so both
 * sides must use the same names.
 */
#include "Hotfix/GameLogic/Effect/ParticleController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <random>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/log/log.h"
#include "engine/paint/material.h"
#include "engine/ui/camera.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

namespace {

using P = ParticleController::Particle;

int Id(const char* name) {
    return eng::PropertyId(name);
}

// A new seed and a value in [0, 1) from the old seed, so each particle draws its own stream.
float NextRandom(float& seed) {
    // The seed stays below 10000, so the product stays below about 79.2 million and fits in 32
    // bits. The shifts and multiplications then spread nearby seeds far apart.
    std::uint32_t x = static_cast<std::uint32_t>(seed * 7919.f) ^ 0x9e3779b9u;
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    // Only 24 bits are kept because a float holds them exactly. The largest result is 16777215 /
    // 16777216, so 1 is never returned.
    const float r = static_cast<float>(x & 0xffffffu) / 16777216.f;
    seed = r * 10000.f;
    return r;
}

// Both sizes are used twice: by the kernels to find their share of the work and by OnFrame to
// count the groups. Changing the value in one place only would skip or repeat particles or tiles.
constexpr int kUpdateThreads = 64;
constexpr int kRenderTile = 8;

// Handles one block of 64 particles. A living particle moves and ages, while a dead one gets a
// random chance to be born again.
void UpdateGroup(const eng::KernelBindings& b, int gx) {
    const eng::BufferPtr buffer = b.Buffer(Id("particles"));
    if (!buffer || !buffer->IsValid())
        return;
    // The smaller count wins, so raising particleCount after the buffer was made cannot index past
    // its end.
    const int count = std::min(b.Int(Id("particleCount")), buffer->Count());
    const float dt = b.Float(Id("deltaTime"));
    const float w = static_cast<float>(b.Int(Id("screenWidth")));
    const float h = static_cast<float>(b.Int(Id("screenHeight")));
    const float spawnRate = b.Float(Id("spawnRate"));
    P* particles = buffer->As<P>();
    for (int t = 0; t < kUpdateThreads; ++t) {
        // With 200 particles, group 3 starts at index 192 and stops at 200, leaving the rest of
        // its 64 slots idle.
        const int i = gx * kUpdateThreads + t;
        if (i >= count)
            break;
        P& p = particles[i];
        if (p.lifetime > 0.f) {
            p.position += p.direction * p.speed * dt;
            // Clamping to 0 lets the test above treat the particle as dead on the next update, so
            // a respawn comes one dispatch later at the earliest.
            p.lifetime = std::max(0.f, p.lifetime - dt);
            continue;
        }
        // The birth chance per update is spawnRate * dt. At a rate of 0.5 and a step of 0.02 s it
        // is 0.01, so of 200 dead particles about two appear per frame. The draw also advances the
        // stored seed when the roll fails, so the next frame rolls a new number.
        if (NextRandom(p.seed) >= spawnRate * dt)
            continue;
        p.position = {NextRandom(p.seed) * w, NextRandom(p.seed) * h};
        const float angle = NextRandom(p.seed) * 6.2831853f;
        p.direction = {std::cos(angle), std::sin(angle)};
        p.speed = 20.f + NextRandom(p.seed) * 80.f;
        // The lifetime comes from the value stored in the buffer element, so changing the
        // controller's maxLifetime later does not affect particles already created.
        p.lifetime = p.maxLifetime;
    }
}

// Paints one tile of 8 by 8 pixels. Each group writes only inside its own tile, so clearing one
// tile cannot erase what another has drawn.
void RenderGroup(const eng::KernelBindings& b, int gx, int gy) {
    const eng::TargetPtr target = b.Texture(Id("resultRT"));
    const eng::BufferPtr buffer = b.Buffer(Id("particles"));
    if (!target || !target->IsCreated())
        return;
    const int x0 = gx * kRenderTile, y0 = gy * kRenderTile;
    const int x1 = std::min(x0 + kRenderTile, target->Width());
    const int y1 = std::min(y0 + kRenderTile, target->Height());
    const float clear[4] = {0.f, 0.f, 0.f, 0.f};
    // Clearing comes before the buffer check, so the last frame's particles vanish even when there
    // is no buffer to draw from.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            target->WriteTexel(x, y, clear);
    if (!buffer || !buffer->IsValid())
        return;
    const int count = std::min(b.Int(Id("particleCount")), buffer->Count());
    const float size = b.Float(Id("particleSize"));
    const glm::vec4 color = b.Vector(Id("particleColor"));
    const P* particles = buffer->As<P>();
    for (int i = 0; i < count; ++i) {
        const P& p = particles[i];
        if (p.lifetime <= 0.f)
            continue;
        // The square is centered on the particle and then cut to the tile. At x = 103 and size 8
        // it covers 99 to 106: the tile starting at 96 draws 99 to 103 and the next one draws 104
        // to 106. A size below 1 truncates to an empty square and draws nothing.
        const int sx0 = static_cast<int>(std::floor(p.position.x - size * 0.5f));
        const int sy0 = static_cast<int>(std::floor(p.position.y - size * 0.5f));
        const int sx1 = sx0 + static_cast<int>(size);
        const int sy1 = sy0 + static_cast<int>(size);
        const int ax = std::max(sx0, x0), bx = std::min(sx1, x1);
        const int ay = std::max(sy0, y0), by = std::min(sy1, y1);
        if (ax >= bx || ay >= by)
            continue;
        // Alpha falls in step with the remaining life: 1.5 s left of 3 s gives half the alpha. The
        // check avoids a division by zero.
        const float fade = p.maxLifetime > 0.f ? p.lifetime / p.maxLifetime : 0.f;
        const float rgba[4] = {color.r, color.g, color.b, color.a * fade};
        for (int y = ay; y < by; ++y)
            for (int x = ax; x < bx; ++x)
                target->WriteTexel(x, y, rgba);
    }
}

// The device calls a kernel once per dispatch with the group counts; each group then runs as
// its threads would.
void UpdateParticles(const eng::KernelBindings& b, int groupsX, int, int) {
    for (int gx = 0; gx < groupsX; ++gx)
        UpdateGroup(b, gx);
}

void RenderParticles(const eng::KernelBindings& b, int groupsX, int groupsY, int) {
    for (int gy = 0; gy < groupsY; ++gy)
        for (int gx = 0; gx < groupsX; ++gx)
            RenderGroup(b, gx, gy);
}

// Rounds up so a partial group still runs: 200 particles in groups of 64 need 4 groups, and 1085
// pixels in tiles of 8 need 136. Zero items give zero groups.
int Groups(int n, int per) {
    return (n + per - 1) / per;
}

}  // namespace

// OnFirstFrame finds the program by its name, and InitializeComputeShaders finds the kernel by its
// own, so both strings must match there.
eng::ProgramPtr ParticleController::MakeUpdaterProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("ParticleUpdater");
    program->AddKernel("UpdateParticles", UpdateParticles);
    return program;
}

eng::ProgramPtr ParticleController::MakeRendererProgram() {
    auto program = std::make_shared<eng::ComputeProgram>("ParticleRenderer");
    program->AddKernel("RenderParticles", RenderParticles);
    return program;
}

void ParticleController::OnFirstFrame() {
    rawImage = GetObject().GetComponent<eng::ui::RawImage>();
    // Our programs are known to the device by their names; scene data may name others.
    eng::PaintDevice& device = PaintService::Current().Device();
    // The lookup first lets several controllers share one program, since only the first of them
    // registers it.
    if (!device.FindProgram("ParticleUpdater"))
        device.RegisterProgram(MakeUpdaterProgram());
    if (!device.FindProgram("ParticleRenderer"))
        device.RegisterProgram(MakeRendererProgram());
    // A program assigned beforehand wins over the name. The lookup must follow the registration
    // above, or the default names would not be found.
    if (!particleUpdater && !particleUpdaterName.empty())
        particleUpdater = device.FindProgram(particleUpdaterName);
    if (!particleRenderer && !particleRendererName.empty())
        particleRenderer = device.FindProgram(particleRendererName);
    CreateRenderTexture();
    CreateParticleBuffer();
    // Binding needs the texture and the buffer, so this comes last. On failure the component
    // switches itself off.
    if (!InitializeComputeShaders()) {
        eng::LogError("初始化ComputeShader失败，粒子系统无法运行");
        SetEnabled(false);
    }
}

// Also called by OnFrame after a resize, so the raw image must be given a new wrapper around the
// new target each time.
void ParticleController::CreateRenderTexture() {
    const glm::ivec2 screen = eng::ui::ScreenSize();
    eng::TargetDesc desc;
    desc.width = screen.x;
    desc.height = screen.y;
    desc.format = eng::TargetFormat::Rgba8;
    desc.filter = eng::TargetFilter::Bilinear;
    desc.randomWrite = true;
    desc.name = "ParticleControllerRT";
    renderTex = eng::RenderTarget::Make(desc);
    renderTex->Create();
    if (rawImage != nullptr) {
        rawImage->SetTexture(std::make_shared<RenderTargetTexture>(renderTex));
        rawImage->Box().StretchOverParent();
    }
}

void ParticleController::CreateParticleBuffer() {
    // A negative count becomes an empty buffer.
    const int count = std::max(particleCount, 0);
    particleBuffer = std::make_shared<eng::DeviceBuffer>(count, static_cast<int>(sizeof(P)));
    std::vector<P> initial(static_cast<std::size_t>(count));
    std::mt19937 random(std::random_device{}());
    std::uniform_real_distribution<float> seeds(0.f, 10000.f);
    for (P& p : initial) {
        // The values follow the field order of Particle. Lifetime 0 makes every particle start
        // dead, so they appear gradually through the birth roll, and the differing seeds keep them
        // from all appearing together.
        p = P{{0.f, 0.f}, {0.f, 0.f}, 0.f, 0.f, maxLifetime, seeds(random)};
    }
    particleBuffer->SetData(std::span<const P>(initial));
}

// Returns false at the first missing program, missing kernel or failed binding, and the caller
// then disables the component. A negative kernel index means the name was not found.
bool ParticleController::InitializeComputeShaders() {
    if (!particleUpdater || !particleRenderer) {
        eng::LogError("请为ParticleController赋值两个ComputeShader！");
        return false;
    }
    updaterKernel = particleUpdater->FindKernel("UpdateParticles");
    if (updaterKernel < 0) {
        eng::LogError("ParticleUpdater.compute中未找到名为UpdateParticles的Kernel");
        return false;
    }
    rendererKernel = particleRenderer->FindKernel("RenderParticles");
    if (rendererKernel < 0) {
        eng::LogError("ParticleRenderer.compute中未找到名为RenderParticles的Kernel");
        return false;
    }
    try {
        particleUpdater->SetBuffer(updaterKernel, Id("particles"), particleBuffer);
        particleRenderer->SetBuffer(rendererKernel, Id("particles"), particleBuffer);
        particleRenderer->SetTexture(rendererKernel, Id("resultRT"), renderTex);
        particleUpdater->SetInt(updaterKernel, Id("particleCount"), particleCount);
    } catch (const std::exception& e) {
        eng::LogError(std::string("缓冲区绑定失败：") + e.what());
        return false;
    }
    return true;
}

void ParticleController::OnFrame() {
    if (!particleBuffer || !renderTex || !particleUpdater || !particleRenderer)
        return;
    const glm::ivec2 screen = eng::ui::ScreenSize();
    // Only the texture is rebuilt on a resize. The buffer stays, so living particles keep their
    // pixel positions and new ones spawn within the new size.
    if (renderTex->Width() != screen.x || renderTex->Height() != screen.y) {
        renderTex->Release();
        CreateRenderTexture();
    }
    // The programs are shared by every controller: bind this one's buffer and texture anew.
    particleUpdater->SetBuffer(updaterKernel, Id("particles"), particleBuffer);
    particleUpdater->SetInt(updaterKernel, Id("particleCount"), particleCount);
    particleRenderer->SetBuffer(rendererKernel, Id("particles"), particleBuffer);
    particleRenderer->SetTexture(rendererKernel, Id("resultRT"), renderTex);
    eng::Engine* engine = eng::Engine::Current();
    // Without an engine the step is 0, which freezes living particles and makes the birth chance 0
    // as well.
    const float dt = engine ? static_cast<float>(engine->Clock().DeltaTime()) : 0.f;
    particleUpdater->SetFloat(updaterKernel, Id("deltaTime"), dt);
    particleUpdater->SetInt(updaterKernel, Id("screenWidth"), screen.x);
    particleUpdater->SetInt(updaterKernel, Id("screenHeight"), screen.y);
    particleUpdater->SetFloat(updaterKernel, Id("spawnRate"), spawnRate);
    lastUpdateGroups = {Groups(particleCount, kUpdateThreads), 1, 1};
    particleUpdater->Dispatch(updaterKernel, lastUpdateGroups.x, 1, 1);

    particleRenderer->SetInt(rendererKernel, Id("screenWidth"), screen.x);
    particleRenderer->SetInt(rendererKernel, Id("screenHeight"), screen.y);
    particleRenderer->SetFloat(rendererKernel, Id("particleSize"), particleSize);
    particleRenderer->SetInt(rendererKernel, Id("particleCount"), particleCount);
    particleRenderer->SetVector(
        rendererKernel, Id("particleColor"),
        glm::vec4(particleColor.r, particleColor.g, particleColor.b, particleColor.a));
    // A 1920 by 1080 screen gives 240 by 135 tiles.
    lastRenderGroups = {Groups(screen.x, kRenderTile), Groups(screen.y, kRenderTile), 1};
    particleRenderer->Dispatch(rendererKernel, lastRenderGroups.x, lastRenderGroups.y, 1);
    renderTex->MarkAllDirty();
}

// The null checks cover a controller destroyed before its first frame. Clearing the pointers makes
// a later OnFrame return at its first check.
void ParticleController::OnDestroyed() {
    if (particleBuffer)
        particleBuffer->Release();
    if (renderTex)
        renderTex->Release();
    particleBuffer.reset();
    renderTex.reset();
}

}  // namespace Marrowfen::Quillory
