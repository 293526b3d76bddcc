/*
 * Feeds devices, on-screen sticks and press messages to a player input controller and checks the
 * InputData that comes out. Match has to run first: it seats the fighters, gives seat 1 a real
 * controller through the controllerFor hook and waits out the birth. Device changes are queued, so
 * they need a Frame before they show, while stick pushes and press messages can be read at once
 * with GetInputData. A read also moves the skill phase on, so a bit that marks a change appears in
 * one read and is gone in the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/Brawl/CombatBox.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/JoyType.h"
#include "Hotfix/GameLogic/Combat/Model/ModelTypes.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/System/PlayerInputController.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/ShotIndicator.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/InputSystem/PlayerInput.h"
#include "Other/GameConfig.h"
#include "engine/core/object.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_stick.h"
#include "engine/platform/device.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using eng::input::DeviceKind;

constexpr float kEps = 1e-4f;
// Bits expected in NewOptMask. kPreparing and kStart mark a change and last for one read. kDive
// and kShooting stay up while their input is held, except that a dive keeps kShooting out.
constexpr int kPreparing = 1 << 1;
constexpr int kStart = 1 << 2;
constexpr int kDive = 1 << 11;
constexpr int kShooting = 1 << 23;

// A stick a test pushes by hand.
class HandStick : public eng::input::TouchStick {
public:
    void Push(glm::vec2 v) { SetInput(v); }
};

class PlayerControllerTest : public CombatTest {
protected:
    // Seat 1 the local player (role `role`, side factor `factor`), seats 2 and 3 opponents.
    void Match(int role = 1001, int factor = 1) {
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Seat(1, role, CombatCamp::Camp1, true, factor);
        Seat(2, 1002, CombatCamp::Camp2);
        Seat(3, 1004, CombatCamp::Camp2);
        // Keeps the wrapper and the controller in the fixture so that tests can call them
        // directly. It has to be set before Build(1), which leads to the call for seat 1; the
        // opponents get no controller.
        controllerFor = [this](int id) -> std::shared_ptr<IInputController> {
            if (id != 1)
                return nullptr;
            wrapper = std::make_shared<PlayerInput>();
            pc = std::make_shared<PlayerInputController>(wrapper);
            return pc;
        };
        Build(1);
        Build(2, {0.f, 0.f, 30.f});
        Build(3, {-8.f, 0.f, -8.f});
        CombatLogicSingleton::Instance().LocalPlayer = Of(1).system;
        // The first birth ends (and resets the controller) before a test acts.
        ASSERT_GE(FramesUntil([&] { return !Me().IsModelRunning(EModelType::Born); }), 0);
    }

    CharacterSystem& Me() { return *Of(1).system; }
    eng::input::InputSystem& In() { return engine().Input(); }
    int Pad() { return In().ScreenPadId(); }
    void Place(int id, glm::vec3 at) { Of(id).view->GetTransform().SetPosition(at); }
    // Applies queued device changes and steps the fighters once.
    InputData Next() {
        // Returns what the fighter read during the frame instead of asking the controller again,
        // because a second read would already have lost the kPreparing or kStart bit.
        Frame();
        return Me().MInputData;
    }
    // The world owns the stick through its object, and the singleton is given only a pointer, so a
    // test can destroy the object to see how the controller copes.
    HandStick& Stick(JoyType type) {
        eng::GameObject& object = world().CreateObject(type == JoyType::Move ? "Move" : "Shot");
        auto& stick = object.AddComponent<HandStick>();
        CombatLogicSingleton::Instance().RegisterFloatingJoyStick(type, &stick);
        return stick;
    }
    void UseKeyboardAndMouse() {
        // Changes a copy and swaps the pointer, so the config object that was installed before
        // stays as it was.
        auto config = std::make_shared<::GameConfig>(*GameDataMgr::Instance().GameConfig);
        config->IsRecordVideo = true;
        GameDataMgr::Instance().GameConfig = config;
    }

    std::shared_ptr<PlayerInput> wrapper;
    std::shared_ptr<PlayerInputController> pc;
};

TEST_F(PlayerControllerTest, MoveIsNormalisedAndShotRawBothTimesTheSideFactor) {
    Match(1001, -1);
    // A lock distance of 0 turns auto-aim off; a lock would replace the raw shot vector with one
    // of length 1.
    Me().ShotAutoLockDistance = 0.f;
    HandStick& move = Stick(JoyType::Move);
    HandStick& shot = Stick(JoyType::Shot);
    move.Push({0.3f, 0.4f});
    shot.Push({0.3f, 0.4f});
    InputData d = pc->GetInputData();
    // The push (0.3, 0.4) has length 0.5, so the move becomes (0.6, 0.8) and the factor -1 flips
    // it. The shot keeps its length and is only flipped.
    EXPECT_NEAR(d.MoveJoy.x, -0.6f, kEps);
    EXPECT_NEAR(d.MoveJoy.y, -0.8f, kEps);
    EXPECT_NEAR(d.ShotJoy.x, -0.3f, kEps);
    EXPECT_NEAR(d.ShotJoy.y, -0.4f, kEps);
    EXPECT_EQ(d.AIMoveTarget, glm::vec3(0.f));
    move.Push({0.f, 0.f});
    shot.Push({0.f, 0.f});
    d = pc->GetInputData();
    // A centred stick has no direction to normalise, so the result has to be exactly zero and not
    // a division by zero.
    EXPECT_EQ(d.MoveJoy, glm::vec2(0.f));
    EXPECT_EQ(d.ShotJoy, glm::vec2(0.f));
}

TEST_F(PlayerControllerTest, TheDesktopFallbackFollowsTheProfile) {
    struct Case {
        eng::PlatformProfile profile;
        bool linuxDesktop;
        bool falls;
    };
    // For the Android profile the linuxDesktop flag decides: the same profile falls back with it
    // and not without it. The Windows and browser rows fall back with the flag off.
    const Case cases[] = {
        {eng::PlatformProfile::Android, true, true},
        {eng::PlatformProfile::Android, false, false},
        {eng::PlatformProfile::IPhone, false, false},
        {eng::PlatformProfile::WindowsPlayer, false, true},
        {eng::PlatformProfile::WindowsEditor, false, true},
        {eng::PlatformProfile::Browser, false, true},
        {eng::PlatformProfile::MacEditor, false, false},
    };
    for (const Case& c : cases) {
        eng::DeviceConfig config;
        config.platform = c.profile;
        config.linuxDesktop = c.linuxDesktop;
        EXPECT_EQ(PlayerInputController::UsesDesktopFallback(eng::DeviceServices(config)), c.falls)
            << eng::PlatformSettingName(c.profile) << " " << c.linuxDesktop;
    }
}

TEST_F(PlayerControllerTest, KeysStandInOnlyForASilentStick) {
    Match(1001, -1);
    const int kb = In().AddDevice(DeviceKind::Keyboard);
    In().SetControl(kb, "w", 1.f);
    InputData d = Next();
    // The key "w" gives y = 1, and the side factor -1 turns it into -1.
    EXPECT_NEAR(d.MoveJoy.y, -1.f, kEps);
    HandStick& move = Stick(JoyType::Move);
    move.Push({1.f, 0.f});
    d = pc->GetInputData();
    // The key is still held, yet y is 0: a pushed stick replaces the keys and is not added to
    // them.
    EXPECT_NEAR(d.MoveJoy.x, -1.f, kEps);
    EXPECT_NEAR(d.MoveJoy.y, 0.f, kEps);
    // A destroyed stick reads as none.
    eng::Destroy(move.GetObject());
    Frame();
    // "w" has been down all along, so it comes through again as soon as the stick is gone.
    d = pc->GetInputData();
    EXPECT_NEAR(d.MoveJoy.y, -1.f, kEps);
}

TEST_F(PlayerControllerTest, AutoAimTakesTheBestOpponentStrictlyInsideTheCone) {
    Match();
    In().SetControl(Pad(), "right-stick", glm::vec2(0.f, 0.5f));
    Frame();
    // Ninety degrees, the exact angle between the stick's +y and an opponent at (5, 0, 0). The
    // case needs the two to be equal, to show that the comparison is strict.
    const float rightAngle = std::acos(0.f) * 57.29578f;
    struct Case {
        const char* name;
        glm::vec3 two, three;
        float distance, angle;
        glm::vec2 want;
    };
    // The offset (1, 0, 5) is about 5.1 away and 11.3 degrees off the stick, inside both the range
    // of 6 and the angle of 30. World x and z become the joystick's x and y.
    const glm::vec2 toward15 = glm::normalize(glm::vec2(1.f, 5.f));
    // In the case of the smaller angle, seat 2 at (2, 0, 5) is 21.8 degrees off and seat 3 at (-1,
    // 0, 5) only 11.3, so the later seat wins. Seat order decides only when the angles are equal.
    const Case cases[] = {
        {"out of range keeps the length", {0, 0, 7}, {0, 0, -5}, 6.f, 30.f, {0.f, 0.5f}},
        {"a lock gives length 1", {1, 0, 5}, {0, 0, -5}, 6.f, 30.f, toward15},
        {"the cone's edge is outside", {5, 0, 0}, {0, 0, -5}, 6.f, rightAngle, {0.f, 0.5f}},
        {"a tie goes to the earlier seat", {1, 0, 5}, {-1, 0, 5}, 6.f, 30.f, toward15},
        {"the smaller angle wins",
         {2, 0, 5},
         {-1, 0, 5},
         6.f,
         30.f,
         glm::normalize(glm::vec2(-1.f, 5.f))},
        {"distance 0 never aims", {1, 0, 5}, {0, 0, -5}, 0.f, 30.f, {0.f, 0.5f}},
        {"angle 0 never aims", {1, 0, 5}, {0, 0, -5}, 6.f, 0.f, {0.f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(1, glm::vec3(0.f));
        Place(2, c.two);
        Place(3, c.three);
        // The distance and its square are separate fields and setting one does not update the
        // other, so both are written for each case.
        Me().ShotAutoLockDistance = c.distance;
        Me().ShotAutoLockDistanceSqr = c.distance * c.distance;
        Me().SetShotAutoLockAngle(c.angle);
        const InputData d = pc->GetInputData();
        EXPECT_NEAR(d.ShotJoy.x, c.want.x, kEps);
        EXPECT_NEAR(d.ShotJoy.y, c.want.y, kEps);
    }
}

// Opponents come before boxes: a box is considered only when no opponent lies in the cone. The
// three steps use the same stick and move only seat 2 or break the box.
TEST_F(PlayerControllerTest, AutoAimTakesALiveBoxOnlyWithoutAnOpponentInTheCone) {
    Match();
    In().SetControl(Pad(), "right-stick", glm::vec2(0.f, 0.5f));
    Frame();
    auto row = combat_test::Blank<cfg::Ferrowick::CombatItem>();
    row.Id = "box01";
    row.Properties = {300, 0, 101, 1};
    eng::GameObject& boxObject = world().CreateObject("Box");
    boxObject.GetTransform().SetPosition({-1.f, 0.f, 4.f});
    auto& box = boxObject.AddComponent<CombatBox>();
    box.InitializeBox(&row);
    Me().ShotAutoLockDistance = 6.f;
    Me().ShotAutoLockDistanceSqr = 36.f;
    Me().SetShotAutoLockAngle(30.f);
    Place(1, glm::vec3(0.f));
    Place(3, {0.f, 0.f, -5.f});
    // Only the box in the cone: it is the aim.
    Place(2, {0.f, 0.f, 30.f});
    InputData d = pc->GetInputData();
    const glm::vec2 towardBox = glm::normalize(glm::vec2(-1.f, 4.f));
    EXPECT_NEAR(d.ShotJoy.x, towardBox.x, kEps);
    EXPECT_NEAR(d.ShotJoy.y, towardBox.y, kEps);
    // An opponent in the cone wins over the box, even at a wider angle.
    Place(2, {2.f, 0.f, 5.f});
    // Seat 2 is now 21.8 degrees off the stick and the box only 14, so picking by angle alone
    // would still give the box.
    d = pc->GetInputData();
    const glm::vec2 towardTwo = glm::normalize(glm::vec2(2.f, 5.f));
    EXPECT_NEAR(d.ShotJoy.x, towardTwo.x, kEps);
    EXPECT_NEAR(d.ShotJoy.y, towardTwo.y, kEps);
    // A broken box is no longer aimed at.
    Place(2, {0.f, 0.f, 30.f});
    // A hit of 300, equal to the first value in the row's Properties, breaks the box. With nothing
    // left in the cone the shot goes back to the raw stick and its length of 0.5.
    box.OnDamage(300);
    Frame();
    d = pc->GetInputData();
    EXPECT_NEAR(d.ShotJoy.x, 0.f, kEps);
    EXPECT_NEAR(d.ShotJoy.y, 0.5f, kEps);
}

// Follows the skill phase through one press: the press gives kPreparing once, holding gives
// nothing more, and the release gives kStart once.
TEST_F(PlayerControllerTest, TheSkillButtonPreparesAndItsReleaseStarts) {
    Match();
    In().SetControl(Pad(), "start", 1.f);
    EXPECT_EQ(Next().NewOptMask, kPreparing);
    EXPECT_EQ(pc->SkillInputType(), ESkillInputType::Prepare);
    EXPECT_EQ(Next().NewOptMask, 0);
    In().SetControl(Pad(), "start", 0.f);
    EXPECT_EQ(Next().NewOptMask, kStart);
    EXPECT_EQ(Next().NewOptMask, 0);

    // A dive during the preparation starts it in that frame; dive and shot never together.
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    In().SetControl(Pad(), "start", 1.f);
    EXPECT_EQ(Next().NewOptMask, kPreparing | kShooting);
    In().SetControl(Pad(), "select", 1.f);
    // The skill button is still down, so this start comes from the dive and not from a release.
    // The shot press is still held too, but its bit gives way to the dive.
    EXPECT_EQ(Next().NewOptMask, kDive | kStart);
    // The held skill button does not begin a second preparation after the start.
    EXPECT_EQ(Next().NewOptMask, kDive);
}

TEST_F(PlayerControllerTest, DeathAndBirthResetThePhaseWithoutAStart) {
    Match();
    In().SetControl(Pad(), "start", 1.f);
    EXPECT_EQ(Next().NewOptMask, kPreparing);
    // Disabling drops the phase while the button is still down. Otherwise the release that follows
    // would look like the end of a preparation and start the skill of a dead fighter.
    pc->DisableController(glm::vec3(0.f), glm::quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(pc->SkillInputType(), ESkillInputType::None);
    In().SetControl(Pad(), "start", 0.f);
    EXPECT_EQ(Next().NewOptMask, 0);
    pc->EnableController();
    EXPECT_EQ(pc->SkillInputType(), ESkillInputType::None);
}

TEST_F(PlayerControllerTest, TheSkillStickSchemeAimsTheBearing) {
    // The role row is changed before Match, which installs the tables and builds the fighter.
    Role(1001)->SkillCastType = cfg::Ferrowick::SkillCastType::ReleaseJoy;
    Match();
    Me().SkillAutoLockDistance = 0.f;
    In().SetControl(Pad(), "right-stick", glm::vec2(1.f, 0.f));
    Frame();
    // The stick alone never prepares: the press area does.
    EXPECT_EQ(Me().MInputData.NewOptMask, 0);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(true);
    // Read directly after the message, without a frame in between, because a frame would make its
    // own read and use up the kPreparing bit.
    InputData d = pc->GetInputData();
    EXPECT_EQ(d.NewOptMask, kPreparing);
    EXPECT_EQ(d.SkillAngle, 90.f);
    EXPECT_NEAR(d.SkillJoy.x, 1.f, kEps);
    // Held but centred: the fighter's facing.
    In().SetControl(Pad(), "right-stick", glm::vec2(0.f, 0.f));
    Frame();
    // Turning by -90 degrees about y makes the fighter face -x, which is bearing 270. It is set
    // after the frame and read at once, so no step can turn the fighter in between.
    Of(1).view->GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.f), glm::vec3(0, 1, 0)));
    d = pc->GetInputData();
    EXPECT_EQ(d.NewOptMask, 0);
    EXPECT_EQ(d.SkillAngle, 270.f);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(false);
    // The stick is still centred at the release, so the skill starts along the fighter's facing.
    d = pc->GetInputData();
    EXPECT_EQ(d.NewOptMask, kStart);
    EXPECT_EQ(d.SkillAngle, 270.f);
}

// Bearings start at +y, grow clockwise and stay in 0 to 360, so (-1, 0) gives 270 and not -90. The
// zero vector has no direction and gives 0.
TEST_F(PlayerControllerTest, BearingsAreCompassDegrees) {
    struct Case {
        glm::vec2 v;
        float want;
    };
    const Case cases[] = {{{0, 1}, 0.f},    {{1, 0}, 90.f}, {{0, -1}, 180.f},
                          {{-1, 0}, 270.f}, {{0, 0}, 0.f},  {{1, 1}, 45.f}};
    for (const Case& c : cases)
        EXPECT_NEAR(PlayerInputController::Bearing(c.v), c.want, 1e-3f) << c.v.x << "," << c.v.y;
}

// In this mode the left button shoots, the right one prepares and space dives. The bits follow the
// same rules as with the pad, so a dive here also starts the preparation and keeps out the shot.
TEST_F(PlayerControllerTest, KeyboardAndMouseModeReadsTheMouseAndSpace) {
    Match();
    UseKeyboardAndMouse();
    const int mouse = In().AddDevice(DeviceKind::Mouse);
    const int kb = In().AddDevice(DeviceKind::Keyboard);
    In().SetControl(mouse, "left", 1.f);
    EXPECT_EQ(Next().NewOptMask, kShooting);
    EXPECT_TRUE(pc->ShotJoyPressed());
    In().SetControl(mouse, "right", 1.f);
    EXPECT_EQ(Next().NewOptMask, kShooting | kPreparing);
    In().SetControl(kb, "space", 1.f);
    EXPECT_EQ(Next().NewOptMask, kDive | kStart);
    // The shot press messages do not drive this mode.
    In().SetControl(kb, "space", 0.f);
    // All the buttons are let go first, so a shooting bit in the last read could come only from
    // the message.
    In().SetControl(mouse, "left", 0.f);
    In().SetControl(mouse, "right", 0.f);
    Frame();
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    EXPECT_EQ(Next().NewOptMask, 0);
}

TEST_F(PlayerControllerTest, PressesDuringADiveAreIgnoredButReleasesLetGo) {
    Role(1001)->SkillCastType = cfg::Ferrowick::SkillCastType::ReleaseJoy;
    Match();
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(true);
    BaseCombatModel& dive = *Me().GetModel(EModelType::Dive);
    // Starts the dive on the model itself, so that no dive key is held and the last read shows
    // only what the press flags left behind.
    dive.Start();
    ASSERT_TRUE(Me().IsModelRunning(EModelType::Dive));
    // If releases were ignored during a dive as presses are, both flags would stay set, and the
    // fighter would go on shooting and preparing with no finger down.
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(false);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(false);
    EXPECT_FALSE(pc->ShotJoyPressed());
    EXPECT_FALSE(pc->SkillJoyPressed());
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    CombatEventDefine::SkillJoyPressChanged::SendEventMessage(true);
    EXPECT_FALSE(pc->ShotJoyPressed());
    EXPECT_FALSE(pc->SkillJoyPressed());
    dive.End();
    // No finger is down: neither shooting nor preparing after the dive.
    EXPECT_EQ(pc->GetInputData().NewOptMask, 0);
}

// The press messages carry no fighter, so each controller has to decide whether it is meant. One
// without a fighter and one bound to an opponent both stay unpressed, while the local player's
// reacts.
TEST_F(PlayerControllerTest, APressForAnotherFighterOrNoneIsIgnored) {
    Match();
    auto other = std::make_shared<PlayerInputController>(std::make_shared<PlayerInput>());
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    EXPECT_FALSE(other->ShotJoyPressed());
    other->InitializeInputController(Of(2).system);
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    EXPECT_FALSE(other->ShotJoyPressed());
    EXPECT_TRUE(pc->ShotJoyPressed());
    // Disposing takes its listeners off the shared messages before the controller goes out of
    // scope.
    other->Dispose();
}

TEST_F(PlayerControllerTest, AMissingIndicatorTemplateIsLoggedUnlessTheControllerIsGone) {
    Role(1001)->ShotIndicator = "Pfb_NoSuchShotIndicator";
    Role(1001)->SkillIndicator = "Pfb_NoSuchSkillIndicator";
    Match();
    // The indicators load over several frames, so the errors are looked for only after a few
    // steps. A failed load leaves the getters at null and is logged once for each indicator.
    Frame(5);
    EXPECT_EQ(Logged(eng::LogType::Error, "----_initializeShotIndicator----"), 1);
    EXPECT_EQ(Logged(eng::LogType::Error, "----_initializeSkillIndicator----"), 1);
    EXPECT_EQ(pc->ShotIndicatorOf(), nullptr);
    EXPECT_EQ(pc->SkillIndicatorOf(), nullptr);
}

TEST_F(PlayerControllerTest, TheIndicatorLoadsUnderTheViewUnlessTheControllerIsDisposedFirst) {
    // The template below names its component by type, so the combat types have to be registered
    // before it is loaded.
    RegisterCombatTypes(engine().Types());
    content.Write("Bundles/Combat/Pfb_TestAim.template.json",
                  R"({"objects": [{"id": 1, "name": "Pfb_TestAim", "components": [
                      {"id": 2, "type": "Marrowfen.Quillory.ShotIndicator"}]}]})");
    Role(1001)->ShotIndicator = "Pfb_TestAim";
    PrepareEffects({});
    Match();
    ASSERT_NE(pc->ShotIndicatorOf(), nullptr);
    EXPECT_EQ(&pc->ShotIndicatorComponent()->GetTransform().Parent()->GetObject(),
              &Of(1).view->GetObject());
    // A second controller disposed before its load completes: the instance never comes.
    auto late = std::make_shared<PlayerInputController>(std::make_shared<PlayerInput>());
    // Counts the indicators directly under the local player's view. The late controller is bound
    // to the same fighter, so an instance that slipped through would raise the count from 1 to 2.
    const auto under = [&] {
        int n = 0;
        for (eng::Transform* child : Of(1).view->GetTransform().Children())
            n += child->GetObject().GetComponent<ShotIndicator>() != nullptr ? 1 : 0;
        return n;
    };
    EXPECT_EQ(under(), 1);
    late->InitializeInputController(Of(1).system);
    // No frame runs between the two calls, so the load is still pending when the controller goes;
    // the frames after it give a late instance the chance to show up.
    late->Dispose();
    Frame(10);
    EXPECT_EQ(late->ShotIndicatorOf(), nullptr);
    EXPECT_EQ(under(), 1);
}

TEST_F(PlayerControllerTest, DisposeDisablesTheActionsAndDropsTheListeners) {
    Match();
    // The controller lets go of its wrapper on Dispose, so a second reference is needed to look at
    // the asset afterwards.
    auto kept = wrapper;
    pc->Dispose();
    EXPECT_EQ(pc->MPlayerInput(), nullptr);
    EXPECT_TRUE(kept->asset->IsDisposed());
    CombatEventDefine::ShotJoyPressChanged::SendEventMessage(true);
    EXPECT_FALSE(pc->ShotJoyPressed());
    // A disposed controller can still be read and gives an empty mask.
    EXPECT_EQ(pc->GetInputData().NewOptMask, 0);
}

}  // namespace
