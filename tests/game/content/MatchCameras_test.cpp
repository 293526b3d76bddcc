// The splash and brawl scenes' camera timelines as shipped: each scene carries one timeline per
// side with its holder, follow camera and overview camera, and its main camera a brain; the
// timelines put the fight start inside their opening stage.
#include <gtest/gtest.h>

#include <string>

#include "Hotfix/Timeline/CombatCameraContrl/CombatCameraControlTimelineHolder.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_player.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Holder = Marrowfen::Quillory::CombatCameraControlTimelineHolder;
using Stage = Marrowfen::Quillory::CombatCameraStateType;

// Loads the splash and the brawl scene in turn and walks from the main camera's brain to each
// side's timeline player, its holder and the two cameras the holder refers to. Each pointer is
// asserted before the next step goes through it, so a missing object ends the test at its cause.
// The scene and side names are traced, which tells the loop's four passes apart in a failure.
class MatchCameras : public ShippedPackage {};

TEST_F(MatchCameras, EachSideHasItsTimelineHolderAndCamerasAndTheFightStartsInTheIntro) {
    struct Case {
        const char* scene;
        const char* timeline;
        double duration;
    } cases[] = {{"Scene_Splash_01", "CombatCamera_Splash", 40.0},
                 {"Scene_Brawl_01", "CombatCamera_Brawl", 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(LoadScene(c.scene));
        eng::GameObject* main = world().Find("Main Camera");
        ASSERT_NE(main, nullptr);
        auto* brain = main->GetComponent<eng::CameraBrain>();
        ASSERT_NE(brain, nullptr);
        EXPECT_FLOAT_EQ(brain->defaultBlend, 0.5f);
        // The factor does double duty: it must equal the holder's SuitableFactor, and it gives the
        // sign of the follow camera's offset further down.
        for (const auto& [name, factor] :
             {std::pair{"CameraTimeline_P", 1}, {"CameraTimeline_N", -1}}) {
            SCOPED_TRACE(name);
            eng::GameObject* object = world().Find(name);
            ASSERT_NE(object, nullptr);
            auto* player = object->GetComponent<eng::TimelinePlayer>();
            auto* holder = object->GetComponent<Holder>();
            ASSERT_NE(player, nullptr);
            ASSERT_NE(holder, nullptr);
            // The graph must be valid although playOnWake is off, so the clip tables read below do
            // not depend on the timeline having played.
            EXPECT_TRUE(player->IsGraphValid()) << "built on wake";
            EXPECT_FALSE(player->playOnWake);
            EXPECT_EQ(player->extrapolation, eng::TimelineExtrapolation::Hold);
            ASSERT_NE(player->Asset(), nullptr);
            EXPECT_DOUBLE_EQ(player->Duration(), c.duration);
            EXPECT_EQ(holder->Director(), player);
            EXPECT_EQ(holder->SuitableFactor, factor);
            EXPECT_EQ(holder->StartOpenStageName, Stage::EnterScene);
            EXPECT_FLOAT_EQ(holder->delay, 0.1f);
            ASSERT_TRUE(holder->clipStartTimeDic.has_value());
            // The two bounds make the opening clip cover 3.0 to 3.1 at least: it starts no later
            // than 3.0 and ends after 3.1.
            const double intro = holder->clipStartTimeDic->at(Stage::EnterScene);
            EXPECT_LE(intro, 3.0);
            EXPECT_GT(holder->clipEndTimeDic->at(Stage::EnterScene), 3.1);
            EXPECT_TRUE(holder->clipStartTimeDic->contains(Stage::FollowCharacter));

            eng::FollowCamera* follow = holder->followCharVC.Get();
            ASSERT_NE(follow, nullptr);
            EXPECT_EQ(follow->GetObject().Name(), "FollowCam");
            EXPECT_EQ(follow->priority, 10);
            // The sides mirror each other: factor 1 gives z = -8 and factor -1 gives z = 8.
            EXPECT_FLOAT_EQ(follow->bodyOffset.z, -8.f * static_cast<float>(factor));
            auto* noise = follow->GetObject().GetComponent<eng::CameraNoise>();
            ASSERT_NE(noise, nullptr);
            EXPECT_NE(noise->Profile(), nullptr) << "CombatShake";
            EXPECT_EQ(noise->amplitudeGain, 0.f) << "still until a shake";
            eng::GameObject* overview = holder->OnAirCameraGO.Get();
            ASSERT_NE(overview, nullptr);
            EXPECT_EQ(overview->Name(), "OverviewCam");
            EXPECT_TRUE(overview->ActiveSelf());
            auto* overviewCamera = overview->GetComponent<eng::FollowCamera>();
            ASSERT_NE(overviewCamera, nullptr);
            // Both cameras are present at once, so their order rests on priority: the overview
            // must stand above the follow camera's 10.
            EXPECT_GT(overviewCamera->priority, follow->priority);
        }
        // These stages are checked for the splash only. Its timeline lasts 40, while the brawl's
        // ends at 20 and has no room for a stage starting at 20 or 29.
        if (std::string(c.scene) == "Scene_Splash_01") {
            const auto* holder = world().Find("CameraTimeline_P")->GetComponent<Holder>();
            EXPECT_EQ(holder->clipStartTimeDic->at(Stage::Revive), 20.0);
            EXPECT_EQ(holder->clipStartTimeDic->at(Stage::WaitSettlement), 29.0);
        }
    }
    // The log is not cleared between scenes, so an error from either one fails here.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

}  // namespace
