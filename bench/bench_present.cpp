// The windowed presenter at 1280 x 720 on a private X server with Mesa's software OpenGL: a
// painted splash floor with six fighters, the walls, 300 particles and 40 on-screen widgets,
// with and without six paint stamps a frame uploaded by their tiles or as whole textures. Each
// figure stands beside a plain clear and swap of the same window timed in the same run
// ("ratio"), and beside the 14.29-ms frame budget ("budget").
#include <SDL.h>

#include <glm/gtc/quaternion.hpp>

#include "bench/bench_support.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/mesh_renderer.h"
#include "engine/fx/particle_system.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"
#include "engine/present/display_shader.h"
#include "engine/present/gl/gl_presenter.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/window/game_window.h"
#include "engine/window/gl.h"
#include "tests/support/private_x_server.h"

namespace {

// In nanoseconds, to match what PerIterationNs returns: 1e9 / 70 is about 14,285,714.
constexpr double kBudgetNs = 1e9 / 70.0;

// A cube of edge 1 about the origin, so an object's scale is its size in metres. Faces share no
// corners: six faces of four give 24 positions and 36 indices.
std::shared_ptr<eng::Mesh> Box() {
    auto mesh = std::make_shared<eng::Mesh>("box");
    std::vector<glm::vec3> p;
    std::vector<std::uint32_t> idx;
    for (const glm::vec3 n : {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0),
                              glm::vec3(0, -1, 0), glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)}) {
        // The helper axis must not lie along the normal, or the cross product below would be zero.
        // The top and bottom faces therefore take x, and the four sides take y.
        const glm::vec3 a = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        // With a unit a at right angles to n, a x b equals n again, so the corners below run the
        // same way round, seen from outside, on every face. For n = (0, 0, 1), a is (0, 1, 0) and
        // b is (-1, 0, 0).
        const glm::vec3 b = glm::cross(n, a);
        const auto base = static_cast<std::uint32_t>(p.size());
        for (const glm::vec2 c :
             {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)})
            p.push_back(0.5f * (n + c.x * a + c.y * b));
        // Two triangles sharing the diagonal from the first corner to the third. base was read
        // before this face's corners were added, so the second face gives 4, 5, 6 and 4, 6, 7.
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    mesh->SetPositions(std::move(p));
    mesh->AddSubMesh(std::move(idx));
    return mesh;
}

// The splash arena as the presenter sees it, in a window of its own.
class Arena {
public:
    Arena() {
        // The window needs a display to open on, so the server starts first. Either failure leaves
        // window_ null, the reason in failure_ and the scene unbuilt; callers must ask Ready()
        // before drawing.
        server_ = std::make_unique<PrivateXServer>(1280, 720);
        if (!server_->Running()) {
            failure_ = "no display: " + server_->Failure();
            return;
        }
        eng::WindowSettings settings;
        window_ = eng::GameWindow::Open(settings, failure_);
        if (!window_)
            return;
        window_->Attach(*bench_.engine);
        Build();
    }
    // Members die in reverse order of declaration, which would drop mask_ before the window.
    // Resetting the window here takes it down while the texture, the X server and the engine are
    // all still alive.
    ~Arena() { window_.reset(); }
    const std::string& Failure() const { return failure_; }
    bool Ready() const { return window_ != nullptr; }
    void Frame() { bench_.engine->Step(); }
    // A bare frame of the same window: clear and swap.
    void ClearAndSwap() {
        // Framebuffer 0 is the window itself. Without this bind the clear would go to whatever
        // target the last frame left bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(0.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window_->Handle());
    }
    // Six stamps of 48 x 48 texels at places that move from frame to frame.
    void Stamp(bool whole) {
        for (int k = 0; k < 6; ++k) {
            // The remainder is at most 1999, so x + 48 ends at 2047 at the latest and the stamp
            // stays inside the texture. With next_ = 1 and k = 5, x is 379 + 1555 = 1934 and y is
            // 3096 % 2000 = 1096.
            const int x = (next_ * 379 + k * 311) % (kTexels - 48);
            const int y = (next_ * 211 + k * 577) % (kTexels - 48);
            // Only marks the area as changed; no texel is written, so the benchmark carries the
            // cost of the upload and not of painting.
            mask_->MarkDirty({x, y, x + 48, y + 48});
        }
        ++next_;
        // Comes on top of the six marks, so both variants do the same marking and differ only in
        // how much is declared dirty.
        if (whole)
            mask_->MarkAllDirty();
    }
    // Run adds this up after each frame, so it must be the figure of the last frame alone, not a
    // running total.
    std::uint64_t Uploaded() const { return window_->Presenter().UploadedBytes(); }
    int DrawCalls() const { return window_->Presenter().DrawCalls(); }

private:
    static constexpr int kTexels = 2048;

