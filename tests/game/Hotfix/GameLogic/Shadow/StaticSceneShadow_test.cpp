/*
 * Tests how a static shadow profile reaches the renderer. Apply publishes the profile's texture,
 * bounds and strength as global shader values and can also switch real-time shadows off and raise
 * the scene's ambient light. TryApplyFromScene finds a set-up component in the world and applies
 * its profile. These globals are shared state, so the fixture first writes sentinel values, which
 * tell a value that was left alone from one that was written as zero. The last test fills a
 * profile from JSON through the registered type information.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/GameLogic/Effect/register_effect_component_types.h"
#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Shadow/StaticSceneShadowRuntime.h"
#include "engine/assets/field_io.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/fx/lighting.h"
#include "tests/support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;

const char* const kTex = "_QuilloryStaticShadowTex";
const char* const kBounds = "_QuilloryStaticShadowBounds";
const char* const kStrength = "_QuilloryStaticShadowStrength";

class StaticSceneShadowTest : public EngineTest {
protected:
    // Sentinels that show whether a value was written.
    StaticSceneShadowTest() {
        auto& device = PaintService::Current().Device();
        device.SetGlobalVector(kBounds, kSentinel);
        device.SetGlobalFloat(kStrength, -1.f);
    }
    // The runtime's functions are static, so the active profile would otherwise pass to the next
    // test. This runs before the base destructor, while the engine is still there to receive the
    // change.
    ~StaticSceneShadowTest() override { StaticSceneShadowRuntime::Apply(nullptr); }

    static std::shared_ptr<StaticSceneShadowProfile> ProfileWithTexture() {
        auto profile = std::make_shared<StaticSceneShadowProfile>();
        // The reference is type-erased, so the image and its type are set together.
        profile->ShadowTexture.value = std::make_shared<const eng::HostImage>(4, 4);
        profile->ShadowTexture.type = &typeid(eng::HostImage);
        return profile;
    }
    static constexpr glm::vec4 kSentinel{7.f, 7.f, 7.f, 7.f};
};

TEST_F(StaticSceneShadowTest, NewProfileHasTheDocumentedDefaults) {
    const StaticSceneShadowProfile profile;
    EXPECT_EQ(profile.WorldBounds.center, glm::vec3(0.f));
    EXPECT_EQ(profile.WorldBounds.extents, glm::vec3(40.f, 0.5f, 40.f));
    EXPECT_FLOAT_EQ(profile.ShadowStrength, 0.85f);
    EXPECT_TRUE(profile.DisableRealtimeLightShadows);
    EXPECT_FLOAT_EQ(profile.AmbientIntensityMultiplier, 1.15f);
    EXPECT_EQ(profile.ShadowTexture.As<eng::HostImage>(), nullptr);
}

TEST_F(StaticSceneShadowTest, ApplyPublishesTextureBoundsAndStrength) {
    auto profile = ProfileWithTexture();
    profile->WorldBounds = {{10.f, 3.f, -4.f}, {20.f, 1.f, 5.f}};
    profile->ShadowStrength = 0.6f;
    profile->DisableRealtimeLightShadows = false;
    profile->AmbientIntensityMultiplier = 1.f;
    StaticSceneShadowRuntime::Apply(profile);
    auto& device = PaintService::Current().Device();
    ASSERT_NE(device.GlobalTexture(kTex), nullptr);
    EXPECT_EQ(device.GlobalTexture(kTex)->Width(), 4);
    // The box is packed as minimum x, minimum z, 1 / width and 1 / depth. Centre 10 with extent 20
    // gives minimum -10 and width 40, and centre -4 with extent 5 gives minimum -9 and depth 10.
    // The height is not published.
    const glm::vec4 b = device.GlobalVector(kBounds);
    EXPECT_FLOAT_EQ(b.x, -10.f);
    EXPECT_FLOAT_EQ(b.y, -9.f);
    EXPECT_FLOAT_EQ(b.z, 1.f / 40.f);
    EXPECT_FLOAT_EQ(b.w, 1.f / 10.f);
    EXPECT_FLOAT_EQ(device.GlobalFloat(kStrength), 0.6f);
    // Real-time shadows stay on because the profile turned that switch off. Its ambient multiplier
    // of 1 also leaves the scene's light as it was.
    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::All);
    EXPECT_EQ(StaticSceneShadowRuntime::ActiveProfile(), profile);
}

TEST_F(StaticSceneShadowTest, WeakOrMissingProfilesOnlyClearTheStrength) {
    auto weak = ProfileWithTexture();
    // A strength this small counts as no shadow, even though the profile has a texture.
    weak->ShadowStrength = 0.001f;
    auto noTexture = std::make_shared<StaticSceneShadowProfile>();
    noTexture->DisableRealtimeLightShadows = false;
    const std::shared_ptr<StaticSceneShadowProfile> cases[] = {weak, noTexture, nullptr};
    for (const auto& profile : cases) {
        // Put back before each case, so the 0 read below was written by this Apply and not by the
        // previous one. The bounds need no reset, as none of the cases may touch them.
        PaintService::Current().Device().SetGlobalFloat(kStrength, -1.f);
        StaticSceneShadowRuntime::Apply(profile);
        EXPECT_EQ(PaintService::Current().Device().GlobalFloat(kStrength), 0.f);
        EXPECT_EQ(PaintService::Current().Device().GlobalVector(kBounds), kSentinel);
        EXPECT_EQ(PaintService::Current().Device().GlobalTexture(kTex), nullptr);
    }
    // The weak profile still asked for real-time shadows off; the others did not.
    StaticSceneShadowRuntime::Apply(weak);
    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::Disable);
}

TEST_F(StaticSceneShadowTest, ZeroSizeBoxGivesZeroReciprocals) {
    auto profile = ProfileWithTexture();
    // Width is 0 and depth is 2 * 0.0004 = 0.0008. A plain reciprocal would be infinite for the
    // first and 1250 for the second, so sizes close to zero must give 0 as well.
    profile->WorldBounds = {{1.f, 0.f, 2.f}, {0.f, 0.f, 0.0004f}};
    StaticSceneShadowRuntime::Apply(profile);
    const glm::vec4 b = PaintService::Current().Device().GlobalVector(kBounds);
    EXPECT_FLOAT_EQ(b.x, 1.f);
    EXPECT_EQ(b.z, 0.f);
    EXPECT_EQ(b.w, 0.f);
}

TEST_F(StaticSceneShadowTest, EachApplyRaisesAmbientAgainAndSwitchesEveryLightOff) {
    auto& lamp = world().CreateObject("lamp");
    auto& light = lamp.AddComponent<eng::Light>();
    auto& hidden = world().CreateObject("hidden");
    auto& hiddenLight = hidden.AddComponent<eng::Light>();
    // The light on a switched-off object must lose its shadows too, or they would come back when
    // the object is activated later.
    hidden.SetActive(false);
    eng::SetActiveSceneAmbientIntensity(2.f);
    auto profile = ProfileWithTexture();
    StaticSceneShadowRuntime::Apply(profile);
    // Applying the same profile again is not neutral: the multiplier acts on the current value, so
    // 2 becomes 2.3 and then 2.645. Callers that need a single rise must apply once.
    StaticSceneShadowRuntime::Apply(profile);
    EXPECT_NEAR(eng::ActiveSceneAmbientIntensity(), 2.f * 1.15f * 1.15f, 1e-5f);
    EXPECT_FALSE(light.realtimeShadows);
    EXPECT_FALSE(hiddenLight.realtimeShadows);
    EXPECT_EQ(engine().Lighting().Shadows(), eng::ShadowQuality::Disable);
}

TEST_F(StaticSceneShadowTest, TryApplyFromSceneFindsAnInactiveSetup) {
    StaticSceneShadowRuntime::TryApplyFromScene();  // no set-up: nothing
    // The sentinel survives, which sets this apart from Apply(nullptr), where the strength becomes
    // 0.
    EXPECT_EQ(PaintService::Current().Device().GlobalFloat(kStrength), -1.f);
    auto& go = world().CreateObject("shadows");
    // Switched off before the set-up component is added, so the search has to include inactive
    // objects to find the profile.
    go.SetActive(false);
    auto profile = ProfileWithTexture();
    profile->ShadowStrength = 0.5f;
    go.AddComponent<StaticSceneShadowSceneSetup>().Profile = profile;
    StaticSceneShadowRuntime::TryApplyFromScene();
    EXPECT_FLOAT_EQ(PaintService::Current().Device().GlobalFloat(kStrength), 0.5f);
}

TEST_F(StaticSceneShadowTest, ProfileReadsFromItsDataFields) {
    // Registration has to come first, because the type lookup on the next line finds only
    // registered types.
    RegisterEffectComponentTypes(engine().Types());
    const eng::TypeInfo* type = engine().Types().Of<StaticSceneShadowProfile>();
    ASSERT_NE(type, nullptr);
    StaticSceneShadowProfile profile;
    eng::FieldError error;
    ASSERT_TRUE(eng::ReadFields(*type, &profile, nlohmann::json::parse(R"({"ShadowStrength": 0.4,
                                   "WorldBounds": {"center": [1, 2, 3], "extents": [4, 5, 6]},
                                   "DisableRealtimeLightShadows": false})"),
                                &error))
        << error.what;
    EXPECT_FLOAT_EQ(profile.ShadowStrength, 0.4f);
    EXPECT_EQ(profile.WorldBounds.extents, glm::vec3(4, 5, 6));
    EXPECT_FALSE(profile.DisableRealtimeLightShadows);
    // The JSON does not mention this field, so it keeps its default: reading changes the fields
    // that are present and leaves the others alone.
    EXPECT_FLOAT_EQ(profile.AmbientIntensityMultiplier, 1.15f);
}

}  // namespace
