/*
 * Runs a fighter's buffs from attach to end and keeps its current attributes in step with them. A
 * buff starts at once or waits out its delay; its start adds the row's changes to running sums,
 * its end subtracts them, and both then rebuild the current values. A start can kill the fighter,
 * which re-enters this code through ClearAllBuff(), so the frame walks and AttachBuff() check
 * their state again afterwards. _initializeAttribute() has to come first, because it fills the
 * base record and empties the buff lists.
 */
#include <charconv>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/EventDefine/CombatEventDefine.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "engine/log/log.h"

// Attributes and buffs: the base record from the role level and the worn skins, the flat and
// percent sums of the running buffs, and the current record recomputed from the three.

namespace Marrowfen::Quillory {

namespace F = cfg::Ferrowick;

namespace {

constexpr float P = StaticValue::Percentage;

const F::Buff* BuffRow(int id) {
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    return tables != nullptr ? tables->TbBuff().GetOrDefault(id) : nullptr;
}

// base + flat + ceil(P × (base × percent)); the product of the two ints in 64 bits.
int IntAttribute(int base, int flat, int percent) {
    // The widened product keeps a large base times percent from overflowing int. Rounding is
    // upward, so a percentage part of 2.1 adds 3 while -2.1 takes away only 2.
    const auto product = static_cast<std::int64_t>(base) * percent;
    return base + flat + static_cast<int>(std::ceil(P * static_cast<float>(product)));
}

// base + flat + (int)ceil(base × percent × P): the percentage part is a whole number.
float FloatAttribute(float base, float flat, float percent) {
    // A part of 0.25 therefore raises a speed of 5 to 6, while -0.25 rounds up to 0 and leaves it
    // at 5.
    return base + flat + static_cast<float>(static_cast<int>(std::ceil(base * percent * P)));
}

glm::vec3 PositionOf(const CharacterSystem& system) {
    PlayerView* view = system.MPlayerView();
    return view != nullptr ? view->GetTransform().Position() : glm::vec3(0.f);
}

void ShowEffects(const std::vector<std::string>& keys, PlayerView* view) {
    if (view == nullptr)
        return;
    for (const std::string& key : keys)
        EffectManager::Instance().ShowPlayerEffectAsync(key, view, 1.f).Forget();
}

void DropItem(int itemId, glm::vec3 position) {
    if (CombatLogicSingleton::isInstanceAlive())
        CombatLogicSingleton::Instance().CreateDropItem(itemId, 1, position).Forget();
}

}  // namespace

void CharacterSystem::_initializeAttribute() {
    mWaitingBuffList.clear();
    mRunningBuffList.clear();
    mNormalAttribute = {};
    mChangeValueAttribute = {};
    mChangePercentageAttribute = {};
    MAttribute = {};
    if (levelCfg == nullptr)
        return;
    mNormalAttribute.CurHp = levelCfg->MaxHp;
    mNormalAttribute.MaxHp = levelCfg->MaxHp;
    mNormalAttribute.Atk = levelCfg->Atk;
    mNormalAttribute.AtkSpeed = levelCfg->AtkSpeed;
    mNormalAttribute.NormalMoveSpeed = levelCfg->NormalMoveSpeed;
    mNormalAttribute.DiveMoveSpeed = levelCfg->DiveMoveSpeed;
    mNormalAttribute.SkillMoveSpeed = levelCfg->SkillMoveSpeed;
    mNormalAttribute.DiveCureSpeed = levelCfg->DiveCureSpeed;
    GameDataMgr& data = GameDataMgr::Instance();
    int hp = 0;
    int atk = 0;
    float moveSpeed = 0.f;
    // Outfit bonuses go into the base record, so buff percentages cover them too: a base of 1000
    // with 100 from skins makes a percentage work on 1100.
    data.GetOutfitAddedValues(levelCfg->Id, data.MRoomData().GetRoleNewSkinDic(MId), hp, atk,
                              moveSpeed);
    mNormalAttribute.MaxHp += hp;
    mNormalAttribute.Atk += atk;
    mNormalAttribute.NormalMoveSpeed += moveSpeed;
    MAttribute = mNormalAttribute;
    MAttribute.CurHp = 0;
}

// Recomputes from the base each time instead of adjusting the last result, so rounding does not
// build up as buffs come and go. Percentages of several buffs are summed before they are applied,
// not compounded.
void CharacterSystem::_updateAttributeValues() {
    const int oldMaxHp = MAttribute.MaxHp;
    const CombatAttributes& b = mNormalAttribute;
    const CombatAttributes& v = mChangeValueAttribute;
    const CombatAttributes& p = mChangePercentageAttribute;
    MAttribute.MaxHp = IntAttribute(b.MaxHp, v.MaxHp, p.MaxHp);
    MAttribute.Atk = IntAttribute(b.Atk, v.Atk, p.Atk);
    MAttribute.AtkSpeed = IntAttribute(b.AtkSpeed, v.AtkSpeed, p.AtkSpeed);
    MAttribute.NormalMoveSpeed =
        FloatAttribute(b.NormalMoveSpeed, v.NormalMoveSpeed, p.NormalMoveSpeed);
    MAttribute.DiveMoveSpeed = FloatAttribute(b.DiveMoveSpeed, v.DiveMoveSpeed, p.DiveMoveSpeed);
    MAttribute.SkillMoveSpeed =
        FloatAttribute(b.SkillMoveSpeed, v.SkillMoveSpeed, p.SkillMoveSpeed);
    MAttribute.DiveCureSpeed = FloatAttribute(b.DiveCureSpeed, v.DiveCureSpeed, p.DiveCureSpeed);
    // A new maximum moves the current hp by the same amount: at 400 of 1000, a gain of 200 gives
    // 600 of 1200. mMaxHp is set first because SetCurHp() clamps against it.
    if (MAttribute.MaxHp != oldMaxHp) {
        mMaxHp = MAttribute.MaxHp;
        SetCurHp(curHp + (MAttribute.MaxHp - oldMaxHp));
    }
    CombatEventDefine::OnAttributeValueChangedByBuff::SendEventMessage();
}

// Called with 1 at a start and -1 at an end. Both amounts become whole numbers first, so the
// second call takes back what the first one added.
void CharacterSystem::ApplyBuffChange(const F::Buff& row, int sign) {
    const int value = sign * row.ChangeValue;
    const int percent = sign * row.ChangePercentage;
    auto add = [&](auto member) {
        using T = std::remove_reference_t<decltype(mChangeValueAttribute.*member)>;
        mChangeValueAttribute.*member += static_cast<T>(value);
        mChangePercentageAttribute.*member += static_cast<T>(percent);
    };
    switch (row.AttributeId) {
        case 1:
            add(&CombatAttributes::MaxHp);
            break;
        case 2:
            add(&CombatAttributes::Atk);
            break;
        case 3:
            add(&CombatAttributes::AtkSpeed);
            break;
        case 4:
            add(&CombatAttributes::NormalMoveSpeed);
            break;
        case 5:
            add(&CombatAttributes::DiveMoveSpeed);
            break;
        case 6:
            add(&CombatAttributes::SkillMoveSpeed);
            break;
        case 7:
            add(&CombatAttributes::DiveCureSpeed);
            break;
        // Other ids change no attribute, yet the record still runs its time, which is all
        // HasBuff() looks at.
        default:
            break;
    }
}

// Each attach makes its own record, so attaching one id twice stacks its changes and each copy
// runs out by itself. Without a delay the record is listed only after its start, so HasBuff() does
// not see it during that start.
void CharacterSystem::AttachBuff(int atkerId, int inBuffId) {
    if (mDisposed)
        return;
    const F::Buff* row = BuffRow(inBuffId);
    if (row == nullptr) {
        eng::LogError(fmt::format("------AttachBuff={0} is Undefined------", inBuffId));
        return;
    }
    auto info = std::make_shared<CombatBuffInfo>();
    info->BuffId = inBuffId;
    info->AtkerId = atkerId;
    if (row->Delay <= 0.f) {
        info->LeftTime = row->Time;
        const std::uint32_t serial = buffClearSerial_;
        _onBuffStart(info);
        // Its own start killed the fighter and the death cleared every buff: nothing to keep.
        if (serial != buffClearSerial_ || mDisposed)
            return;
        mRunningBuffList.push_back(info);
    } else {
        info->LeftTime = row->Delay;
        mWaitingBuffList.push_back(info);
    }
    // From here on the cues belong to the attach, not the start: a delayed buff shakes the camera,
    // shows its icon and sounds while it is still waiting.
    if (row->StartShake != 0 && IsLocalPlayer)
        CombatEventDefine::FireCameraShake::SendEventMessage(row->StartShake);
    if (row->ScreenEft != 0 && IsLocalPlayer) {
        CombatEventDefine::ShowScreenFrameEft::SendEventMessage(true);
        CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(true);
    }
    if (!row->HeadIcon.empty())
        if (PlayerView* view = MPlayerView())
            if (HeadBar* bar = view->MHeadBar())
                bar->OnAddBuff(inBuffId, MCamp, 1);
    if (!row->StartSFX.empty() && GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayAudio(row->StartSFX, PositionOf(*this),
                                          GameAudioMgr::SoundType::Combat, 0, 1.f);
}

// AttachBuff() calls this before the record is in the running list, _updateBuff() after, so
// nothing here may rely on finding it there.
void CharacterSystem::_onBuffStart(const std::shared_ptr<CombatBuffInfo>& info) {
    const F::Buff* row = BuffRow(info->BuffId);
    if (row == nullptr) {
        eng::LogError(fmt::format("------_onBuffStart={0} is Undefined------", info->BuffId));
        return;
    }
    PlayerView* view = MPlayerView();
    ShowEffects(row->StartEffect, view);
    if (view != nullptr) {
        // The effect arrives asynchronously, perhaps after the buff has ended, so the callback
        // holds the record weakly and skips one that is gone.
        std::weak_ptr<CombatBuffInfo> record = info;
        for (const std::string& key : row->LoopEffect)
            EffectManager::Instance()
                .ShowPlayerEffectAsync(key, view, 1.f,
                                       [record](int guid) {
                                           if (auto live = record.lock()) {
                                               if (!live->LoopEffectGuids)
                                                   live->LoopEffectGuids.emplace();
                                               live->LoopEffectGuids->push_back(guid);
                                           }
                                       })
                .Forget();
    }
    // A delayed record arrives with LeftTime at or below 0 and would end in the running walk of
    // the same frame if this were not reset.
    info->LeftTime = row->Time;
    if (row->AttributeId == kInstantHpAttributeId) {
        // Positive results hurt: a change of 12.3 rounds up to 13 and takes 13 hp, while -12.3
        // rounds up to -12 and heals 12. The percentage is of the maximum hp, not the current hp.
        const auto product = static_cast<std::int64_t>(mMaxHp) * row->ChangePercentage;
        const float change = P * static_cast<float>(product) + static_cast<float>(row->ChangeValue);
        ChangeHp(info->AtkerId, -static_cast<int>(std::ceil(change)));
    } else {
        ApplyBuffChange(*row, 1);
    }
    if (mDisposed)
        return;
    _updateAttributeValues();
}

// Undoes the start but leaves the record in its list; the callers take it out afterwards.
void CharacterSystem::_onBuffEnd(CombatBuffInfo& info) {
    const F::Buff* row = BuffRow(info.BuffId);
    if (row == nullptr) {
        eng::LogError(fmt::format("------_onBuffEnd={0} is Undefined------", info.BuffId));
        return;
    }
    ShowEffects(row->EndEffect, MPlayerView());
    if (info.LoopEffectGuids) {
        for (int guid : *info.LoopEffectGuids)
            EffectManager::Instance().RecycleEffect(guid);
        info.LoopEffectGuids->clear();
    }
    // An instant hp change was never added to the sums, so there is nothing to subtract, and the
    // hp it took or gave stays as it is.
    if (row->AttributeId != kInstantHpAttributeId)
        ApplyBuffChange(*row, -1);
    _updateAttributeValues();
    if (row->ScreenEft != 0 && IsLocalPlayer) {
        CombatEventDefine::ShowScreenFrameEft::SendEventMessage(false);
        CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(false);
    }
    if (!row->HeadIcon.empty())
        if (PlayerView* view = MPlayerView())
            if (HeadBar* bar = view->MHeadBar())
                bar->OnRemoveBuff(info.BuffId, 1);
}

// Matches the record itself, not its buff id, so with two copies of one buff the intended one
// goes. False when a clearing has already emptied the list.
bool CharacterSystem::Remove(BuffList& list, const std::shared_ptr<CombatBuffInfo>& info) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == info) {
            list.erase(it);
            return true;
        }
    return false;
}