    void Build() {
        eng::World& world = bench_.engine->World();
        eng::GameObject& eye = world.CreateObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.GetTransform().SetPosition({0, 22, -24.8f});
        // Pitched 52 degrees down from 22 m up, the view's centre line meets the floor 22 /
        // tan(52°), about 17.2 m, ahead: near z = -7.6.
        eye.GetTransform().SetRotation(glm::quat(glm::radians(glm::vec3(52, 0, 0))));
        auto& camera = eye.AddComponent<eng::ui::Camera>();
        camera.fieldOfView = 45.f;
        camera.backgroundColor = {0.53f, 0.75f, 0.93f, 1};
        // The floor, 40 m square, its paint texture fully painted in two camp colours.
        auto floor = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("floor", 40.f, 40.f, 40, 40));
        mask_ = eng::RenderTarget::Make({kTexels, kTexels, eng::TargetFormat::Rgba8,
                                         eng::TargetFilter::Bilinear, false, "floor paint"});
        mask_->Create();
        for (int j = 0; j < kTexels; ++j)
            for (int i = 0; i < kTexels; i += 64) {
                // One colour serves a run of 64 texels. The border between the camps, at 1024, is
                // a multiple of 64, so no run straddles it.
                const float c[4] = {i < kTexels / 2 ? 1.f : 0.f, 0.2f, i < kTexels / 2 ? 0.f : 1.f,
                                    1.f};
                for (int d = 0; d < 64; ++d)
                    mask_->WriteTexel(i + d, j, c);
            }
        auto& ground = world.CreateObject("PaintFloor").AddComponent<eng::MeshRenderer>();
        ground.SetMesh(floor);
        auto painted =
            std::make_shared<eng::Material>(std::make_shared<eng::DisplayShader>("PaintedFloor"));
        painted->SetColor(eng::MainColorProperty(), {0.82f, 0.80f, 0.76f, 1});
        painted->SetColor(eng::PropertyId("_GridColor"), {0.74f, 0.72f, 0.68f, 1});
        painted->SetFloat(eng::PropertyId("_GridSize"), 1.f);
        ground.SetSharedMaterial(painted);
        ground.GetMaterial().SetTexture(eng::PropertyId("_MaskTexture"), mask_);
        auto box = Box();
        // `at` is the centre of the box: a fighter 1.8 m tall placed at y = 0.9 stands exactly on
        // the floor.
        auto solid = [&](const char* name, glm::vec3 at, glm::vec3 scale, eng::Color color) {
            eng::GameObject& o = world.CreateObject(name);
            o.GetTransform().SetPosition(at);
            o.GetTransform().SetLocalScale(scale);
            auto& r = o.AddComponent<eng::MeshRenderer>();
            r.SetMesh(box);
            r.GetMaterial().SetColor(eng::MainColorProperty(), color);
        };
        for (int k = 0; k < 6; ++k)
            solid("Fighter", {-10.f + 4.f * k, 0.9f, k % 2 ? 6.f : -6.f}, {0.8f, 1.8f, 0.8f},
                  {0.9f, 0.6f, 0.4f, 1});
        const eng::Color wall{0.55f, 0.58f, 0.66f, 1};
        // Walls are 1 m thick and centred at 20.5, so their inner faces meet the floor's edge at
        // 20. The north and south ones are 42 m long to close the corners.
        solid("Wall_North", {0, 1, 20.5f}, {42, 2, 1}, wall);
        solid("Wall_South", {0, 1, -20.5f}, {42, 2, 1}, wall);
        solid("Wall_East", {20.5f, 1, 0}, {1, 2, 40}, wall);
        solid("Wall_West", {-20.5f, 1, 0}, {1, 2, 40}, wall);
        // 300 particles: three systems of 100 living long.
        for (int k = 0; k < 3; ++k) {
            eng::GameObject& o = world.CreateObject("Effect");
            o.GetTransform().SetPosition({-8.f + 8.f * k, 1, 0});
            auto& system = o.AddComponent<eng::ParticleSystem>();
            system.main.playOnWake = false;
            // A huge lifetime, no speed and no emission of its own keep each system at the 100
            // particles emitted below, so the load is the same in every frame. These are starting
            // values, hence set before Emit.
            system.main.startLifetime = 1e6f;
            system.main.startSpeed = 0.f;
            system.main.startSize = 0.4f;
            system.shape.type = eng::ParticleShapeType::Sphere;
            system.shape.radius = 3.f;
            system.emission.enabled = false;
            system.Emit(100);
        }
        // 40 widgets on an overlay canvas.
        eng::GameObject& ui = world.CreateObject("Controls");
        ui.AddComponent<eng::ui::Canvas>();
        for (int k = 0; k < 40; ++k) {
            eng::GameObject& o = world.CreateObject("Widget", &ui.GetTransform());
            auto& rect = eng::ui::BoxOf(o);
            rect.SetSizeDelta({60, 60});
            // Ten columns and four rows, the row coming from integer division. Widget 23 is in
            // column 3, row 2: x = -560 + 360 = -200, y = -300 + 160 = -140.
            rect.SetAnchoredPosition({-560.f + 120.f * (k % 10), -300.f + 80.f * (k / 10)});
            o.AddComponent<eng::ui::Image>().SetColor({1, 1, 1, 0.6f});
        }
    }

    // Declared first so that it is destroyed last: the window is attached to this engine.
    bench::BenchEngine bench_{1.0 / 70.0};
    std::unique_ptr<PrivateXServer> server_;
    std::unique_ptr<eng::GameWindow> window_;
    std::string failure_;
    eng::TargetPtr mask_;
    int next_ = 0;
};

