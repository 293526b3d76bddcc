/*
 * Tests the on-screen sticks and press areas of combat input. The fixture listens for shot, skill
 * and tip messages and appends a short text for each to one list, so a test can compare number and
 * order at once. Stick tests build a stick, step once so that it starts, and advance the time past
 * its registration delay before they send touches. The press-area tests call the pointer handlers
 * directly and need no canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/Base/ShotJoyPressHandle.h"
#include "Hotfix/GameLogic/Combat/Base/SkillJoyPressHandle.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/InputSystem/FloatingJoystick.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/core/message_bus.h"
#include "engine/core/object.h"
#include "engine/ui/events.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using eng::ui::PointerInput;

class FloatingSticks : public UiTest {
protected:
    FloatingSticks() {
        group_.Add<CombatEventDefine::ShotJoyPressChanged>(
            eng::Delegate<void(const CombatEventDefine::ShotJoyPressChanged&)>(
                this, "shot", [this](const auto& m) {
                    heard.push_back(std::string("shot ") + (m.MCurPressed ? "down" : "up"));
                }));
        group_.Add<CombatEventDefine::SkillJoyPressChanged>(
            eng::Delegate<void(const CombatEventDefine::SkillJoyPressChanged&)>(
                this, "skill", [this](const auto& m) {
                    heard.push_back(std::string("skill ") + (m.MCurPressed ? "down" : "up"));
                }));
        group_.Add<UIEventDefine::ShowTipMsg>(eng::Delegate<void(const UIEventDefine::ShowTipMsg&)>(
            this, "tip", [this](const auto& m) { heard.push_back("tip " + m.MText); }));
    }
    // The delegates capture this, so they are removed before the members go; a later message would
    // otherwise write to a destroyed list.
    ~FloatingSticks() override { group_.RemoveAllListener(); }

    // A touch area over the left (or right) half with its background at the bottom corner.
    FloatingJoystick& Stick(JoyType type) {
        eng::ui::Canvas& canvas = MakeCanvas("Canvas");
        const bool move = type == JoyType::Move;
        eng::GameObject& area =
            MakeImage(canvas.GetObject(), "Area", {move ? -480.f : 480.f, 0.f}, {960, 1080})
                .GetObject();
        eng::GameObject& bg = MakeBox(area, "Bg", {0, 0}, {300, 300});
        const glm::vec2 corner(move ? 0.f : 1.f, 0.f);
        eng::ui::BoxOf(bg).SetAnchorMin(corner);
        eng::ui::BoxOf(bg).SetAnchorMax(corner);
        eng::GameObject& handle = MakeBox(bg, "Handle", {0, 0}, {120, 120});
        // The type and both boxes are set after the component is added, so they have to be in
        // place before the first Step.
        auto& stick = area.AddComponent<FloatingJoystick>();
        stick.mJoyType = type;
        stick.SetBackground(&eng::ui::BoxOf(bg));
        stick.SetHandle(&eng::ui::BoxOf(handle));
        return stick;
    }

    std::vector<std::string> heard;

private:
    eng::ListenerGroup group_;
};

TEST_F(FloatingSticks, AStickRegistersATenthOfASecondAfterItStarts) {
    for (JoyType type : {JoyType::Move, JoyType::Shot}) {
        FloatingJoystick& stick = Stick(type);
        CombatLogicSingleton& match = CombatLogicSingleton::Instance();
        Step();
        // 0.05 s stays below the 0.1 s delay; the 0.1 s added further down brings the total to at
        // least 0.15 s, past it.
        StepSeconds(0.05);
        eng::Component* registered =
            type == JoyType::Move ? match.MoveJoyStick() : match.ShotJoyStick();
        EXPECT_EQ(registered, nullptr);
        StepSeconds(0.1);
        registered = type == JoyType::Move ? match.MoveJoyStick() : match.ShotJoyStick();
        EXPECT_EQ(registered, &stick);
        // Positions count from the corner the background is anchored to, so 400 units inward is
        // +400 from the left corner and -400 from the right one.
        const glm::vec2 rest(type == JoyType::Move ? 400.f : -400.f, 400.f);
        EXPECT_EQ(stick.fixedPosition, rest);
        EXPECT_EQ(stick.Background()->AnchoredPosition(), rest);
    }
}

TEST_F(FloatingSticks, ADestroyedStickNeverRegisters) {
    FloatingJoystick& stick = Stick(JoyType::Move);
    CombatLogicSingleton& match = CombatLogicSingleton::Instance();
    Step();
    // Destroyed after its start but before the delay is over, so the pending registration has to
    // be dropped with the object.
    eng::Destroy(stick.GetObject());
    StepSeconds(0.3);
    EXPECT_EQ(match.MoveJoyStick(), nullptr);
}

TEST_F(FloatingSticks, ThePressMovesTheBackgroundUnderTheFingerAndTheReleaseBack) {
    FloatingJoystick& stick = Stick(JoyType::Move);
    Step();
    StepSeconds(0.15);
    PointerInput& pointers = PointerInput::Instance();
    pointers.Down({300, 500}, 1);
    // The handle is measured from the touch: no deflection yet.
    EXPECT_EQ(stick.Direction(), glm::vec2(0.f));
    EXPECT_NEAR(stick.Background()->AnchoredPosition().x, 300.f, 1e-3f);
    EXPECT_NEAR(stick.Background()->AnchoredPosition().y, 500.f, 1e-3f);
    // The finger goes up 150 units from the touch at 500, half of the 300-unit background, which
    // is full deflection.
    pointers.Move({300, 650}, 1);
    EXPECT_NEAR(stick.Vertical(), 1.f, 1e-4f);
    pointers.Up({300, 650}, 1);
    EXPECT_EQ(stick.Direction(), glm::vec2(0.f));
    EXPECT_EQ(stick.Background()->AnchoredPosition(), stick.fixedPosition);
}

TEST_F(FloatingSticks, TheShotAreaSendsOneMessagePerPressAndRelease) {
    eng::GameObject& area = world().CreateObject("Area");
    auto& handle = area.AddComponent<ShotJoyPressHandle>();
    // The shot area is expected to report presses even while combat is paused.
    CombatLogicSingleton::Instance().PauseCombat(true);
    eng::ui::PointerEventData e;
    handle.OnPointerDown(e);
    handle.OnPointerUp(e);
    // The shot area keeps no press state for releases: a second release sends a second message,
    // unlike the skill area below.
    handle.OnPointerUp(e);
    EXPECT_EQ(heard, (std::vector<std::string>{"shot down", "shot up", "shot up"}));
}

TEST_F(FloatingSticks, TheSkillAreaRefusesAPressWhileCoolingDown) {
    eng::GameObject& area = world().CreateObject("Area");
    // The new mask is active, which the handler reads as cooling down: the first press yields a
    // tip and its release sends nothing. Once the mask is off, a press prepares the skill, and the
    // first release uses that up, so the second stays silent.
    eng::GameObject& mask = world().CreateObject("Mask", &area.GetTransform());
    auto& handle = area.AddComponent<SkillJoyPressHandle>();
    handle.cdMask = eng::Ref<eng::GameObject>(&mask);
    eng::ui::PointerEventData e;
    handle.OnPointerDown(e);
    EXPECT_FALSE(handle.hasPrepare);
    handle.OnPointerUp(e);
    mask.SetActive(false);
    handle.OnPointerDown(e);
    EXPECT_TRUE(handle.hasPrepare);
    handle.OnPointerUp(e);
    handle.OnPointerUp(e);
    EXPECT_EQ(heard, (std::vector<std::string>{"tip Cd中...", "skill down", "skill up"}));
}

}  // namespace
