/*
 * Sends combat messages through their static SendEventMessage and checks what the listeners see:
 * the order they run in, what a repeated add does, and which field an argument lands in. Listeners
 * are registered in a local ListenerGroup and either append to the fixture's shared calls list or
 * copy the message into a local variable. Delivery happens inside the send call, so a test can
 * check the result on the next line without running a frame.
 */
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "support/engine_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
namespace CE = Marrowfen::Quillory::CombatEventDefine;

class CombatMessages : public EngineTest {
protected:
    std::vector<std::string> calls;
    // The name is captured by value because the delegate is called after this parameter has gone.
    // The flag is written into the text, so one entry such as "second:true" shows both who heard
    // and what was sent.
    eng::Delegate<void(const CE::ShowHpBar&)> Listener(const void* key, std::string name) {
        return {key, name, [this, name](const CE::ShowHpBar& m) {
                    calls.push_back(name + (m.MIsShow ? ":true" : ":false"));
                }};
    }
};

TEST_F(CombatMessages, TheMostRecentListenerHearsFirstAndATwiceAddedListenerOnce) {
    eng::ListenerGroup group;
    int a = 0, b = 0;
    group.Add<CE::ShowHpBar>(Listener(&a, "first"));
    group.Add<CE::ShowHpBar>(Listener(&b, "second"));
    // Same key and name as the first add. The entry also keeps its old place: if this add moved it
    // to the front, "first:true" would come before "second:true".
    group.Add<CE::ShowHpBar>(Listener(&a, "first"));
    CE::ShowHpBar::SendEventMessage(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"second:true", "first:true"}));
    group.RemoveAllListener();
    CE::ShowHpBar::SendEventMessage(false);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(CombatMessages,
       ASendWithoutListenersLeavesNoTraceAndANestedSendArrivesBeforeTheOuterReturns) {
    CE::WaitForSettlement::SendEventMessage();
    EXPECT_EQ(engine().Bus().ListenerCount<CE::WaitForSettlement>(), 0);

    eng::ListenerGroup group;
    int key = 0;
    group.Add<CE::StartCombat>(
        eng::Delegate<void(const CE::StartCombat&)>(&key, "outer", [this](const CE::StartCombat&) {
            calls.push_back("outer-begin");
            // Sent from within the StartCombat listener, so "inner:true" can land between the two
            // outer marks only if the bus delivers at once instead of queueing.
            CE::ShowHpBar::SendEventMessage(true);
            calls.push_back("outer-end");
        }));
    group.Add<CE::ShowHpBar>(Listener(&key, "inner"));
    CE::StartCombat::SendEventMessage();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer-begin", "inner:true", "outer-end"}));
}

TEST_F(CombatMessages, PayloadsArriveInFieldOrderAndTheSpeedLinesTypeStaysZero) {
    eng::ListenerGroup group;
    int key = 0;
    CE::ShowScreenSpeedEft speed;
    CE::BroadcastKillInfo kill;
    CE::SkillCastingChanged casting;
    CE::TriggerGuide guide;
    group.Add<CE::ShowScreenSpeedEft>(eng::Delegate<void(const CE::ShowScreenSpeedEft&)>(
        &key, "speed", [&speed](const CE::ShowScreenSpeedEft& m) { speed = m; }));
    group.Add<CE::BroadcastKillInfo>(eng::Delegate<void(const CE::BroadcastKillInfo&)>(
        &key, "kill", [&kill](const CE::BroadcastKillInfo& m) { kill = m; }));
    group.Add<CE::SkillCastingChanged>(eng::Delegate<void(const CE::SkillCastingChanged&)>(
        &key, "cast", [&casting](const CE::SkillCastingChanged& m) { casting = m; }));
    group.Add<CE::TriggerGuide>(eng::Delegate<void(const CE::TriggerGuide&)>(
        &key, "guide", [&guide](const CE::TriggerGuide& m) { guide = m; }));

    CE::ShowScreenSpeedEft::SendEventMessage(true);
    // The two camps differ, as do the two numbers in the next send, so swapped arguments would
    // fail the checks.
    CE::BroadcastKillInfo::SendEventMessage("atk", "victim", CombatCamp::Camp2, CombatCamp::Camp1);
    CE::SkillCastingChanged::SendEventMessage(true, 4, 10012);
    CE::TriggerGuide::SendEventMessage(GuideState::DiveFinish, true);

    EXPECT_TRUE(speed.MIsShow);
    EXPECT_EQ(speed.MType, 0);
    EXPECT_EQ(kill.MAtkerName, "atk");
    EXPECT_EQ(kill.MVictimName, "victim");
    EXPECT_EQ(kill.MAtkerCamp, CombatCamp::Camp2);
    EXPECT_EQ(kill.MVictimCamp, CombatCamp::Camp1);
    EXPECT_TRUE(casting.MIsStart);
    EXPECT_EQ(casting.MCharId, 4);
    EXPECT_EQ(casting.MSkillId, 10012);
    EXPECT_EQ(guide.MState, GuideState::DiveFinish);
    EXPECT_TRUE(guide.MIsStart);
}

}  // namespace