Arena& TheArena() {
    // Built on first use and shared by all the benchmarks here, so the X server, the window and
    // the painting of the floor are paid for once. The stamp position carries on from one run to
    // the next.
    static Arena arena;
    return arena;
}

enum class Stamps { None, Tiles, Whole };

void Run(benchmark::State& state, Stamps stamps, bool scene) {
    Arena& arena = TheArena();
    // Must come before anything is drawn or counted, as those calls go through window_, which is
    // null after a failed start.
    if (!arena.Ready()) {
        state.SkipWithError(("the window does not open: " + arena.Failure()).c_str());
        return;
    }
    // Runs before the clock starts and its bytes are not added up. A full upload of the mask is
    // 2048 x 2048 x 4 = 16,777,216 bytes, which would swamp the average of a short run.
    arena.Frame();  // uploads what is new
    std::uint64_t uploaded = 0;
    int calls = 0;
    const auto t0 = bench::Clock::now();
    for (auto _ : state) {
        if (!scene) {
            // The bare case skips the counting below, so it reports 0 bytes and 0 draw calls.
            arena.ClearAndSwap();
            continue;
        }
        if (stamps != Stamps::None)
            arena.Stamp(stamps == Stamps::Whole);
        arena.Frame();
        uploaded += arena.Uploaded();
        calls += arena.DrawCalls();
    }
    // Taken before ReportRaw runs its comparison frames, so their time stays out of this figure.
    const double ns = bench::PerIterationNs(t0, state);
    const auto n = static_cast<double>(state.iterations());
    // A share of the frame budget: 1 fills it exactly, and a frame of 7.14 ms gives about 0.5.
    state.counters["budget"] = ns / kBudgetNs;
    state.counters["bytes_per_frame"] = static_cast<double>(uploaded) / n;
    state.counters["draw_calls"] = calls / n;
    bench::ReportRaw(state, ns, [&] { arena.ClearAndSwap(); });
}

// The baseline measured against itself, so its ratio should come out near 1; the distance from 1
// shows how noisy the run is.
void BM_ClearAndSwap(benchmark::State& state) {
    Run(state, Stamps::None, false);
}
void BM_Splash(benchmark::State& state) {
    Run(state, Stamps::None, true);
}
void BM_SplashSixStampsByTiles(benchmark::State& state) {
    Run(state, Stamps::Tiles, true);
}
void BM_SplashSixStampsWholeTexture(benchmark::State& state) {
    Run(state, Stamps::Whole, true);
}

BENCHMARK(BM_ClearAndSwap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Splash)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplashSixStampsByTiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplashSixStampsWholeTexture)->Unit(benchmark::kMillisecond);

}  // namespace
