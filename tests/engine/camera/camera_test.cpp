/*
 * Checks how virtual cameras drive the main camera through the brain: which one is live, how it
 * follows, how a switch blends and how noise is laid on top. Tests call Brain and Virtual to fill
 * the world, step the engine and compare the main camera's pose. Order inside a frame matters:
 * targets move first, late hooks still see the old camera pose, and the brain writes before the
 * GUI pass. The last two tests cover the noise function and the profile check without an engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/camera/gradient_noise.h"
#include "engine/camera/noise_profile.h"
#include "engine/camera/virtual_camera_system.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "support/engine_fixture.h"

namespace {

using eng::OrderedJson;

std::shared_ptr<const eng::NoiseProfile> Shake() {
    auto profile = std::make_shared<eng::NoiseProfile>();
    profile->positionAmplitude = {0.5f, 0.5f, 0.3f};
    profile->positionFrequency = {7, 9, 5};
    profile->positionPhase = {0.13f, 0.41f, 0.77f};
    profile->rotationAmplitude = {1.5f, 1.5f, 2.f};
    profile->rotationFrequency = {6, 8, 4};
    profile->rotationPhase = {0.29f, 0.63f, 0.05f};
    return profile;
}

class CameraTest : public EngineTest {
protected:
    // The main camera with its brain; the blend cuts unless a test sets one.
    eng::CameraBrain& Brain(float blend = 0.f) {
        auto& main = world().CreateObject("Main Camera");
        main.SetTag("MainCamera");
        // Kept for MainPosition, so Brain has to run first, and again after Rebuild, which
        // replaces the world the camera lives in.
        camera = &main.AddComponent<eng::ui::Camera>();
        auto& brain = main.AddComponent<eng::CameraBrain>();
        brain.defaultBlend = blend;
        return brain;
    }
    // Creation counts as activation, so among equal priorities the camera made last is the live
    // one at first.
    eng::FollowCamera& Virtual(const char* name, glm::vec3 at, int priority = 0) {
        auto& object = world().CreateObject(name);
        object.GetTransform().SetPosition(at);
        auto& cam = object.AddComponent<eng::FollowCamera>();
        cam.priority = priority;
        return cam;
    }
    glm::vec3 MainPosition() const { return camera->GetTransform().Position(); }

    eng::ui::Camera* camera = nullptr;
};

TEST_F(CameraTest, TheLiveCameraFollowsItsTargetWithItsOffsetAndDamping) {
    Brain();
    auto& target = world().CreateObject("Fighter");
    target.GetTransform().SetPosition({10, 0, 2});
    auto& rigid = Virtual("Rigid", {0, 0, 0});
    // The goal is target plus offset, (10, 0, 2) + (0, 12, -8) = (10, 12, -6). The 56 degree tilt
    // does not turn the offset, and the first step gets there at once.
    rigid.bodyOffset = {0, 12, -8};
    rigid.follow = &target.GetTransform();
    rigid.GetTransform().SetEulerAngles({56, 0, 0});
    rigid.fieldOfView = 45.f;
    Step();
    EXPECT_NEAR(glm::distance(MainPosition(), glm::vec3(10, 12, -6)), 0.f, 1e-5f);
    EXPECT_NEAR(camera->GetTransform().EulerAngles().x, 56.f, 1e-3f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45.f);

    rigid.damping = 0.5f;
    target.GetTransform().SetPosition({20, 0, 2});
    Step();
    // Damping leaves exp(-dt / damping) of the remaining distance after a frame; here the gap is
    // 10 units along x.
    const float keep = std::exp(-static_cast<float>(kFrameDelta) / 0.5f);
    const glm::vec3 goal(20, 12, -6);
    const glm::vec3 expected = goal + (glm::vec3(10, 12, -6) - goal) * keep;
    EXPECT_NEAR(glm::distance(MainPosition(), expected), 0.f, 1e-4f);
    EXPECT_NEAR(glm::distance(rigid.GetTransform().Position(), expected), 0.f, 1e-4f);

    // Without a target it stays where it is.
    rigid.follow.Reset();
    Step(5);
    EXPECT_NEAR(glm::distance(MainPosition(), expected), 0.f, 1e-4f);
}

TEST_F(CameraTest, TheHighestPriorityIsLiveAndTiesGoToTheMostRecentlyActivated) {
    auto& brain = Brain();
    auto& low = Virtual("Low", {1, 0, 0}, 10);
    auto& first = Virtual("First", {2, 0, 0}, 20);
    auto& second = Virtual("Second", {3, 0, 0}, 20);
    auto& system = engine().VirtualCameras();
    struct Case {
        const char* name;
        std::function<void()> change;
        eng::FollowCamera* live;
    };
    // The cases run in order and build on one another: in the last, First wins the tie because it
    // was re-enabled after Second.
    const Case cases[] = {
        {"latest of the tie", [] {}, &second},
        {"the other when the latest goes", [&] { second.GetObject().SetActive(false); }, &first},
        {"back on is the latest again", [&] { second.GetObject().SetActive(true); }, &second},
        {"re-enabling makes it the latest",
         [&] {
             first.SetEnabled(false);
             first.SetEnabled(true);
         },
         &first},
        {"priority beats recency", [&] { low.priority = 30; }, &low},
        {"a disabled camera is no candidate", [&] { low.SetEnabled(false); }, &first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        Step();
        EXPECT_EQ(system.PickLive(), c.live);
        EXPECT_EQ(brain.LiveCamera(), c.live);
        EXPECT_EQ(MainPosition(), c.live->GetTransform().Position());
    }
}

TEST_F(CameraTest, ASwitchBlendsOnTheEaseInOutCurveOverTheDefaultBlend) {
    auto options = DefaultOptions();
    // At 0.05 s a frame the 0.5 s blend takes 10 frames.
    options.fixedFrameDelta = 0.05;
    Rebuild(options);
    auto& brain = Brain(0.5f);
    auto& from = Virtual("From", {0, 0, 0}, 1);
    from.fieldOfView = 40.f;
    auto& to = Virtual("To", {10, 0, 0}, 0);
    to.fieldOfView = 60.f;
    Step();  // the first live camera is a cut
    EXPECT_EQ(MainPosition(), glm::vec3(0, 0, 0));
    EXPECT_FALSE(brain.IsBlending());
    to.priority = 2;
    struct Point {
        int frames;  // after the switch frame
        float x, fov;
        bool blending;
    };
    // The curve is 3t² - 2t³, which is 0.5 at t = 0.5, so frame 5 lies midway at x 5 and field of
    // view 50; frame 10 ends the blend.
    const Point points[] = {{0, 0.f, 40.f, true}, {5, 5.f, 50.f, true}, {10, 10.f, 60.f, false}};
    // Starts at -1 so that the first point steps once, 0 - (-1), and lands on the switch frame,
    // where the blend has begun but not moved.
    int stepped = -1;
    for (const auto& p : points) {
        SCOPED_TRACE(p.frames);
        Step(p.frames - stepped);
        stepped = p.frames;
        EXPECT_NEAR(MainPosition().x, p.x, 1e-4f);
        EXPECT_NEAR(camera->fieldOfView, p.fov, 1e-4f);
        EXPECT_EQ(brain.IsBlending(), p.blending);
    }
    // A fifth of the way back the curve has moved 3(0.2)² − 2(0.2)³ = 0.104 of it.
    to.priority = -1;
    // The first of the three frames is the switch itself, so two count: 0.1 s of 0.5 s, or a
    // fifth.
    Step(3);
    EXPECT_NEAR(MainPosition().x, 10.f - 10.f * 0.104f, 1e-3f);
}

TEST_F(CameraTest, WithoutALiveCameraTheMainCameraAndItsStackKeepTheirPoses) {
    Brain();
    camera->GetTransform().SetPosition({0, 16.5f, -18.6f});
    auto& ui = world().CreateObject("UICamera").AddComponent<eng::ui::Camera>();
    ui.GetTransform().SetPosition({5, 5, 5});
    engine().MainCameraStack().Append(ui);
    auto& vcam = Virtual("Off", {1, 2, 3});
    // With its one virtual camera inactive the brain has no candidate, and the pose set by hand
    // above must survive.
    vcam.GetObject().SetActive(false);
    Step(3);
    EXPECT_EQ(MainPosition(), glm::vec3(0, 16.5f, -18.6f));
    vcam.GetObject().SetActive(true);
    Step();
    EXPECT_EQ(MainPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(ui.GetTransform().Position(), glm::vec3(5, 5, 5));
}

// Reads the main camera in the hooks around the camera step.
class Probe : public eng::Component {
public:
    // Both pointers must be set before the first step, since the hooks use them unchecked.
    eng::Transform* watched = nullptr;
    eng::Transform* target = nullptr;
    glm::vec3 late{0.f}, gui{0.f};
    void OnFrame() override { target->SetPosition(target->Position() + glm::vec3(1, 0, 0)); }
    void OnLateFrame() override { late = watched->Position(); }
    void OnGui() override { gui = watched->Position(); }
};

TEST_F(CameraTest, TheBrainWritesAfterTheLateFrameHooksAndBeforeTheGuiPass) {
    Brain();
    auto& fighter = world().CreateObject("Fighter");
    auto& vcam = Virtual("Follow", {0, 0, 0});
    vcam.follow = &fighter.GetTransform();
    auto& probe = world().CreateObject("Probe").AddComponent<Probe>();
    probe.watched = &camera->GetTransform();
    probe.target = &fighter.GetTransform();
    Step();
    // The target went from x 0 to 1 in this frame. The late hook ran before the brain wrote and
    // saw 0; the GUI hook sees 1, so the camera does not trail by a frame.
    EXPECT_EQ(probe.late, glm::vec3(0, 0, 0));
    EXPECT_EQ(probe.gui, glm::vec3(1, 0, 0));
}

TEST_F(CameraTest, NoiseGainsShakeThePoseRepeatablyAndZeroGainsGiveNoOffset) {
    // The same profile and gains give the same offsets in another engine.
    std::vector<glm::vec3> runs[2];
    for (auto& run : runs) {
        // A new engine for each run, so both begin at noise time 0 and can be compared for exact
        // equality.
        Rebuild(DefaultOptions());
        Brain();
        auto& vcam = Virtual("Shaken", {0, 10, 0});
        auto& noise = vcam.GetObject().AddComponent<eng::CameraNoise>();
        noise.SetProfile(Shake());
        noise.amplitudeGain = 0.8f;
        noise.frequencyGain = 1.5f;
        for (int i = 0; i < 40; ++i) {
            Step();
            run.push_back(MainPosition());
        }
        // Noise time advances by the frame time scaled by the frequency gain.
        EXPECT_NEAR(noise.NoiseTime(), 40 * kFrameDelta * 1.5, 1e-9);
    }
    EXPECT_EQ(runs[0], runs[1]);
    float largest = 0.f;
    for (const auto& p : runs[0]) {
        const glm::vec3 offset = p - glm::vec3(0, 10, 0);
        largest = std::max(largest, glm::length(offset));
        // Noise lies within -1 to 1, so an axis can move by at most gain times amplitude: 0.8 *
        // 0.5 = 0.4 on x and 0.24 on z.
        EXPECT_LE(std::abs(offset.x), 0.8f * 0.5f + 1e-5f);
        EXPECT_LE(std::abs(offset.z), 0.8f * 0.3f + 1e-5f);
    }
    EXPECT_GT(largest, 0.05f);

    auto* noise = world().Find("Shaken")->GetComponent<eng::CameraNoise>();
    noise->amplitudeGain = 0.f;
    Step();
    EXPECT_EQ(MainPosition(), glm::vec3(0, 10, 0));
    EXPECT_EQ(camera->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(CameraTest, ANoiseStageAddedAtRunTimeShakesFromTheNextFrame) {
    Brain();
    auto& vcam = Virtual("Plain", {0, 0, 0});
    Step(3);
    EXPECT_EQ(MainPosition(), glm::vec3(0, 0, 0));
    auto& noise = vcam.GetObject().AddComponent<eng::CameraNoise>();
    noise.SetProfile(Shake());
    Step(3);
    EXPECT_NE(MainPosition(), glm::vec3(0, 0, 0));
    EXPECT_NE(camera->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));
    // The stage shakes the pose, not the virtual camera's own transform.
    EXPECT_EQ(vcam.GetTransform().Position(), glm::vec3(0, 0, 0));
}

TEST(GradientNoise, StaysInRangeIsZeroOnTheLatticeAndRepeatsExactly) {
    float lowest = 0.f, highest = 0.f;
    // Samples -63.95 to 64.05 in steps of 0.1; the extra 0.05 keeps them off the whole numbers,
    // where the noise is 0.
    for (int i = -640; i <= 640; ++i) {
        const double x = i * 0.1 + 0.05;
        const float n = eng::GradientNoise(x);
        lowest = std::min(lowest, n);
        highest = std::max(highest, n);
        EXPECT_EQ(n, eng::GradientNoise(x));
        // The pattern repeats after 64 units, with the very same float values.
        EXPECT_EQ(n, eng::GradientNoise(x + 64.0));
        EXPECT_LT(std::abs(eng::GradientNoise(x + 0.001) - n), 0.02f);  // smooth
    }
    EXPECT_GE(lowest, -1.f);
    EXPECT_LE(highest, 1.f);
    EXPECT_LT(lowest, -0.3f);
    EXPECT_GT(highest, 0.3f);
    for (int i = -5; i <= 5; ++i)
        EXPECT_EQ(eng::GradientNoise(i), 0.f);
}

TEST(NoiseProfileCheck, RefusesNegativeAmplitudesAndFrequenciesAndUnknownFields) {
    // The phases include -0.4 and -1 because a negative sign is refused for amplitudes and
    // frequencies alone.
    const OrderedJson good = OrderedJson::parse(R"({
      "positionAmplitude": [0.5, 0.5, 0.3], "positionFrequency": [7, 9, 5], "positionPhase": [0, -0.4, 0.7],
      "rotationAmplitude": [1.5, 1.5, 2], "rotationFrequency": [6, 8, 4], "rotationPhase": [-1, 0, 1]})");
    EXPECT_EQ(eng::CheckNoiseProfileFields(good), "");
    struct Case {
        const char* key;
        OrderedJson value;
        const char* error;
    };
    // For a bad sign the error path ends in the index of the component, so -3 in third place gives
    // /2; a wrong length or an unknown key is reported for the field as a whole.
    const Case cases[] = {
        {"positionAmplitude",
         {0.5, -0.5, 0.3},
         "/fields/positionAmplitude/1: negative amplitude -0.5"},
        {"rotationAmplitude", {-2, 0, 0}, "/fields/rotationAmplitude/0: negative amplitude -2"},
        {"positionFrequency", {1, 2, -3}, "/fields/positionFrequency/2: negative frequency -3"},
        {"rotationFrequency", {0, -0.1, 0}, "/fields/rotationFrequency/1: negative frequency -0.1"},
        {"rotationPhase", {1, 2}, "/fields/rotationPhase: expected [x, y, z]"},
        {"amplitude", {1, 1, 1}, "/fields/amplitude: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new copy per case, so one field at a time is wrong; the assignment replaces a known
        // key or adds the unknown one.
        OrderedJson fields = good;
        fields[c.key] = c.value;
        EXPECT_EQ(eng::CheckNoiseProfileFields(fields), c.error);
    }
}

}  // namespace
