/*
 * Checks the practice arena: how the director starts the fight, that the dummies stay passive, and
 * where a killed dummy goes. Match builds three fighters, gives seats 4 and 5 a dummy controller,
 * and switches the director on last, with its camera already assigned. It leaves LocalPlayer
 * unset, so a test decides when the local player appears by setting it. After that the tests
 * advance frames and read the shared combat singleton, the views and the fighters' input.
 */
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Combat/AI/AIShotHelper.h"
#include "Hotfix/GameLogic/Combat/Arena/AIWoodenDummyController.h"
#include "Hotfix/GameLogic/Combat/Arena/ArenaDirector.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "engine/camera/follow_camera.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
namespace F = cfg::Ferrowick;

// The arena: the local player on seat 1, dummies on seats 4 (role 1001) and 5 (role 1002, a
// release-shot role), a follow camera and the director.
class ArenaTest : public CombatTest {
protected:
    // Keyed by seat and filled by the hook in Match. The components belong to the view objects, so
    // these pointers are valid only while those objects live.
    std::map<int, AIWoodenDummyController*> dummies;
    ArenaDirector* director = nullptr;
    eng::FollowCamera* camera = nullptr;

    void Match() {
        // Changed before InstallTables, so the installed table already has role 1002 as a
        // release-shot role.
        Role(1002)->NormalAtkType = F::NormalAtkType::ReleaseLaunch;
        InstallTables();
        Controller(GamePlayStateType::Arena);
        BuildArena();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(4, 1001, CombatCamp::Camp3, false, 1, 201);
        Seat(5, 1002, CombatCamp::Camp3, false, 1, 201);
        componentControllerFor = [this](int seat, PlayerView& view) -> InputControllerRef {
            if (seat == 1)
                return {};
            auto& dummy = view.GetObject().AddComponent<AIWoodenDummyController>();
            // With 0 there is no AI row, and each dummy logs an error about it. That is why the
            // dummy test expects the message exactly twice, for seats 4 and 5.
            dummy.SetAIInfo(0);
            dummies[seat] = &dummy;
            return InputControllerRef(&dummy);
        };
        Build(1, {0.f, 0.f, -6.f});
        Build(4, {-2.f, 0.f, 3.f});
        Build(5, {2.f, 0.f, 3.f});
        eng::GameObject& object = world().CreateObject("ArenaDirector");
        // Kept inactive until the camera is assigned, so the director never runs without mVCam.
        object.SetActive(false);
        director = &object.AddComponent<ArenaDirector>();
        camera = &world().CreateObject("FollowCam").AddComponent<eng::FollowCamera>();
        director->mVCam = eng::Ref<eng::FollowCamera>(camera);
        object.SetActive(true);
    }
};

TEST_F(ArenaTest, TheFightStartsOnTheFirstFrameTheLocalViewExistsAndOnlyOnce) {
    Match();
    auto& controller = CombatLogicSingleton::Instance();
    Frame(3);
    EXPECT_FALSE(controller.mIsTimelinePrepared) << "no local player yet";
    controller.LocalPlayer = Of(1).system;
    Frame();
    EXPECT_EQ(camera->follow.Get(), &Of(1).view->GetTransform());
    EXPECT_TRUE(controller.mIsTimelinePrepared);
    Frame();
    EXPECT_EQ(controller.CurState, CombatSubState::Fighting);
    // Cleared by hand, so that a second start by the director would show up as true again.
    controller.mIsTimelinePrepared = false;
    Frame(5);
    EXPECT_FALSE(controller.mIsTimelinePrepared) << "once the camera follows, nothing more";
}

TEST_F(ArenaTest, ADummyNeverMovesShootsDivesOrCastsAlsoWithAReleaseShotRole) {
    Match();
    CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
    EXPECT_EQ(
        Logged(eng::LogType::Error, "---AIInputController---mAICharacter is null----withId0----"),
        2);
    // The helper exists only on seat 5, so the silence checked below also covers the path of a
    // release-shot role.
    EXPECT_NE(Of(5).view->GetObject().GetComponent<AIShotHelper>(), nullptr);
    EXPECT_EQ(Of(4).view->GetObject().GetComponent<AIShotHelper>(), nullptr);
    const glm::vec3 at4 = Of(4).view->GetTransform().Position();
    const glm::vec3 at5 = Of(5).view->GetTransform().Position();
    // 350 frames, with the input compared in each one, so that even a single frame of movement,
    // shooting or casting fails the test.
    for (int i = 0; i < 70 * 5; ++i) {
        Frame();
        for (int seat : {4, 5})
            ASSERT_EQ(Of(seat).system->MInputData, InputData{})
                << "seat " << seat << " frame " << i;
    }
    EXPECT_LT(glm::distance(Of(4).view->GetTransform().Position(), at4), 0.05f);
    EXPECT_LT(glm::distance(Of(5).view->GetTransform().Position(), at5), 0.05f);
    // Neither a pause nor damage from seat 1 may provoke an answer: the input must still equal a
    // default InputData.
    dummies[4]->Pause(true);
    dummies[4]->OnDamage(1);
    EXPECT_EQ(dummies[4]->GetInputData(), InputData{});
}

TEST_F(ArenaTest, AKilledDummyIsOnItsBirthSpotAtOnce) {
    Match();
    CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
    Frame(70 * 4);
    PlayerView& view = *Of(4).view;
    // The dummy was built at (-2, 0, 3). Moving its birth spot elsewhere proves that it was really
    // sent there and did not just stay where it stood.
    view.MBormPos = {-3.f, 0.f, 4.f};
    Of(4).system->ChangeHp(1, -100000);
    // Stops as soon as the dummy arrives and allows three frames at most. It must still be dead by
    // then, so the move does not wait for a rebirth.
    for (int i = 0; i < 3 && view.GetTransform().Position() != view.MBormPos; ++i)
        Frame();
    EXPECT_TRUE(Of(4).system->IsDead());
    EXPECT_EQ(view.GetTransform().Position(), view.MBormPos);
}

}  // namespace
