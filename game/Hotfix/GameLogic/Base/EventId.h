#pragma once

namespace Marrowfen::Quillory {

// Ids of the game's own events on the event centre. The suffix gives the parameters by position:
// _0f one float, _0i one int, _0o one object, _0b one bool, _0i_1o an int then an object; no
// suffix means none, except ShowCombatUI and ForbidCombatOperation (one bool) and ShowBornEffect
// (one int, the player id).
class EventId {
public:
    static constexpr int LeaveCombatSceneEventArgs = 5;
    static constexpr int UpdateCombatCountdownArgs_0f = 6;
    static constexpr int PrepareSettlement = 7;
    static constexpr int TobeEndCombat = 8;
    static constexpr int StartSkillCD_0f = 10;
    static constexpr int RegisterTimelinePlayable_0o = 21;
    static constexpr int OnRoleSelectChagned_0i = 22;
    static constexpr int OnEnterRoleUI = 23;
    static constexpr int OnReturnMainCityFromRoleUI = 24;
    static constexpr int WaitForSettlement = 27;
    static constexpr int ShowCombatUI = 31;
    static constexpr int ForbidCombatOperation = 36;
    static constexpr int RegisterCharacterToCameraHolder_0i_1o = 41;
    static constexpr int OpenSettingUI = 42;
    static constexpr int ShowCombatAvatar = 47;
    static constexpr int StartAim = 50;
    static constexpr int EndAim = 51;
    static constexpr int PlayDiveAudio01 = 61;
    static constexpr int PlayDiveAudio02 = 62;
    static constexpr int PlayRifleFire01 = 63;
    static constexpr int PlayRifleFire02 = 64;
    static constexpr int PlaySniperFire01 = 65;
    static constexpr int PlaySniperFire02 = 66;
    static constexpr int BreakRole03Skill = 72;
    static constexpr int ShowBornEffect = 80;
    static constexpr int New_ShotJoyPress_0b = 1001;
};

}  // namespace Marrowfen::Quillory
