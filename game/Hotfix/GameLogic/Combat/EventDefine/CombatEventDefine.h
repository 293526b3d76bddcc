#pragma once

#include <memory>
#include <string>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "Hotfix/GameLogic/Combat/Guide/GuideState.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

class CharacterSystem;

// The typed messages of combat, sent synchronously on the engine's bus: each SendEventMessage
// builds one from its arguments (in field order) and delivers it at once to the listeners of
// its class, the most recently added first. With no engine (or no listener) nothing happens.
namespace CombatEventDefine {

// The fight has started.
class StartCombat : public eng::Message {
public:
    static void SendEventMessage();
};

// The shot stick is pressed (true) or released.
class ShotJoyPressChanged : public eng::Message {
public:
    bool MCurPressed = false;
    static void SendEventMessage(bool curPressed);
};

// The skill stick is pressed or released.
class SkillJoyPressChanged : public eng::Message {
public:
    bool MCurPressed = false;
    static void SendEventMessage(bool curPressed);
};

// A fighter starts or ends casting a skill.
class SkillCastingChanged : public eng::Message {
public:
    bool MIsStart = false;
    int MCharId = 0;
    int MSkillId = 0;
    static void SendEventMessage(bool isStart, int charId, int skillId);
};

// A fighter's attributes were recomputed after a buff change.
class OnAttributeValueChangedByBuff : public eng::Message {
public:
    static void SendEventMessage();
};

// A bot's move speed changed.
class OnAIMoveSpeedChanged : public eng::Message {
public:
    int MId = 0;
    float MMoveSpeed = 0.f;
    static void SendEventMessage(int id, float moveSpeed);
};

// The camera should follow this fighter.
class SetFollowTarget : public eng::Message {
public:
    eng::Ref<eng::Transform> MTarget;
    static void SendEventMessage(eng::Ref<eng::Transform> target);
};

// Shake the combat camera with the shake settings of that game-config row.
class FireCameraShake : public eng::Message {
public:
    int MConfigId = 0;
    static void SendEventMessage(int configId);
};

// The match has ended; the settlement follows.
class WaitForSettlement : public eng::Message {
public:
    static void SendEventMessage();
};

// Show the splash result bar.
class ShowCombatProgResult : public eng::Message {
public:
    static void SendEventMessage();
};

// Show or hide the side-coloured frame around the screen.
class ShowScreenFrameEft : public eng::Message {
public:
    bool MIsShow = false;
    static void SendEventMessage(bool isShow);
};

// Show or hide speed lines; the send leaves MType 0.
class ShowScreenSpeedEft : public eng::Message {
public:
    bool MIsShow = false;
    int MType = 0;
    static void SendEventMessage(bool isShow);
};

// Show or hide the fighters' head bars.
class ShowHpBar : public eng::Message {
public:
    bool MIsShow = false;
    static void SendEventMessage(bool isShow);
};

// The local player is dead and revives after this many seconds.
class WaitForRevive : public eng::Message {
public:
    float MWaitSeconds = 0.f;
    static void SendEventMessage(float waitSeconds);
};

// One kill for the kill feed.
class BroadcastKillInfo : public eng::Message {
public:
    std::string MAtkerName;
    std::string MVictimName;
    CombatCamp MAtkerCamp = CombatCamp::None;
    CombatCamp MVictimCamp = CombatCamp::None;
    static void SendEventMessage(std::string atkerName, std::string victimName,
                                 CombatCamp atkerCamp, CombatCamp victimCamp);
};

// The local player's series of kills less than 5 s apart, from 2.
class BroadcastMultipyKill : public eng::Message {
public:
    int MKillNum = 0;
    CombatCamp MAtkerCamp = CombatCamp::None;
    static void SendEventMessage(int killNum, CombatCamp atkerCamp);
};

// The local player entered a guide trigger volume.
class TryTriggerGuide : public eng::Message {
public:
    GuideState MState = GuideState::None;
    bool MIsStart = false;
    static void SendEventMessage(GuideState state, bool isStart);
};

// A step of the beginner guide starts (true) or ends (false).
class TriggerGuide : public eng::Message {
public:
    GuideState MState = GuideState::None;
    bool MIsStart = false;
    static void SendEventMessage(GuideState state, bool isStart);
};

// A fighter died; the id is its role level id.
class OnRoleDead : public eng::Message {
public:
    std::shared_ptr<CharacterSystem> MCharacter;
    int MRoleConfigId = 0;
    static void SendEventMessage(std::shared_ptr<CharacterSystem> character, int roleConfigId);
};

// The player used the skill in the beginner match.
class OnRoleCastSkillSuccess : public eng::Message {
public:
    static void SendEventMessage();
};

// The game is paused (true) or resumed (false) by the settings screen.
class OnPauseGame : public eng::Message {
public:
    bool MIsPause = false;
    static void SendEventMessage(bool isPause);
};

// Fighters still standing in the brawl.
class UpdateLeftPlayerNum : public eng::Message {
public:
    int MLeftNum = 0;
    static void SendEventMessage(int leftNum);
};

}  // namespace CombatEventDefine

}  // namespace Marrowfen::Quillory
