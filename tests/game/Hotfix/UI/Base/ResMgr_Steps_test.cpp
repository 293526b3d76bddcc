/*
 * Checks single steps of ResMgr without running a whole scene switch: recognising guide rows,
 * choosing roles to preload, logging failed preloads, sharing weight among screens and turning
 * download progress into bar progress. The tests call a step directly and then read its result or
 * the manager's fields. Frames are advanced only where a load has to complete.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/Hotfix/UI/Base/ResMgrFixture.h"

namespace resmgr_test {
namespace {

using Marrowfen::Quillory::WeightedLoadHandle;

// The vector is taken by value so that the coroutine owns the tasks while it waits. The flag is
// written after the last task ends, so it has to outlive the coroutine.
eng::Task<> AllThenFlag(std::vector<eng::Task<>> all, bool* flag) {
    co_await eng::WhenAll(std::move(all));
    *flag = true;
}

TEST(ResMgrSteps, GuideRowIsIdThreeOrANameWithGuideUnderscoreInAnyCase) {
    struct Case {
        int id;
        const char* name;
        bool guide;
    };
    // Id 3 counts whatever its name is. Other ids need the word followed by an underscore, so
    // Scene_Guide_02 matches while Scene_Guide does not.
    const Case cases[] = {
        {3, "Scene_Arena_01", true},   {7, "Scene_Guide_02", true}, {8, "scene_GUIDE_x", true},
        {2, "Scene_Splash_01", false}, {9, "Scene_Guide", false},   {10, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResMgr::IsGuideCombatScene(SceneRow(c.id, c.name, "Combat", "", {})), c.guide);
    }
}

TEST_F(SwitchTest, GuideRolesAreTheFixedOnesThenEachSeatsRoleOnce) {
    // The role is the seat's number without its last three digits: 1003001 and 1003002 both give
    // 1003, which is listed once, and 1001001 gives 1001, which is already among the fixed roles.
    Seat(1, 1003001);
    Seat(4, 1001001);
    Seat(5, 1005007);
    Seat(6, 1003002);
    EXPECT_EQ(ResMgr::Instance().BuildGuidePreloadRoleIds(),
              (std::vector<int>{1001, 1002, 1003, 1005}));
    room() = Marrowfen::Quillory::RoomData{};
    EXPECT_EQ(ResMgr::Instance().BuildGuidePreloadRoleIds(), (std::vector<int>{1001, 1002}));
}

TEST_F(SwitchTest, FailedPreloadsAreLoggedWithTheirErrorOrHandleNull) {
    auto ok = package->LoadAssetAsync("Role1001");
    auto missing = package->LoadAssetAsync("NoSuchEffect");
    ASSERT_TRUE(StepUntilDone(ok));
    ASSERT_TRUE(StepUntilDone(missing));
    // Counting starts here so that errors logged by the failing load itself are left out.
    const int before = ErrorCount();
    std::vector<WeightedLoadHandle> list{
        {ok, 0.1f, "fx_ok"}, {missing, 0.1f, "fx_missing"}, {nullptr, 0.1f, "fx_none"}};
    ResMgr::LogFailedPreloadHandles(list, "特效 AB 加载");
    EXPECT_EQ(ErrorCount() - before, 2);
    EXPECT_TRUE(
        logs().Contains(eng::LogType::Error,
                        "[ResMgr] 引导关特效 AB 加载失败: fx_missing, " + missing->LastError()));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "[ResMgr] 引导关特效 AB 加载失败: fx_none, handle=null"));
    ok->Release();
}

TEST_F(SwitchTest, ScreenPreloadsShareTheirWeightAndTheNextSwitchReleasesThem) {
    auto& mgr = ResMgr::Instance();
    EXPECT_TRUE(mgr.GetPreloadUIList({}, 0.1f).empty());
    auto tasks = mgr.GetPreloadUIList({"UIMainCityMain", "UICombatMain"}, 0.1f);
    ASSERT_EQ(tasks.size(), 2u);
    ASSERT_EQ(mgr.weightedLoadHandle.size(), 2u);
    EXPECT_EQ(mgr.weightedLoadHandle[0].name, "UIMainCityMain");
    // The two screens split the given weight evenly: 0.1 / 2 = 0.05 each.
    EXPECT_FLOAT_EQ(mgr.weightedLoadHandle[0].weight, 0.05f);
    EXPECT_FLOAT_EQ(mgr.weightedLoadHandle[1].weight, 0.05f);
    bool done = false;
    AllThenFlag(std::move(tasks), &done).Forget();
    for (int i = 0; i < 100 && !done; ++i)
        Step();
    ASSERT_TRUE(done);
    // This copy keeps the handle reachable after the manager has cleared its list, so its validity
    // can still be checked.
    auto preloaded = mgr.weightedLoadHandle[0].handle;
    EXPECT_TRUE(preloaded->Succeeded());

    // The next switch releases the preloads nobody opened.
    mgr.ReleaseStalePreloadHandles();
    EXPECT_TRUE(mgr.weightedLoadHandle.empty());
    EXPECT_FALSE(preloaded->IsValid());
}

TEST_F(SwitchTest, DownloadProgressIsCappedAndCountsNineTenths) {
    auto& mgr = ResMgr::Instance();
    mgr.DownloadProg(0.5f);
    EXPECT_FLOAT_EQ(mgr.dlSelfProg, 0.5f);
    // The total bar gets nine tenths of the download progress, 0.5 * 0.9 = 0.45. An input of 3 is
    // first capped at 1 and so gives 0.9.
    EXPECT_FLOAT_EQ(mgr.dlBigProg, 0.45f);
    mgr.DownloadProg(3.f);
    EXPECT_FLOAT_EQ(mgr.dlSelfProg, 1.f);
    EXPECT_FLOAT_EQ(mgr.dlBigProg, 0.9f);
    EXPECT_FLOAT_EQ(mgr.sceneWeight, 0.5f);
    EXPECT_EQ(mgr.State(), ResMgr::MgrState::None);
}

}  // namespace
}  // namespace resmgr_test
