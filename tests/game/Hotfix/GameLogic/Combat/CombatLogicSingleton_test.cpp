#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/register_game_mode_types.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Other/GameConfig.h"
#include "engine/assets/package.h"
#include "engine/core/world.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using namespace Marrowfen::Quillory;
using profile_test::LevelRow;
using profile_test::RoleRow;
namespace F = cfg::Ferrowick;

// Role 1001: a model whose nested "HP_Shot" comes first in tree order, a top-level "HP_Shot",
// and "HP_RoleRoot" with two children. Role 1002: a bare root with its view.
constexpr const char* kRole1001 = R"({"format": 1, "objects": [{"id": 1, "name": "Role1001",
  "components": [{"id": 2, "type": "Marrowfen.Quillory.PlayerView"}],
  "children": [
    {"id": 3, "name": "Model", "children": [{"id": 4, "name": "HP_Shot"}]},
    {"id": 5, "name": "HP_Shot"},
    {"id": 6, "name": "HP_RoleRoot", "children": [{"id": 7, "name": "a"}, {"id": 8, "name": "b"}]},
    {"id": 9, "name": "HP_Hidden", "active": false}]}]})";
constexpr const char* kRole1002 = R"({"format": 1, "objects": [{"id": 1, "name": "Role1002",
  "components": [{"id": 2, "type": "Marrowfen.Quillory.PlayerView"}]}]})";

// Instances made from a directory-backed package, the way the scene switch makes them, and a
// roster over test tables: seat 1 (local, role 1001 with head and weapon), seat 4 (bot, role
// 1002), seat 5 (a role level the tables lack).
class MatchController : public PackageTest {
protected:
    std::vector<std::shared_ptr<eng::AssetHandle>> handles;

    MatchController() {
        RegisterGameModeTypes(engine().Types());
        content.Write("Bundles/Roles/Role1001.template.json", kRole1001);
        content.Write("Bundles/Roles/Role1002.template.json", kRole1002);
        for (const char* skin : {"Pfb_SkinC10010_0", "Pfb_SkinC10010_2"})
            content.Write(
                std::string("Bundles/Roles/") + skin + ".template.json",
                std::string(R"({"format": 1, "objects": [{"id": 1, "name": ")") + skin + R"("}]})");
        BuildContent();
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());

        profile_test::TableSet tables;
        tables.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(1002)});
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{LevelRow(1001001, 0), LevelRow(1002001, 0)});
        auto& data = GameDataMgr::Instance();
        data.ConfigTables = tables.Build();
        auto config = std::make_shared<::GameConfig>();
        config->CampColorAry.assign(9, eng::Color{1.f, 1.f, 1.f, 1.f});
        data.GameConfig = config;
        RoomData& room = data.MRoomData();
        room.LocalPlayerId = 1;
        room.MaxPlayerNum = 6;
        room.AddPlayer(1, 1001001, 0, 1, {}, CombatCamp::Camp1, "me");
        room.AddPlayer(4, 1002001, 7, -1, {}, CombatCamp::Camp2, "bot");
        room.AddPlayer(5, 9999001, 7, -1, {}, CombatCamp::Camp2, "ghost");
    }

    RolePreloadPartData Part(const std::string& location) {
        auto handle = eng::Engine::Current()->Assets().DefaultPackage()->LoadAssetAsync(location);
        EXPECT_TRUE(StepUntilDone(handle)) << location;
        auto op = handle->InstantiateAsync();
        EXPECT_TRUE(StepUntilDone(op)) << location;
        handles.push_back(handle);
        return {handle, op};
    }

    std::vector<RolePreloadData> Seats() {
        std::vector<RolePreloadData> list(3);
        list[0].PlayerId = 1;
        list[0].PartDic[-1] = Part("Role1001");
        list[0].PartDic[0] = Part("Pfb_SkinC10010_0");
        list[0].PartDic[2] = Part("Pfb_SkinC10010_2");
        list[1].PlayerId = 4;
        list[1].PartDic[-1] = Part("Role1002");
        list[2].PlayerId = 5;
        list[2].PartDic[-1] = Part("Role1001");
        return list;
    }

    // Runs the set-up to its end or first wait; `outcome` says how it ended.
    enum class Outcome { Running, Done, Canceled };
    static eng::Task<> Run(std::vector<RolePreloadData>& list, eng::CancellationToken token,
                           bool yield, Outcome& outcome) {
        try {
            co_await CombatLogicSingleton::Instance().InitializeAsync(list, token, yield);
            outcome = Outcome::Done;
        } catch (const eng::OperationCanceled&) {
            outcome = Outcome::Canceled;
        }
    }

    static eng::GameObject* Instance(const RolePreloadData& seat, int key) {
        return seat.PartDic.at(key).Operation->Result();
    }
};

