// The avatar's silhouette shadow: proxies, pivot, mask pass and the shared per-engine state.
#include <gtest/gtest.h>

#include "Hotfix/UI/UIAvatarSilhouetteShadow.h"
#include "engine/core/type_registry.h"
#include "register_game_types.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::UIAvatarSilhouetteShadow;

TEST(SilhouetteMaskSize, HalfTheCameraRoundedHalfToEvenAtLeast64) {
    struct Case {
        glm::ivec2 camera;
        glm::ivec2 mask;
    };
    const Case cases[] = {
        {{512, 512}, {256, 256}}, {{100, 90}, {64, 64}},  {{129, 129}, {64, 64}},
        {{130, 130}, {65, 65}},   {{131, 131}, {66, 66}}, {{1920, 1080}, {960, 540}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIAvatarSilhouetteShadow::MaskSizeFor(c.camera), c.mask)
            << c.camera.x << " x " << c.camera.y;
}

class SilhouetteTypes : public EngineTest {};

TEST_F(SilhouetteTypes, RegisteredOnceWithTheGame) {
    RegisterGameTypes(engine().Types());
    EXPECT_NE(engine().Types().Of<UIAvatarSilhouetteShadow>(), nullptr);
    EXPECT_NE(engine().Types().Find("Marrowfen.Quillory.UIAvatarSilhouetteShadow"), nullptr);
}

}  // namespace
