/*
 * Runs the effect components in a small test world and compares what they leave behind: material
 * floats, local scales, trail pieces, callbacks and delayed messages. A test builds its objects,
 * steps the engine so that the components start, then advances by a stretch of time and looks
 * again. The fixture fixes the frame length, so a step count always means the same time. Two
 * helpers search the scene roots for trail pieces, which hang under no fighter. The last test
 * fills a component from JSON through the type registry and needs no stepping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Effect/AnimationEventTrigger.h"
#include "Hotfix/GameLogic/Effect/LiquidColumnController.h"
#include "Hotfix/GameLogic/Effect/LiquidDissolveController.h"
#include "Hotfix/GameLogic/Effect/MeshTrail.h"
#include "Hotfix/GameLogic/Effect/MultiParticleScaler.h"
#include "Hotfix/GameLogic/Effect/ShellParticleSystemTrigger.h"
#include "Hotfix/GameLogic/Effect/register_effect_component_types.h"
#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/assets/field_io.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/fx/named_messages.h"
#include "tests/support/anim_graphs.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;

// Frames of exactly 1/64 s, so the times below land on whole frames.
class EffectComponentTest : public EngineTest {
protected:
    // A power of two is exact in binary, so adding it up gains no rounding error: 96 frames make
    // exactly 1.5 s.
    static constexpr double kDelta = 1.0 / 64.0;
    EffectComponentTest() {
        auto options = DefaultOptions();
        options.fixedFrameDelta = kDelta;
        Rebuild(options);
    }
    // Advances by the given stretch from the current time, not to an absolute moment. Tests that
    // think in absolute times pass a difference: 10.0 - 1.5 is 8.5 × 64 = 544 frames.
    void StepTo(double seconds) { Step(static_cast<int>(std::lround(seconds / kDelta))); }
};

// The object must carry a PaintMeshRenderer, because the result of GetComponent is used unchecked.
// None of the tests expects -1, so that argument can't be mistaken for a real reading.
float MaterialFloat(eng::GameObject& go, const char* name) {
    return go.GetComponent<PaintMeshRenderer>()->OwnMaterial().GetFloat(eng::PropertyId(name),
                                                                        -1.f);
}

// The growth multiplies the starting scale of 2 instead of replacing it. At 1.5 s the factor is 1
// + 1.5 × 0.5 = 1.75, so x is 3.5; at the end it is 2.5, so the scale is 5.
TEST_F(EffectComponentTest, DissolveFollowsTheCurvesAndHoldsTheEndValues) {
    auto& go = world().CreateObject("blob");
    go.AddComponent<PaintMeshRenderer>();
    go.GetTransform().SetLocalScale(glm::vec3(2.f));
    auto& dissolve = go.AddComponent<LiquidDissolveController>();
    Step();  // start: the dissolve begins at this frame's time
    StepTo(1.5);
    EXPECT_NEAR(MaterialFloat(go, "_DissolveAmount"), 0.5f, 1e-4f);
    EXPECT_NEAR(go.GetTransform().LocalScale().x, 2.f * 1.75f, 1e-4f);
    StepTo(10.0 - 1.5);
    EXPECT_NEAR(MaterialFloat(go, "_DissolveAmount"), 1.f, 1e-5f);
    EXPECT_NEAR(go.GetTransform().LocalScale().y, 2.f * 2.5f, 1e-4f);
    // A second start while dissolving changes nothing.
    dissolve.StartDissolve();
    // One frame would let a restarted dissolve pull the scale back towards 2, so finding 5 again
    // shows that the call was ignored.
    Step();
    EXPECT_NEAR(go.GetTransform().LocalScale().z, 2.f * 2.5f, 1e-4f);
}

TEST_F(EffectComponentTest, DissolveWithoutRendererLogsAndStillScales) {
    auto& go = world().CreateObject("blob");
    go.AddComponent<LiquidDissolveController>();
    Step();
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "未找到Renderer组件"));
    StepTo(3.0);
    EXPECT_NEAR(go.GetTransform().LocalScale().x, 2.5f, 1e-4f);
}

TEST_F(EffectComponentTest, ColumnExplosionWidensFlowsAndDeactivates) {
    auto& go = world().CreateObject("column");
    go.AddComponent<PaintMeshRenderer>();
    auto& splash = world().CreateObject("splash").AddComponent<eng::ParticleSystem>();
    auto& column = go.AddComponent<LiquidColumnController>();
    column.splashParticles = &splash;
    Step();
    EXPECT_FLOAT_EQ(MaterialFloat(go, "_RadiusScale"), 1.f);
    EXPECT_FLOAT_EQ(MaterialFloat(go, "_FlowSpeed"), 1.5f);
    EXPECT_FLOAT_EQ(MaterialFloat(go, "_FlowIntensity"), 0.1f);
    // Stopped first, so that IsPlaying below is the work of TriggerExplosion.
    splash.Stop();
    column.TriggerExplosion();
    EXPECT_TRUE(splash.IsPlaying());
    StepTo(0.375);
    // 0.375 s is a quarter of 1.5 s. A smoothstep there gives 3 × 0.25² - 2 × 0.25³ = 0.15625, and
    // 1 + (3 - 1) × 0.15625 = 1.3125, where 3 is the default maxRadiusScale.
    EXPECT_NEAR(MaterialFloat(go, "_RadiusScale"), 1.3125f, 1e-5f);
    EXPECT_NEAR(MaterialFloat(go, "_FlowIntensity"), 0.15f, 1e-5f);
    StepTo(0.75 - 0.375);
    // The intensity climbs from 0.1 to 0.2 over 0.75 s, passing 0.15 halfway, and the reading at
    // 1.0 s shows it holding.
    EXPECT_NEAR(MaterialFloat(go, "_FlowIntensity"), 0.2f, 1e-5f);
    StepTo(1.0 - 0.75);
    EXPECT_NEAR(MaterialFloat(go, "_FlowIntensity"), 0.2f, 1e-5f);
    EXPECT_TRUE(go.ActiveSelf());
    StepTo(1.5 - 1.0);
    EXPECT_FALSE(go.ActiveSelf());
    EXPECT_FALSE(column.isExploding);
    // A later explosion starts from a reset state and wakes the object.
    column.TriggerExplosion();
    EXPECT_TRUE(go.ActiveSelf());
    // No frame has run since the trigger, so these values come from the reset inside
    // TriggerExplosion itself.
    EXPECT_FLOAT_EQ(column.timer, 0.f);
    EXPECT_FLOAT_EQ(MaterialFloat(go, "_RadiusScale"), 1.f);
}

// Pieces are told apart by name alone and looked for among the scene roots. One that is already
// marked for destruction doesn't count, even if it is still listed.
int CountPieces(eng::World& world) {
    int n = 0;
    for (eng::Scene* s : world.LoadedScenes())
        for (eng::GameObject* root : s->Roots())
            if (root->Name() == "CachedMeshRenderer" && !root->IsPendingDestroy())
                ++n;
    return n;
}

// Idle pieces are kept far away at kParkedAt instead of being switched off, so a piece counts as
// placed once its x is more than one unit below that.
bool AnyPiecePlaced(eng::World& world) {
    for (eng::Scene* s : world.LoadedScenes())
        for (eng::GameObject* root : s->Roots())
            if (root->Name() == "CachedMeshRenderer" &&
                root->GetTransform().Position().x < MeshTrail::kParkedAt - 1.f)
                return true;
    return false;
}

// A set is three pieces, so cacheNum 2 asks for six. One appears per frame, starting with the
// first; the ten extra frames show that filling stops at six.
TEST_F(EffectComponentTest, TrailCacheFillsOnePiecePerFrame) {
    auto& trail = world().CreateObject("fighter").AddComponent<MeshTrail>();
    trail.cacheNum = 2;
    Step();
    EXPECT_EQ(CountPieces(world()), 1);
    Step(2);
    EXPECT_EQ(CountPieces(world()), 3);
    Step(10);
    EXPECT_EQ(CountPieces(world()), 6);
    EXPECT_EQ(trail.cachedHelpers.size(), 6u);
}

// Sets are counted as rising edges: a frame with a placed piece after one with none. This works
// because the pieces go back to their parking place between sets. With cacheNum left alone the
// cache is empty, so the first set has to create its own three pieces.
TEST_F(EffectComponentTest, TrailOfAQuarterSecondMakesThreeSetsFromAnEmptyCache) {
    auto& fighter = world().CreateObject("fighter");
    auto& head = world().CreateObject("head", &fighter.GetTransform());
    head.GetTransform().SetPosition({1.f, 2.f, 3.f});
    head.AddComponent<eng::MeshFilter>().mesh = std::make_shared<eng::Mesh>("head");
    auto& trail = fighter.AddComponent<MeshTrail>();
    trail.headMeshFilter = head.GetComponent<eng::MeshFilter>();
    Step();
    ASSERT_EQ(CountPieces(world()), 0);
    auto handle = trail.StartRoutine(trail.ActivateTrailAsync(0.25f));
    EXPECT_EQ(CountPieces(world()), 3);  // made on the spot
    int sets = 0;
    bool placed = false;
    double t = 0.0;
    for (; t < 1.75; t += kDelta) {
        const bool now = AnyPiecePlaced(world());
        if (now && !placed)
            ++sets;
        placed = now;
        Step();
    }
    EXPECT_TRUE(handle.IsRunning());
    // The loop leaves t at exactly 1.75, so this adds 0.15 × 64 = 9.6, rounded to 10 frames.
    StepTo(1.9 - t);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(CountPieces(world()), 3);  // pieces are reused, never destroyed
}

TEST_F(EffectComponentTest, TrailDestroyedMidWaitEndsWithoutReturningPieces) {
    auto& fighter = world().CreateObject("fighter");
    auto& trail = fighter.AddComponent<MeshTrail>();
    Step();
    trail.DoActive(1.f);
    Step(3);
    eng::Destroy(fighter);
    // The pieces are scene roots, so destroying the fighter doesn't take them along. The 100
    // frames, over 1.5 s, give the interrupted routine ample time to resume if it still could.
    Step(100);
    EXPECT_EQ(CountPieces(world()), 3);
}

TEST_F(EffectComponentTest, ShellRelayReportsAliveTimeAndEachLandingInOrder) {
    auto& go = world().CreateObject("shell");
    auto& ps = go.AddComponent<eng::ParticleSystem>();
    ps.main.startDelay = 0.2f;
    ps.main.startDelayMultiplier = 1.f;
    ps.main.duration = 1.f;
    ps.main.startLifetime = 0.5f;
    ps.main.simulationSpeed = 1.5f;
    auto& relay = go.AddComponent<ShellParticleSystemTrigger>();
    go.AddComponent<ShellComponent>().Trigger = &relay;
    std::vector<glm::vec3> landed;
    ps.DeliverTriggerEnter({{1, 0, 0}});  // before SetCallback: ignored
    relay.SetCallback([&](const glm::vec3& p) { landed.push_back(p); });
    EXPECT_NEAR(relay.AliveTime(), 1.2f, 1e-6f);
    // One delivery with three points must give three callbacks. The size check also proves that
    // the point sent before SetCallback was dropped and not kept for later.
    ps.DeliverTriggerEnter({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    ASSERT_EQ(landed.size(), 3u);
    EXPECT_EQ(landed[0], glm::vec3(1, 2, 3));
    EXPECT_EQ(landed[2], glm::vec3(7, 8, 9));
}

// Receives named messages for the animator tests.
class MessageReceiver : public eng::Component {
public:
    std::vector<std::string> received;
    void OnFoot(const std::string& arg) { received.push_back(arg); }
};

// The list names "left" (0.5 s) before "right" (0.25 s), yet "right" arrives first: the delay
// decides, not the position in the list. The StepTo calls add up, so the checks fall at 0.125,
// 0.375 and 0.875 s after entry.
TEST_F(EffectComponentTest, AnimatorStateSendsDelayedMessagesOnlyToLiveObjects) {
    RegisterEffectComponentTypes(engine().Types());
    eng::RegisterNamedMessage<MessageReceiver>("OnFoot", &MessageReceiver::OnFoot);
    // The trigger sits on a state that is not the default, so only entering it sends.
    eng::testing::AnimLibrary library;
    auto graph = library.Graph(R"({"layers": [{"name": "Base", "defaultState": "Rest",
      "states": [{"name": "Rest"},
                 {"name": "Step", "behaviours": [{"type": "Marrowfen.Quillory.AnimationEventTrigger",
                   "fields": {"customAEs": [{"TimeDelay": 0.5, "MethodName": "OnFoot", "StrParam": "left"},
                                            {"TimeDelay": 0.25, "MethodName": "OnFoot", "StrParam": "right"}]}}]}]}]})");
    ASSERT_NE(graph, nullptr);

    auto& live = world().CreateObject("live");
    auto& receiver = live.AddComponent<MessageReceiver>();
    auto& animator = live.AddComponent<eng::Animator>();
    animator.SetGraph(graph);
    auto& doomed = world().CreateObject("doomed");
    auto& doomedAnimator = doomed.AddComponent<eng::Animator>();
    doomedAnimator.SetGraph(graph);
    doomed.AddComponent<MessageReceiver>();
    Step();

    EXPECT_TRUE(animator.EnterState("Step"));
    EXPECT_TRUE(doomedAnimator.EnterState("Step"));
    EXPECT_FALSE(animator.EnterState("Missing"));
    StepTo(0.125);
    EXPECT_TRUE(receiver.received.empty());
    // Destroyed at 0.125 s, before its first delay of 0.25 s ends, so both of its messages come
    // due for an object that is gone.
    eng::Destroy(doomed);
    StepTo(0.25);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{"right"}));
    StepTo(0.5);
    EXPECT_EQ(receiver.received, (std::vector<std::string>{"right", "left"}));
    // Each entry starts its own set.
    animator.EnterState("Step");
    StepTo(1.0);
    EXPECT_EQ(receiver.received.size(), 4u);
}

TEST_F(EffectComponentTest, ScalerClampsAndNeverAccumulates) {
    auto& go = world().CreateObject("shot");
    // Kept inactive until the config is in the list, so that activation finds it. By then the
    // constant z size must have become a curve, which the next assertion checks.
    go.SetActive(false);
    auto& ps = go.AddComponent<eng::ParticleSystem>();
    ps.shape.length = 10.f;
    ps.sizeOverLifetime.z.constant = 2.f;
    auto& scaler = go.AddComponent<MultiParticleScaler>();
    ParticleControlConfig config;
    config.particleSystem = &ps;
    config.controlShapeLength = true;
    config.controlSizeOverLifeZ = true;
    scaler.particleConfigs.push_back(config);
    go.SetActive(true);
    ASSERT_EQ(ps.sizeOverLifetime.z.mode, eng::MinMaxCurveMode::Curve);
    // Each factor applies to the captured length of 10 and is clamped to 0..1. So 1.5 gives 10, -1
    // gives 0, and 0.5 followed by 0.8 gives 8, not 10 × 0.5 × 0.8 = 4. The cases share one
    // scaler, so the last also recovers from a length of 0.
    const struct {
        std::vector<float> factors;
        float length;
    } cases[] = {{{1.5f}, 10.f}, {{-1.f}, 0.f}, {{0.5f, 0.8f}, 8.f}};
    for (const auto& c : cases) {
        for (float f : c.factors)
            scaler.ScaleAllParticles(f);
        EXPECT_NEAR(ps.shape.length, c.length, 1e-5f);
        EXPECT_NEAR(ps.sizeOverLifetime.z.Evaluate(0.5f), 2.f * c.length / 10.f, 1e-5f);
    }
    scaler.ResetAllParticles();
    EXPECT_FLOAT_EQ(ps.shape.length, 10.f);
}

}  // namespace

namespace {

TEST_F(EffectComponentTest, ComponentsReadTheirSettingsFromSceneData) {
    auto& types = engine().Types();
    Marrowfen::Quillory::RegisterEffectComponentTypes(types);
    Marrowfen::Quillory::RegisterEffectComponentTypes(types);  // a second call does nothing
    const eng::TypeInfo* type = types.Of<Marrowfen::Quillory::LiquidColumnController>();
    ASSERT_NE(type, nullptr);
    Marrowfen::Quillory::LiquidColumnController column;
    eng::FieldError error;
    ASSERT_TRUE(eng::ReadFields(*type, &column, nlohmann::json::parse(R"({
        "explosionDuration": 2, "flowIntensity": 0.4,
        "radiusCurve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 0.5}]}})"),
                                &error))
        << error.what;
    EXPECT_FLOAT_EQ(column.explosionDuration, 2.f);
    EXPECT_FLOAT_EQ(column.flowIntensity, 0.4f);
    // The JSON doesn't mention this field, so reading must leave its default of 3 untouched.
    EXPECT_FLOAT_EQ(column.maxRadiusScale, 3.f);
    EXPECT_NEAR(column.radiusCurve.Evaluate(1.f), 0.5f, 1e-5f);
    for (const char* name :
         {"Marrowfen.Quillory.MeshTrail", "Marrowfen.Quillory.ShellComponent",
          "Marrowfen.Quillory.ParticleController", "Marrowfen.Quillory.BorderController",
          "Marrowfen.Quillory.StaticSceneShadowProfile", "Blotmere.SplatManager"})
        EXPECT_NE(types.ByFullName(name), nullptr) << name;
}

}  // namespace