TEST_F(MatchController, BuildsAFighterPerSeatFromItsInstancesAndSkipsAnUnknownRole) {
    auto& logic = GameLogicSingleton::Instance();
    logic.InitializeGameLogic();
    logic.MGamePlayMgr()->ChangeGamePlayState(GamePlayStateType::Arena);  // no scene rows: logs
    auto list = Seats();
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    ASSERT_EQ(outcome, Outcome::Done);

    auto& controller = CombatLogicSingleton::Instance();
    EXPECT_EQ(controller.playState, GamePlayStateType::Arena);
    EXPECT_TRUE(controller.IsPauseCombat);
    EXPECT_EQ(controller.CurState, CombatSubState::None);
    EXPECT_EQ(controller.LocalPlayerId(), 1);
    ASSERT_EQ(controller.mSystems.size(), 2u);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "---CreatePlayer 5配置错误"));

    struct Expect {
        int seat;
        CombatCamp camp;
        int roleId;
    };
    for (const Expect& e :
         {Expect{1, CombatCamp::Camp1, 1001}, Expect{4, CombatCamp::Camp2, 1002}}) {
        const auto& system = controller.mSystems.at(e.seat);
        EXPECT_EQ(system->MCamp, e.camp) << e.seat;
        ASSERT_NE(system->roleCfg, nullptr) << e.seat;
        EXPECT_EQ(system->roleCfg->Id, e.roleId) << e.seat;
        const std::size_t index = e.seat == 1 ? 0 : 1;
        auto* view = Instance(list[index], -1)->GetComponent<PlayerView>();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mCharacterSystem, system) << e.seat;
    }
    EXPECT_EQ(controller.LocalPlayer, controller.mSystems.at(1));
    eng::Transform& role = Instance(list[0], -1)->GetTransform();
    EXPECT_EQ(Instance(list[0], 0)->GetTransform().Parent(), &role);
    EXPECT_EQ(Instance(list[0], 2)->GetTransform().Parent(), &role);
    // The match's bullet root exists once the match is built.
    ASSERT_NE(BulletManager::Instance().BulletRootTransform(), nullptr);
    EXPECT_EQ(BulletManager::Instance().BulletRootTransform()->GetObject().Name(), "BulletRoot");
}

TEST_F(MatchController, WithTheYieldEachSeatTakesOneUpdateTick) {
    auto list = Seats();
    Outcome outcome = Outcome::Running;
    Run(list, {}, true, outcome).Forget();
    EXPECT_EQ(CombatLogicSingleton::Instance().mSystems.size(), 1u);
    Step(2);
    EXPECT_EQ(outcome, Outcome::Running);
    EXPECT_EQ(CombatLogicSingleton::Instance().mSystems.size(), 2u);
    Step();
    EXPECT_EQ(outcome, Outcome::Done);
}

TEST_F(MatchController, CancelOrReleaseMidwayEndsTheSetUpCancelled) {
    for (bool byRelease : {false, true}) {
        auto list = Seats();
        eng::CancellationSource source;
        Outcome outcome = Outcome::Running;
        Run(list, source.Token(), true, outcome).Forget();
        Step();
        if (byRelease)
            CombatLogicSingleton::Instance().Release();
        else
            source.Cancel();
        Step(3);
        EXPECT_EQ(outcome, Outcome::Canceled) << byRelease;
        if (!byRelease) {
            // Seat 1 and seat 4 were built before the cancel; seat 5 never ran.
            EXPECT_FALSE(logs().Contains(eng::LogType::Error, "---CreatePlayer 5"));
            CombatLogicSingleton::Instance().Release();
        }
        Step(2);
    }
}

