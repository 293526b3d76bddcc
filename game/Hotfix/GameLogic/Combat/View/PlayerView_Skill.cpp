// What the role's skill clips and the skill state model ask of the view: the skill animator
// parameters, the skill sounds, the skill bullets of roles 1001 and 1006 and camera shakes.
#include <cctype>
#include <charconv>
#include <string_view>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"

namespace Marrowfen::Quillory {

namespace {

constexpr int kRoleKeepsMoveInSkill = 1003;
constexpr int kRoleShotSkill = 1001;
constexpr int kRoleThrowSkill = 1006;

// Returns 0 when the system or its config row is absent. None of the role constants is 0, so
// callers can compare the result without a null check of their own.
int RoleId(const std::shared_ptr<CharacterSystem>& system) {
    const cfg::Ferrowick::Role* role = system ? system->RoleCfg() : nullptr;
    return role != nullptr ? role->Id : 0;
}

// A whole 32-bit number with an optional sign, spaces around it allowed.
std::optional<int> ParseWholeNumber(std::string_view text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // std::from_chars accepts a leading minus but not a plus, so the plus is removed by hand.
    // Without the second test "+-5" would lose its plus and pass as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first character that is not a digit, so the end must be reached as
    // well: "12x" and "7.5" give nothing. A number beyond the int range, such as 3000000000, comes
    // back as an error and also gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

void PlayerView::StartSkill() {
    eng::Animator* animator = playerAnimator.Get();
    if (animator == nullptr)
        return;
    // Role 1003 keeps whatever value Move had; the other roles, and a view without a config row,
    // have it cleared before the skill parameters go up.
    if (RoleId(mCharacterSystem) != kRoleKeepsMoveInSkill)
        animator->SetBool("Move", false);
    animator->SetBool("Skill", true);
    animator->SetTrigger("SkillTrigger");
}

void PlayerView::StopSkill() {
    if (eng::Animator* animator = playerAnimator.Get()) {
        animator->SetBool("Skill", false);
        // Drops a trigger that no transition has consumed yet, so it cannot start the skill again
        // after this stop.
        animator->ResetTrigger("SkillTrigger");
    }
}

void PlayerView::OnSkillCastEnd() {
    StopSkill();
}

void PlayerView::OnSkillShotOnce() {
    if (!mCharacterSystem)
        return;
    // Roles other than 1001 and 1006 fire nothing from this event.
    const int role = RoleId(mCharacterSystem);
    if (role == kRoleThrowSkill)
        mCharacterSystem->StartShot1006SkillBullet();
    else if (role == kRoleShotSkill)
        mCharacterSystem->StartShot1001SkillBullet();
}

void PlayerView::OnMakeCameraShake(const std::string& text) {
    // Text that is not a whole number sends no shake: " 7 " sends 7, while an empty argument is
    // ignored.
    if (const std::optional<int> id = ParseWholeNumber(text))
        CombatEventDefine::FireCameraShake::SendEventMessage(*id);
}

// The volume is taken from the audio table, so an id without a row there stays silent, as does a
// call made before the tables are loaded.
void PlayerView::PlaySkillSound(const std::string& audioId) {
    if (audioId.empty() || GameAudioMgr::Instance == nullptr)
        return;
    const GameDataMgr& data = GameDataMgr::Instance();
    if (!data.ConfigTables)
        return;
    // The first row of that id in table order, as the table lists them.
    for (const cfg::Ferrowick::Audio* row : data.ConfigTables->TbAudio().DataList()) {
        if (row->Id == audioId) {
            GameAudioMgr::Instance->PlayCombatAudio(audioId, GetTransform().Position(), 1,
                                                    row->Volume);
            return;
        }
    }
}

void PlayerView::SkillDeploy() {
    if (const cfg::Ferrowick::Role* role = mCharacterSystem ? mCharacterSystem->RoleCfg() : nullptr)
        PlaySkillSound(role->SkillExpandSfx);
}

void PlayerView::SkillCastSfx() {
    if (const cfg::Ferrowick::Role* role = mCharacterSystem ? mCharacterSystem->RoleCfg() : nullptr)
        PlaySkillSound(role->SkillSfx);
}

// Unlike SkillCastSfx, this plays SkillSfx at a fixed volume of 1 and does not consult the audio
// table, so the row's Volume has no effect here.
void PlayerView::SkillHitSfx() {
    const cfg::Ferrowick::Role* role = mCharacterSystem ? mCharacterSystem->RoleCfg() : nullptr;
    if (role != nullptr && !role->SkillSfx.empty() && GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayCombatAudio(role->SkillSfx, GetTransform().Position(), 1, 1.f);
}

}  // namespace Marrowfen::Quillory
