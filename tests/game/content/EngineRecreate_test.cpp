// A second engine in the same process starts from nothing: what the first one's scene left in
// the physics world, the paint device and the asset system went with it.
#include <gtest/gtest.h>

#include <memory>

#include "Hotfix/GameLogic/Paint/PaintService.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "engine/assets/asset_system.h"
#include "engine/paint/render_target.h"
#include "engine/physics/physics_world.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::FindPaintProgram;
using Marrowfen::Quillory::FindPaintShader;
using Marrowfen::Quillory::Paintable;
using Marrowfen::Quillory::PaintService;

// Only bit 6 is set, value 64, so the rays below ask for that one layer.
constexpr std::uint32_t kFloorMask = 1u << 6;

class EngineRecreate : public ShippedPackage {};

TEST_F(EngineRecreate, ASecondEngineHasAnEmptyWorldANewPaintDeviceAndNoHandleOfTheFirst) {
    auto scene = package->LoadSceneAsync("Scene_Splash_01");
    ASSERT_TRUE(StepUntilDone(scene) && scene->Succeeded()) << scene->Error();
    auto rig = package->LoadAssetAsync("PaintRig_Scene_Splash_01");
    ASSERT_TRUE(StepUntilDone(rig) && rig->Succeeded()) << rig->LastError();
    Step(2);
    // These checks show that the first engine really held a paintable, colliders and a floor.
    // Without them the empty results after the rebuild would prove nothing. The ray starts at
    // height 2 and runs 3 down, to height -1.
    ASSERT_EQ(world().FindComponents<Paintable>().size(), 1u);
    ASSERT_GT(engine().Physics().ColliderCount(), 0);
    ASSERT_TRUE(engine().Physics().Raycast({3, 2, 3}, {0, -1, 0}, 3.0f, kFloorMask));

    // The first device: a read-back in flight and a global texture that outlives the engine.
    auto probe = eng::RenderTarget::Make(
        {4, 4, eng::TargetFormat::Rgba8, eng::TargetFilter::Point, false, "probe"});
    probe->Create();
    bool firstAnswered = false;
    eng::PaintDevice& first = PaintService::Current().Device();
    first.RequestReadback(*probe, [&](eng::ReadbackRequest&) { firstAnswered = true; });
    first.SetGlobalTexture("_SplatTex", probe);
    // At least one, because the loaded scene may have requests of its own in flight.
    ASSERT_GE(first.ReadbacksInFlight(), 1u);
    const std::weak_ptr<eng::SceneHandle> sceneHandle = scene;
    const std::weak_ptr<eng::AssetHandle> rigHandle = rig;
    // The test gives up its own references; otherwise these would keep both handles alive and the
    // expiry checks below could not pass. The weak pointers only watch.
    scene.reset();
    rig.reset();

    // References into the first engine, `first` included, end here, so the device is fetched again
    // below.
    Rebuild(DefaultOptions());

    EXPECT_EQ(engine().Physics().ColliderCount(), 0);
    EXPECT_FALSE(engine().Physics().Raycast({3, 2, 3}, {0, -1, 0}, 3.0f, kFloorMask));
    eng::PaintDevice& second = PaintService::Current().Device();
    EXPECT_EQ(second.ReadbacksInFlight(), 0u);
    // The test still holds the probe texture, so a null here comes from the new device's own table
    // and not from the texture having died.
    EXPECT_EQ(second.GlobalTexture("_SplatTex"), nullptr);
    for (const char* shader : {"TexturePaint", "ExtendIslands"})
        EXPECT_NE(FindPaintShader(shader), nullptr) << shader;
    for (const char* program : {"ColorCounter", "DiveColorCheck", "ColorFetch", "UVColorFetch"})
        EXPECT_NE(FindPaintProgram(program), nullptr) << program;
    EXPECT_TRUE(sceneHandle.expired());
    EXPECT_TRUE(rigHandle.expired());
    EXPECT_EQ(engine().Assets().GetPackage("DefaultPackage"), nullptr);
    EXPECT_TRUE(world().FindComponents<Paintable>(true).empty());
    // Gives a late answer three frames to arrive; the flag it would set is still alive.
    Step(3);
    EXPECT_FALSE(firstAnswered) << "the first device's read-back ended with it";
}

}  // namespace
