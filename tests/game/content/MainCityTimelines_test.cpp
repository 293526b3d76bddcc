// The main city's shipped timelines: each holder learns its clips' keys and times when its player
// builds, and runs its start action a tenth of a second after the scene starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Hotfix/Timeline/MainCityCameraContrl/MainCityCameraControl.h"
#include "Hotfix/Timeline/MainCityProcessControl/MainCityProcessControl.h"
#include "Hotfix/Timeline/Role3DUIControl/Role3DUIControl.h"
#include "Hotfix/UI/DemoUI/MainCity/MainCityTimelineCtrl.h"
#include "engine/core/world.h"
#include "engine/timeline/timeline_player.h"
#include "tests/game/content/shipped_package.h"

namespace {

using namespace Marrowfen::Quillory;

// Loads the main city scene and checks its three timeline holders, first for the clip tables they
// have filled by the time the load returns, then for their state as the world is stepped. All
// checks run on one live scene, so the steps add up and their order matters. On() turns an object
// path into a component and names the path when a lookup fails.
class MainCityTimelines : public ShippedPackage {
protected:
    template <class T>
    T& On(const std::string& path) {
        eng::GameObject* object = world().Find(path);
        EXPECT_NE(object, nullptr) << path;
        T* component = object != nullptr ? object->GetComponent<T>() : nullptr;
        EXPECT_NE(component, nullptr) << path;
        return *component;
    }
};

TEST_F(MainCityTimelines, TheHoldersRegisterTheirClipsAndStartATenthOfASecondIn) {
    ASSERT_TRUE(LoadScene("Scene_MainCity"));
    auto& camera = On<MainCityCameraControlTimelineHolder>("MainCityTimelines/CameraTimeline");
    auto& flow = On<MainCityProcessControlTimelineHolder>("MainCityTimelines/ProcessTimeline");
    auto& role = On<Role3DUIControlTimelineHolder>("MainCityTimelines/Role3DTimeline");
    // The loop below dereferences this optional, which is undefined when empty, so the test stops
    // here instead of going on.
    ASSERT_TRUE(camera.clipStartTimeDic.has_value());
    using S = CameraControlStage;
    using A = CameraControlAction;
    const struct {
        S stage;
        A action;
        double start, end;
    } keys[] = {{S::MainCity, A::Enter, 0.0, 1.5},
                {S::MainCity, A::Loop, 1.5, 7.5},
                {S::RoleUI, A::Enter, 7.5, 9.0},
                {S::RoleUI, A::Loop, 9.0, 15.0}};
    for (const auto& k : keys) {
        // The key comes from the holder's own Key(), so the table states only stages, actions and
        // times, not how they are packed.
        const int key = MainCityCameraControlTimelineHolder::Key(0, k.stage, k.action);
        EXPECT_EQ(camera.clipStartTimeDic->at(key), k.start) << key;
        EXPECT_EQ(camera.clipEndTimeDic->at(key), k.end) << key;
    }
    EXPECT_EQ(camera.clipStartTimeDic->size(), 4u) << "the second main entry and loop repeat keys";
    EXPECT_EQ(flow.clipStartTimeDic->at("MainCityLoop"), 1.0);
    EXPECT_EQ(flow.clipEndTimeDic->at("Role"), 6.0);
    EXPECT_EQ(flow.uiTypeNameLabelDic.at(UITypeName::Role), "Role");
    EXPECT_EQ(role.clipStartTimeDic->size(), 16u);
    // The key packs two numbers as first * 100 + second, here 100303.
    EXPECT_EQ(role.clipStartTimeDic->at(1003 * 100 + 3), 10.0);

    EXPECT_FALSE(camera.isInited);
    EXPECT_FALSE(flow.isInited);
    StepSeconds(0.05);
    EXPECT_FALSE(flow.isInited);
    // Together the two steps make 0.15 s, past the 0.1 s start; 0.05 s alone falls short of it.
    StepSeconds(0.1);
    EXPECT_TRUE(camera.isInited);
    EXPECT_TRUE(flow.isInited);
    EXPECT_TRUE(role.isInited);
    EXPECT_TRUE(camera.Director()->IsPlaying());
    EXPECT_TRUE(flow.Director()->IsPlaying());
    EXPECT_EQ(flow.curUIName, UITypeName::MainCity);
    EXPECT_FALSE(role.Director()->IsPlaying()) << "the 3D role waits for a role change";

    // The main city settles into its loops.
    StepSeconds(8.0);
    // Straight play for eight seconds would pass 7.5, where the RoleUI entry begins, so a camera
    // still in MainCityLoop has been kept there.
    const auto clips = camera.Director()->ClipsIn();
    EXPECT_NE(std::find(clips.begin(), clips.end(), "MainCityLoop"), clips.end());
    // Without looping, this time would be near 8.
    EXPECT_LT(flow.Director()->Time(), 5.0);
    auto& ctrl = On<MainCityTimelineCtrl>("MainCityTimelineCtrl");
    ASSERT_EQ(ctrl.MainUIGOes.size(), 1u);
    ASSERT_EQ(ctrl.RoleUIGOes.size(), 1u);
    EXPECT_TRUE(ctrl.MainUIGOes[0]->ActiveSelf());
    EXPECT_EQ(ctrl.RoleUIGOes[0]->Name(), "RoleStage");
    EXPECT_FALSE(ctrl.RoleUIGOes[0]->ActiveSelf());
    EXPECT_TRUE(On<eng::TimelinePlayer>("MainCityTimelineCtrl/MainStageBob").IsPlaying());
}

}  // namespace
