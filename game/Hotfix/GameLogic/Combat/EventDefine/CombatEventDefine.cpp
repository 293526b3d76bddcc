/*
 * Every SendEventMessage fills a local instance of its own class and hands it to the one Send
 * helper, which alone talks to the engine's bus. The instance is gone once the call returns, so a
 * listener that wants the data later has to copy it out of the message. A field that a send does
 * not assign keeps its header default, so a new field needs both a parameter and an assignment
 * here.
 */
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"

#include <utility>

#include "engine/core/engine.h"

namespace Marrowfen::Quillory::CombatEventDefine {

namespace {
void Send(const eng::Message& message) {
    // The engine is looked up anew on each send, so a message sent while there is none is dropped,
    // not queued for a later one.
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Bus().Send(message);
}
}  // namespace

void StartCombat::SendEventMessage() {
    StartCombat message;
    Send(message);
}

void ShotJoyPressChanged::SendEventMessage(bool curPressed) {
    ShotJoyPressChanged message;
    message.MCurPressed = curPressed;
    Send(message);
}

void SkillJoyPressChanged::SendEventMessage(bool curPressed) {
    SkillJoyPressChanged message;
    message.MCurPressed = curPressed;
    Send(message);
}

// charId and skillId are both int, so swapping them still compiles; keep the fighter first.
void SkillCastingChanged::SendEventMessage(bool isStart, int charId, int skillId) {
    SkillCastingChanged message;
    message.MIsStart = isStart;
    message.MCharId = charId;
    message.MSkillId = skillId;
    Send(message);
}

void OnAttributeValueChangedByBuff::SendEventMessage() {
    OnAttributeValueChangedByBuff message;
    Send(message);
}

void OnAIMoveSpeedChanged::SendEventMessage(int id, float moveSpeed) {
    OnAIMoveSpeedChanged message;
    message.MId = id;
    message.MMoveSpeed = moveSpeed;
    Send(message);
}

void SetFollowTarget::SendEventMessage(eng::Ref<eng::Transform> target) {
    SetFollowTarget message;
    // target is already this call's own copy, so moving it saves a second one.
    message.MTarget = std::move(target);
    Send(message);
}

void FireCameraShake::SendEventMessage(int configId) {
    FireCameraShake message;
    message.MConfigId = configId;
    Send(message);
}

void WaitForSettlement::SendEventMessage() {
    WaitForSettlement message;
    Send(message);
}

void ShowCombatProgResult::SendEventMessage() {
    ShowCombatProgResult message;
    Send(message);
}

void ShowScreenFrameEft::SendEventMessage(bool isShow) {
    ShowScreenFrameEft message;
    message.MIsShow = isShow;
    Send(message);
}

void ShowScreenSpeedEft::SendEventMessage(bool isShow) {
    ShowScreenSpeedEft message;
    message.MIsShow = isShow;
    Send(message);
}

void ShowHpBar::SendEventMessage(bool isShow) {
    ShowHpBar message;
    message.MIsShow = isShow;
    Send(message);
}

void WaitForRevive::SendEventMessage(float waitSeconds) {
    WaitForRevive message;
    message.MWaitSeconds = waitSeconds;
    Send(message);
}

// Names and camps come in same-typed pairs, attacker before victim; a swapped pair compiles and
// reports the kill the wrong way round.
void BroadcastKillInfo::SendEventMessage(std::string atkerName, std::string victimName,
                                         CombatCamp atkerCamp, CombatCamp victimCamp) {
    BroadcastKillInfo message;
    message.MAtkerName = std::move(atkerName);
    message.MVictimName = std::move(victimName);
    message.MAtkerCamp = atkerCamp;
    message.MVictimCamp = victimCamp;
    Send(message);
}

void BroadcastMultipyKill::SendEventMessage(int killNum, CombatCamp atkerCamp) {
    BroadcastMultipyKill message;
    message.MKillNum = killNum;
    message.MAtkerCamp = atkerCamp;
    Send(message);
}

// This is only a request: GuideDirector checks it against its current step and answers with
// TriggerGuide when it moves on.
void TryTriggerGuide::SendEventMessage(GuideState state, bool isStart) {
    TryTriggerGuide message;
    message.MState = state;
    message.MIsStart = isStart;
    Send(message);
}

void TriggerGuide::SendEventMessage(GuideState state, bool isStart) {
    TriggerGuide message;
    message.MState = state;
    message.MIsStart = isStart;
    Send(message);
}

void OnRoleDead::SendEventMessage(std::shared_ptr<CharacterSystem> character, int roleConfigId) {
    OnRoleDead message;
    // The message shares ownership, so the fighter outlives the delivery even if a listener drops
    // the other references.
    message.MCharacter = std::move(character);
    message.MRoleConfigId = roleConfigId;
    Send(message);
}

void OnRoleCastSkillSuccess::SendEventMessage() {
    OnRoleCastSkillSuccess message;
    Send(message);
}

void OnPauseGame::SendEventMessage(bool isPause) {
    OnPauseGame message;
    message.MIsPause = isPause;
    Send(message);
}

void UpdateLeftPlayerNum::SendEventMessage(int leftNum) {
    UpdateLeftPlayerNum message;
    message.MLeftNum = leftNum;
    Send(message);
}

}  // namespace Marrowfen::Quillory::CombatEventDefine