TEST_F(MatchController, ReleaseResetsTheRosterHidesTheFightersAndDestroysThemAFrameLater) {
    auto list = Seats();
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    auto& controller = CombatLogicSingleton::Instance();
    eng::Ref<eng::GameObject> fighter(Instance(list[0], -1));
    eng::Ref<eng::GameObject> skin(Instance(list[0], 0));
    eng::Ref<eng::GameObject> self(&controller.GetObject());
    eng::Ref<eng::GameObject> bullets(&BulletManager::Instance().GetObject());
    eng::Ref<eng::GameObject> paint(&PaintManager::Instance().GetObject());

    // Released from inside a frame, as a leave step is.
    bool hiddenAtOnce = false;
    [](CombatLogicSingleton& c, eng::Ref<eng::GameObject> f, bool& hidden) -> eng::Task<> {
        co_await eng::Yield(eng::Timing::Frame);
        c.Release();
        hidden = f && !f->ActiveSelf();
    }(controller, fighter, hiddenAtOnce)
                                                                                  .Forget();
    Step();
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "------触发停止战斗，立即终止玩家创建------"));
    EXPECT_TRUE(controller.IsCombatStopped());
    const RoomData& room = GameDataMgr::Instance().MRoomData();
    EXPECT_EQ(room.LocalPlayerId, 0);
    EXPECT_EQ(room.MaxPlayerNum, 0);
    EXPECT_TRUE(room.PlayerIdList && room.PlayerIdList->empty());
    // The managers go at the end of the release's frame; fighters and controller a frame later.
    EXPECT_FALSE(bullets);
    EXPECT_FALSE(paint);
    EXPECT_TRUE(fighter);
    EXPECT_TRUE(self);
    Step();
    EXPECT_FALSE(fighter);
    EXPECT_FALSE(skin);
    EXPECT_FALSE(self);
    // The next match runs on a fresh controller.
    auto& next = CombatLogicSingleton::Instance();
    EXPECT_TRUE(next.mSystems.empty());
    EXPECT_EQ(next.playState, GamePlayStateType::None);
    EXPECT_FALSE(next.IsCombatStopped());
    // A release without managers makes none.
    logs().messages.clear();
    next.Release();
    Step(2);
    EXPECT_FALSE(PaintManager::isInstanceAlive());
    EXPECT_FALSE(BulletManager::isInstanceAlive());
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(MatchController, HangPointsAreFoundByNameAndChildPointsCycle) {
    auto list = Seats();
    Outcome outcome = Outcome::Running;
    Run(list, {}, false, outcome).Forget();
    eng::GameObject& role = *Instance(list[0], -1);
    auto& view = *role.GetComponent<PlayerView>();
    eng::Transform* root = &role.GetTransform();

    EXPECT_EQ(view.GetEffectHangingPoint("HP_Shot"), root->Find("Model/HP_Shot"));  // first wins
    EXPECT_EQ(view.GetEffectHangingPoint("HP_Hidden"), root->Find("HP_Hidden"));
    EXPECT_EQ(view.GetEffectHangingPoint("HP_None"), root);
    EXPECT_EQ(view.GetEffectHangingPoint("Model"), root);  // not a hang point

    struct Call {
        const char* name;
        eng::Transform* expected;
    };
    const Call calls[] = {
        {"HP_RoleRoot", root->Find("HP_RoleRoot/a")},
        {"HP_RoleRoot", root->Find("HP_RoleRoot/b")},
        {"HP_Shot", root->Find("Model/HP_Shot")},
        {"HP_RoleRoot", root->Find("HP_RoleRoot/a")},
        {"HP_None", root},
        {"HP_RoleRoot", root->Find("HP_RoleRoot/b")},
    };
    for (std::size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ(view.GetEffectHangingPointInChild(calls[i].name), calls[i].expected) << i;
}

}  // namespace