// Each list is walked from last to first over the records it held when the walk began; a start
// or end may kill the fighter and clear both lists, so a record is handled (and removed) only
// while it is still in its list.
void CharacterSystem::_updateBuff(float dt) {
    if (mDisposed || (mWaitingBuffList.empty() && mRunningBuffList.empty()))
        return;
    // The copies keep the records alive while the lists change. Since buffWalk_ is a single
    // member, this method must not be called again from inside a start or end.
    buffWalk_.assign(mWaitingBuffList.rbegin(), mWaitingBuffList.rend());
    for (const auto& info : buffWalk_) {
        if (mDisposed)
            break;
        if (std::find(mWaitingBuffList.begin(), mWaitingBuffList.end(), info) ==
            mWaitingBuffList.end())
            continue;
        info->LeftTime -= dt;
        if (info->LeftTime > 0.f)
            continue;
        // Listed as running before it starts, so that if the start kills the fighter,
        // ClearAllBuff() finds the record and ends it; Remove() then has nothing to do.
        mRunningBuffList.push_back(info);
        _onBuffStart(info);
        Remove(mWaitingBuffList, info);
    }
    // Filled after the waiting walk, so a buff started above also loses this frame's dt: with a
    // time of 5 and a dt of 0.02 it leaves the frame at 4.98.
    buffWalk_.assign(mRunningBuffList.rbegin(), mRunningBuffList.rend());
    for (const auto& info : buffWalk_) {
        if (mDisposed)
            break;
        if (std::find(mRunningBuffList.begin(), mRunningBuffList.end(), info) ==
            mRunningBuffList.end())
            continue;
        info->LeftTime -= dt;
        if (info->LeftTime > 0.f)
            continue;
        _onBuffEnd(*info);
        Remove(mRunningBuffList, info);
    }
    buffWalk_.clear();
}

