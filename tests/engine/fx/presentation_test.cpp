/*
 * Checks what lies between scene state and the picture: light settings, mesh baking, render
 * passes, named messages, camera mapping and particle settings read from JSON. In the pass tests a
 * feature is added to the engine's renderer, and each Step lets active features queue passes for
 * the active cameras and then runs them. The passes write text lines into a recorder owned by the
 * test, so the order of work can be compared as strings. The remaining tests call the engine
 * directly and compare results, mostly without stepping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/field_io.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "engine/fx/named_messages.h"
#include "engine/fx/particle_system.h"
#include "engine/fx/register_fx_types.h"
#include "engine/fx/render_features.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

using Presentation = EngineTest;

TEST_F(Presentation, AmbientIntensityBelongsToEachSceneAndShadowQualityIsOneSetting) {
    EXPECT_FLOAT_EQ(eng::ActiveSceneAmbientIntensity(), 1.f);
    // The value is stored with the active scene, so replacing the scenes brings back 1. Shadow
    // quality lives in the engine's lighting and survives the same call.
    eng::SetActiveSceneAmbientIntensity(1.15f);
    EXPECT_FLOAT_EQ(eng::ActiveSceneAmbientIntensity(), 1.15f);
    world().ReplaceScenes("Next");
    EXPECT_FLOAT_EQ(eng::ActiveSceneAmbientIntensity(), 1.f);

    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::All);
    engine().Lighting().SetShadows(eng::ShadowQuality::Disable);
    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::Disable);
    world().ReplaceScenes("Other");
    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::Disable);
}

TEST_F(Presentation, BakingASkinnedMeshGivesACopyOfItsBindPose) {
    auto& o = world().CreateObject("body");
    auto& skinned = o.AddComponent<eng::SkinnedMesh>();
    eng::Mesh baked;
    // Baking with no mesh assigned is allowed and leaves the target without positions.
    skinned.BakeMesh(baked);
    EXPECT_TRUE(baked.Positions().empty());
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("grid", 2.f, 2.f, 1, 1));
    skinned.mesh = mesh;
    skinned.BakeMesh(baked);
    EXPECT_EQ(baked.Positions(), mesh->Positions());
    EXPECT_EQ(baked.SubMeshCount(), mesh->SubMeshCount());
    // Emptying the baked mesh must not reach the source, which other objects may share through the
    // pointer.
    baked.SetPositions({});
    EXPECT_FALSE(mesh->Positions().empty());  // a copy, not the shared mesh
}

struct Recorder {
    std::vector<std::string> lines;
};

// Leaves one line per execution in the form name@camera, so a single list shows which pass ran,
// for which camera and in what order.
class NamedPass : public eng::RenderPass {
public:
    NamedPass(Recorder& r, std::string name, eng::RenderPassPoint point)
        : eng::RenderPass(point), r_(&r), name_(std::move(name)) {}
    void Execute(eng::ui::Camera& camera) override {
        r_->lines.push_back(name_ + "@" + camera.GetObject().Name());
    }

private:
    // Borrowed, not owned: the recorder has to live for as long as the pass may be executed.
    Recorder* r_;
    std::string name_;
};

// Queues its late pass before its opaque one on purpose. If passes ran in queue order the recorded
// lines would come out reversed, so the test can tell sorting by point from plain order of
// arrival.
class TwoPassFeature : public eng::RenderFeature {
public:
    explicit TwoPassFeature(Recorder& r)
        : late_(r, "late", eng::RenderPassPoint::AfterTransparent),
          opaque_(r, "afterOpaque", eng::RenderPassPoint::AfterOpaque) {}
    void Create() override { ++created; }
    void AddRenderPasses(eng::ui::Camera&, eng::RenderPassQueue& queue) override {
        queue.Enqueue(late_);
        queue.Enqueue(opaque_);
    }
    int created = 0;

private:
    // The passes are members because the queue is handed these very objects; they stay alive
    // between queueing and execution along with the feature.
    NamedPass late_, opaque_;
};

TEST_F(Presentation, FeaturesQueuePassesForEveryActiveCameraAndThePresentStepRunsThemByPoint) {
    Recorder rec;
    eng::Renderer& renderer = engine().Renderer();
    // The renderer takes ownership and returns the base type. The cast is valid because the
    // feature was created as this exact type on the same line.
    auto& feature =
        static_cast<TwoPassFeature&>(renderer.AddFeature(std::make_unique<TwoPassFeature>(rec)));
    // Create has already run once when AddFeature returns, before any frame.
    EXPECT_EQ(feature.created, 1);
    Step();
    EXPECT_TRUE(rec.lines.empty());  // no camera yet

    world().CreateObject("Main").AddComponent<eng::ui::Camera>();
    auto& off = world().CreateObject("Off");
    off.AddComponent<eng::ui::Camera>();
    off.SetActive(false);
    Step();
    // The inactive camera adds no lines. For Main, afterOpaque runs first although late was queued
    // first.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"afterOpaque@Main", "late@Main"}));

    rec.lines.clear();
    feature.active = false;
    Step();
    EXPECT_TRUE(rec.lines.empty());
    // Frames are counted even when nothing is drawn: one without a camera, one with passes and one
    // with the feature off make 3.
    EXPECT_EQ(renderer.FrameCount(), 3);
}

TEST_F(Presentation, EachEngineHasItsOwnRendererThatGoesWithIt) {
    Recorder rec;
    world().CreateObject("Main").AddComponent<eng::ui::Camera>();
    engine().Renderer().AddFeature(std::make_unique<TwoPassFeature>(rec));
    // The new engine starts with an empty renderer, so the feature added above is gone. The second
    // camera matters: without it the list of lines would be empty for lack of anything to draw.
    Rebuild(DefaultOptions());
    world().CreateObject("Main").AddComponent<eng::ui::Camera>();
    Step();
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_TRUE(engine().Renderer().Features().empty());
}

struct Greeter : eng::Component {
    std::vector<std::string> heard;
    void Hello(const std::string& arg) { heard.push_back(arg); }
};
// A component type with no registration, placed between two greeters to show that a send passes
// over it and carries on.
struct Deaf : eng::Component {};

TEST_F(Presentation, NamedMessagesReachEveryComponentThatRegisteredTheName) {
    // Registration ties the name to a component type and one of its methods. It is needed before a
    // send, because the name alone is all the sender passes.
    eng::RegisterNamedMessage<Greeter>("Hello", &Greeter::Hello);
    auto& o = world().CreateObject("o");
    auto& g1 = o.AddComponent<Greeter>();
    o.AddComponent<Deaf>();
    auto& g2 = o.AddComponent<Greeter>();
    // The result counts the components that received the message: both greeters, not the deaf one.
    // An unknown name or an object without receivers gives 0 rather than an error.
    EXPECT_EQ(eng::SendNamedMessage(o, "Hello", "hi"), 2);
    EXPECT_EQ(g1.heard, std::vector<std::string>{"hi"});
    EXPECT_EQ(g2.heard, std::vector<std::string>{"hi"});
    EXPECT_EQ(eng::SendNamedMessage(o, "Unknown", "x"), 0);
    auto& none = world().CreateObject("none");
    EXPECT_EQ(eng::SendNamedMessage(none, "Hello", "x"), 0);
}

TEST_F(Presentation, ViewportPointsMapToTheViewRectangleAtADistance) {
    // The expected width is the view height times 1920 / 1080, so the screen size has to be fixed
    // before the camera is asked.
    eng::ui::SetScreenSize({1920, 1080});
    auto& cam = world().CreateObject("cam").AddComponent<eng::ui::Camera>();
    const float h = cam.ViewHeightAt(10.f);
    const float w = h * 1920.f / 1080.f;
    // The third component is the distance from the camera. With the camera at its starting place,
    // (0, 0) maps to the lower left corner at (-w/2, -h/2) and (1, 1) to the upper right.
    const glm::vec3 low = cam.ViewportToWorldPoint({0.f, 0.f, 10.f});
    const glm::vec3 high = cam.ViewportToWorldPoint({1.f, 1.f, 10.f});
    EXPECT_NEAR(low.x, -w / 2, 1e-4);
    EXPECT_NEAR(low.y, -h / 2, 1e-4);
    EXPECT_NEAR(high.x, w / 2, 1e-4);
    EXPECT_NEAR(high.y, h / 2, 1e-4);
    EXPECT_NEAR(high.z, 10.f, 1e-4);
    // Same world point as the screen-pixel form of the camera.
    const glm::vec3 viaScreen = cam.ScreenToWorldPoint({1920.f * 0.25f, 1080.f * 0.75f, 10.f});
    const glm::vec3 viaViewport = cam.ViewportToWorldPoint({0.25f, 0.75f, 10.f});
    EXPECT_NEAR(glm::distance(viaScreen, viaViewport), 0.f, 1e-4);
}

TEST_F(Presentation, ParticleSettingsReadFromDataThroughTheRegistry) {
    eng::RegisterFxTypes(engine().Types());
    eng::RegisterFxTypes(engine().Types());  // a second call does nothing
    const eng::TypeInfo* type = engine().Types().Find("eng.ParticleSystem");
    ASSERT_NE(type, nullptr);
    // The data names only some of the fields, and reading still succeeds. Enum values are written
    // as their names, and a curve as a list of keys.
    auto json = eng::OrderedJson::parse(R"({
        "main": {"duration": 1, "startDelay": 0.2, "startLifetime": 0.5, "simulationSpeed": 1.5,
                 "startColor": [1, 0, 0, 1]},
        "shape": {"type": "Sphere", "radius": 2},
        "sizeOverLifetime": {"enabled": true, "separateAxes": true,
                             "z": {"mode": "Curve", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]}}
    })");
    eng::ParticleSystem ps;
    eng::FieldError error;
    ASSERT_TRUE(eng::ReadFields(*type, &ps, json, &error)) << error.field << ": " << error.what;
    EXPECT_FLOAT_EQ(ps.main.startDelay, 0.2f);
    EXPECT_FLOAT_EQ(ps.main.simulationSpeed, 1.5f);
    EXPECT_EQ(ps.main.startColor, (eng::Color{1, 0, 0, 1}));
    EXPECT_EQ(ps.shape.type, eng::ParticleShapeType::Sphere);
    EXPECT_EQ(ps.sizeOverLifetime.z.mode, eng::MinMaxCurveMode::Curve);
    // The keys fall from 1 at time 0 to 0 at time 1, so halfway gives 0.5.
    EXPECT_FLOAT_EQ(ps.sizeOverLifetime.z.Evaluate(0.5f), 0.5f);

    auto bad = eng::OrderedJson::parse(R"({"shape": {"type": "Torus"}})");
    EXPECT_FALSE(eng::ReadFields(*type, &ps, bad, &error));
    // A bad value deep in the data is reported with its path, joined by slashes, so the author of
    // the data can find it.
    EXPECT_EQ(error.field, "shape/type");
}

TEST_F(Presentation, BakingWithScaleMultipliesByTheObjectsOwnScale) {
    auto& parent = world().CreateObject("model");
    parent.GetTransform().SetLocalScale({10.f, 10.f, 10.f});
    auto& o = world().CreateObject("body");
    o.GetTransform().SetParent(&parent.GetTransform(), false);
    // Set after parenting, so the local scale is exactly this whatever parenting did to it.
    o.GetTransform().SetLocalScale({2.f, 3.f, 0.5f});
    auto& skinned = o.AddComponent<eng::SkinnedMesh>();
    auto mesh = std::make_shared<eng::Mesh>(eng::Mesh::FlatGrid("grid", 2.f, 2.f, 1, 1));
    skinned.mesh = mesh;

    eng::Mesh baked("body_Bake");
    // Without scaling the positions are the mesh's own, which gives a baseline and a version
    // number for the second bake into the same target.
    skinned.BakeMesh(baked, false);
    EXPECT_EQ(baked.Positions(), mesh->Positions());
    const auto version = baked.Version();
    skinned.BakeMesh(baked, true);
    EXPECT_GT(baked.Version(), version);  // caches see every bake
    EXPECT_EQ(baked.Name(), "body_Bake");
    // Asserted, not just expected, because the loop below uses one size to index both lists.
    ASSERT_EQ(baked.Positions().size(), mesh->Positions().size());
    // With own scale (2, 3, 0.5) under a parent of 10, a vertex at x = 1 comes out at 2, not 20.
    for (std::size_t k = 0; k < baked.Positions().size(); ++k)  // own scale only, not the parent's
        EXPECT_EQ(baked.Positions()[k], mesh->Positions()[k] * glm::vec3(2.f, 3.f, 0.5f)) << k;
    EXPECT_EQ(baked.SubMeshCount(), 1);
    // Scaling touches positions only; triangles and texture coordinates match the source.
    EXPECT_EQ(baked.SubMesh(0), mesh->SubMesh(0));
    EXPECT_EQ(baked.Uv0(), mesh->Uv0());
}

}  // namespace
