// The beginner match's and the training arena's scenes: their directors, zones, hints, dive
// strip and follow cameras, and no camera timeline in either.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Hotfix/GameLogic/Combat/Arena/ArenaDirector.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideDirector.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideTrigger.h"
#include "Other/GameConfig.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/timeline/timeline_player.h"
#include "tests/game/content/shipped_package.h"

namespace {

using namespace Marrowfen::Quillory;

class GuideArenaScenes : public ShippedPackage {
protected:
    // Call it once the scene is loaded, since it searches the current world. Its fatal checks
    // leave only this helper, so the calling test still runs its remaining checks.
    void ExpectFollowCameraAndBrain(const eng::FollowCamera* camera) {
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->GetObject().Name(), "FollowCam");
        EXPECT_NE(camera->GetObject().GetComponent<eng::CameraNoise>(), nullptr);
        eng::GameObject* main = world().Find("Main Camera");
        ASSERT_NE(main, nullptr);
        EXPECT_NE(main->GetComponent<eng::CameraBrain>(), nullptr);
        EXPECT_TRUE(world().FindComponents<eng::TimelinePlayer>(true).empty())
            << "the director starts the fight, not a camera timeline";
    }
};

TEST_F(GuideArenaScenes, TheBeginnerSceneHasItsDirectorFourZonesOnTheirLayerAndTheDiveStrip) {
    ASSERT_TRUE(LoadScene("Scene_Guide_01"));
    Step();
    const auto directors = world().FindComponents<GuideDirector>();
    ASSERT_EQ(directors.size(), 1u);
    const GuideDirector& director = *directors[0];
    ExpectFollowCameraAndBrain(director.mVCam.Get());
    ASSERT_EQ(director.mDivePaintTriggerPos.size(), 3u);
    // Checked one by one here because the distance loop further down dereferences them.
    for (const auto& point : director.mDivePaintTriggerPos)
        ASSERT_NE(point.Get(), nullptr);
    ASSERT_EQ(director.mGuideTriggerConfigs.size(), 1u);
    // The single entry pairs the Shot state with the hint of the step after it, Mark_Dive.
    EXPECT_EQ(director.mGuideTriggerConfigs[0].mGuideState, GuideState::Shot);
    ASSERT_EQ(director.mGuideTriggerConfigs[0].mGuideGoes.size(), 1u);
    EXPECT_EQ(director.mGuideTriggerConfigs[0].mGuideGoes[0]->Name(), "Mark_Dive");

    const auto zones = world().FindComponents<GuideTrigger>();
    ASSERT_EQ(zones.size(), 4u);
    // The zones are compared by position, so this also fixes the order in which the search returns
    // them. The distance check below relies on it when it takes zones[1] as the dive zone.
    const GuideState order[] = {GuideState::Shot, GuideState::Dive, GuideState::DiveFinish,
                                GuideState::Skill};
    for (std::size_t i = 0; i < zones.size(); ++i) {
        SCOPED_TRACE(zones[i]->GetObject().Name());
        EXPECT_EQ(zones[i]->mGuideState, order[i]);
        EXPECT_TRUE(zones[i]->isStart);
        EXPECT_EQ(zones[i]->GetObject().Layer(), 12);
        const auto* box = zones[i]->GetObject().GetComponent<eng::BoxCollider>();
        ASSERT_NE(box, nullptr);
        // A solid box would block the player instead of reporting that he entered.
        EXPECT_TRUE(box->IsTrigger());
    }
    // A player standing in the middle of the dive zone stands on the strip.
    // The shipped tuning asset's stamp radius (its default).
    const float radius = ::GameConfig{}.CharacterDieExplodeRange;
    const glm::vec3 middle = zones[1]->GetTransform().Position();
    // Starts far above any expected distance, so the first point replaces it.
    float nearest = 1e9f;
    for (const auto& point : director.mDivePaintTriggerPos) {
        const glm::vec3 p = point->GetTransform().Position();
        // Measured on the ground plane: the height is left out, so a strip point above or below
        // the zone's middle is not counted as further away. Offsets of 3 in x and 4 in z give 5.
        nearest = std::min(nearest, std::hypot(p.x - middle.x, p.z - middle.z));
    }
    // One of the three points within the radius is enough.
    EXPECT_LT(nearest, radius);

    // Every hint starts hidden and has a listener or the director's config to show it.
    eng::GameObject* marks = world().Find("GuideMarks");
    ASSERT_NE(marks, nullptr);
    // Looked up below GuideMarks, and the active flag is read on each hint itself, so hiding just
    // the parent would not satisfy the check.
    for (const char* mark : {"Mark_Shot", "Mark_Dive", "Mark_DiveFinish", "Mark_Skill"}) {
        const eng::Transform* object = marks->GetTransform().Find(mark);
        ASSERT_NE(object, nullptr) << mark;
        EXPECT_FALSE(object->GetObject().ActiveSelf()) << mark;
    }
    EXPECT_EQ(world().FindComponents<GuideTriggerListener>().size(), 4u);
    // Read last, so it covers the load, the frame after it and the lookups above.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(GuideArenaScenes, TheArenaHasItsDirectorAndFollowCamera) {
    ASSERT_TRUE(LoadScene("Scene_Arena_01"));
    Step();
    const auto directors = world().FindComponents<ArenaDirector>();
    ASSERT_EQ(directors.size(), 1u);
    // The camera comes from the director's own field, so this also shows that the scene file has
    // the reference bound.
    ExpectFollowCameraAndBrain(directors[0]->mVCam.Get());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// The scenes are loaded one after another in the same engine and the log is searched once at the
// end. A scene that fails to load stops the test before that search.
TEST_F(GuideArenaScenes, NoShippedSceneLogsAMissingFollowCamera) {
    for (const char* name :
         {"Scene_Splash_01", "Scene_Guide_01", "Scene_Arena_01", "Scene_Brawl_01"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadScene(name));
        // Three frames give a director time to start and log its complaint.
        Step(3);
    }
    for (const auto& m : logs().messages)
        EXPECT_EQ(m.text.find("no follow camera (mVCam)"), std::string::npos) << m.text;
}

}  // namespace