bool CharacterSystem::HasBuff(int buffId) const {
    for (const auto& info : mRunningBuffList)
        if (info->BuffId == buffId)
            return true;
    return false;
}

// Ends the running buffs newest first and simply drops the waiting ones, which never started and
// have no change to undo.
void CharacterSystem::ClearAllBuff() {
    if (mDisposed)
        return;
    ++buffClearSerial_;
    const glm::vec3 position = PositionOf(*this);
    const cfg::Tables* tables = GameDataMgr::Instance().ConfigTables.get();
    BuffList running(mRunningBuffList.rbegin(), mRunningBuffList.rend());
    for (const auto& info : running) {
        const F::Buff* row = BuffRow(info->BuffId);
        if (row != nullptr && row->Type == F::BuffType::CombatItem && !row->Params.empty() &&
            tables != nullptr)
            if (const F::CombatItem* item = tables->TbCombatItem().GetOrDefault(row->Params)) {
                int itemId = 0;
                const char* first = item->Id.data();
                const char* last = first + item->Id.size();
                auto [end, error] = std::from_chars(first, last, itemId);
                // The whole text must be a number: 101 is accepted, while 101a stops at the letter
                // and is logged instead of dropped.
                if (error == std::errc() && end == last)
                    DropItem(itemId, position);
                else
                    eng::LogError(
                        fmt::format("------CombatItem Id={0} is not a number------", item->Id));
            }
        _onBuffEnd(*info);
    }
    mRunningBuffList.clear();
    mWaitingBuffList.clear();
    // Waiting buffs need this too: their attach turned these effects on, and they get no
    // _onBuffEnd() to turn them off. The same holds for the icons cleared below.
    if (IsLocalPlayer) {
        CombatEventDefine::ShowScreenFrameEft::SendEventMessage(false);
        CombatEventDefine::ShowScreenSpeedEft::SendEventMessage(false);
    }
    if (PlayerView* view = MPlayerView())
        if (HeadBar* bar = view->MHeadBar())
            bar->ClearAllBuff();
    if (CombatLogicSingleton::isInstanceAlive() &&
        CombatLogicSingleton::Instance().playState == GamePlayStateType::Brawl)
        DropItem(kBrawlDeathDropItemId, position);
}

}  // namespace Marrowfen::Quillory
