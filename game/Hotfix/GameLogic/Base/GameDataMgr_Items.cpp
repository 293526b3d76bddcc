// Items, roles, skins and outfits of the account.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>

#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIObtainRole/OpenObtainRoleParams.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

using cfg::Ferrowick::ItemType;
using cfg::Ferrowick::RoleAcquisitionType;

namespace {

// Applies changes to the account's items, roles and skins, with ConfigTables supplying the rules
// and MAccountData holding the state. AddItem is the widest path: it updates the stack and then,
// by item type, unlocks a skin, logs a trophy milestone or turns a locked role into its next
// level. RoleList holds role-level ids rather than role ids, so many methods first translate
// through GetRoleConfig or GetRoleLevelConfig. A skin must pass AddRoleUnlockedNewSkin before
// SetRoleWearNewSkin accepts it, and the worn skins in turn feed the stat bonuses and the prefab
// names.
const char* PartName(SkinType t) {
    switch (t) {
        case SkinType::Head:
            return "Head";
        case SkinType::Body:
            return "Body";
        case SkinType::Weapon:
            return "Weapon";
    }
    return "Head";
}

}  // namespace

// Opens a screen by its class when the class is registered, else by its class name.
void OpenScreen(const std::string& shortName, eng::AnyRef param) {
    if (eng::Engine* e = eng::Engine::Current()) {
        if (const eng::TypeInfo* type = e->Types().ByFullName("Hotfix.UI." + shortName)) {
            UIEventDefine::OpenUI::SendEventMessage(type, std::move(param));
            // param has been moved from by now, so control must not reach the second send.
            return;
        }
    }
    UIEventDefine::OpenUI::SendEventMessage(shortName, std::move(param));
}

void GameDataMgr::Tip(const std::string& key, bool errorSound) {
    UIEventDefine::ShowTipMsg::SendEventMessage(key, errorSound, false);
}

// A missing account, dictionary or entry all read as 0, so a caller can't tell them apart.
int GameDataMgr::GetItemNum(int itemId) const {
    if (!MAccountData || !MAccountData->ItemInfoDic)
        return 0;
    const int* n = MAccountData->ItemInfoDic->Find(itemId);
    return n ? *n : 0;
}

// Unlike a comparison on GetItemNum, this needs an existing entry: for an item never held it
// answers false even when n is 0.
bool GameDataMgr::HasEnoughItem(int itemId, int n) const {
    if (!MAccountData || !MAccountData->ItemInfoDic)
        return false;
    const int* have = MAccountData->ItemInfoDic->Find(itemId);
    return have != nullptr && *have >= n;
}

// Does nothing and reports nothing when the balance is short, so callers that must know check the
// amount first.
void GameDataMgr::CostItem(int itemId, int n) {
    if (!HasEnoughItem(itemId, n))
        return;
    // HasEnoughItem has just proved that the account, the dictionary and the entry exist, so Find
    // can be dereferenced.
    int& have = *MAccountData->ItemInfoDic->Find(itemId);
    have -= n;
    SaveAccountInfo();
    UIEventDefine::ItemNumChanged::SendEventMessage(itemId, -n, have);
}

void GameDataMgr::AddItem(int itemId, int n) {
    if (!MAccountData || !ConfigTables)
        return;
    if (!MAccountData->ItemInfoDic)
        MAccountData->ItemInfoDic.emplace();
    int& entry = (*MAccountData->ItemInfoDic)[itemId];
    const auto* item = ConfigTables->TbItem().GetOrDefault(itemId);
    if (item == nullptr)
        return;
    const int c = entry;
    // The sum is taken in 64 bits so that a large stack plus n can't overflow int before it is
    // compared with the cap.
    const std::int64_t sum = static_cast<std::int64_t>(c) + n;
    const int s = item->StackNum;
    // Writes when the new sum is below the cap or there was room before. With StackNum 100, 90 +
    // 20 is stored as 100 and the event still reports 20; at 100 already, adding 20 writes, saves
    // and sends nothing.
    if (sum < s || c < s) {
        entry = sum < s ? static_cast<int>(sum) : s;
        int now = entry;
        SaveAccountInfo();
        UIEventDefine::ItemNumChanged::SendEventMessage(itemId, n, now);
    }
    // The effects by type run even if the stack was full and nothing was written above.
    switch (item->Type) {
        case ItemType::RoleHead:
        case ItemType::RoleBody:
        case ItemType::RoleWeapon:
            // The item id doubles as the skin id, so the same number finds the row in both tables.
            if (const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(itemId))
                AddRoleUnlockedNewSkin(skin->RoleId, skin->Id);
            break;
        case ItemType::Trophy:
            // A milestone k counts when this call crosses it: going from 90 to 110 logs 100, while
            // starting at 100 does not. The break limits it to one log per call, the first match
            // in the order of mKeyTrophyNum.
            for (int k : mKeyTrophyNum) {
                if (c < k && sum >= k) {
                    if (AnalyticsAgent::Instance != nullptr)
                        AnalyticsAgent::Instance->LogTyophyProg(std::to_string(k));
                    break;
                }
            }
            break;
        case ItemType::Role: {
            bool unlocked = false;
            auto& roles = *MAccountData->RoleList;
            for (auto& id : roles) {
                const auto* level = ConfigTables->TbRoleLevel().GetOrDefault(id);
                // A level of 0 marks a role that is listed but still locked. Moving the entry to
                // NextId unlocks it; a role already above level 0 finds no match and stays
                // unchanged.
                if (level != nullptr && level->RoleId == itemId && level->Level == 0) {
                    id = level->NextId;
                    unlocked = true;
                    if (AnalyticsAgent::Instance != nullptr)
                        AnalyticsAgent::Instance->LogNewRoleGet(itemId);
                    break;
                }
            }
            if (unlocked) {
                for (const auto* skin : GetRoleDefaultNewSkin(itemId)) {
                    // Unlocking has to come first, because SetRoleWearNewSkin refuses a skin that
                    // is not in the unlocked list.
                    AddRoleUnlockedNewSkin(itemId, skin->Id);
                    SetRoleWearNewSkin(itemId, skin->Id);
                }
            }
            // The screen opens for each role item added, whether or not the role was locked
            // before.
            Hotfix::UI::OpenObtainRoleParams params;
            params.ItemId = itemId;
            OpenScreen("UIObtainRole", eng::AnyRef::Make<Hotfix::UI::OpenObtainRoleParams>(params));
            break;
        }
        default:
            break;
    }
}

// Accepts either a role id or a role-level id, trying the role table first, so callers can pass
// whichever they hold.
const cfg::Ferrowick::Role* GameDataMgr::GetRoleConfig(int id) const {
    if (!ConfigTables)
        return nullptr;
    if (const auto* role = ConfigTables->TbRole().GetOrDefault(id))
        return role;
    if (const auto* level = ConfigTables->TbRoleLevel().GetOrDefault(id))
        return ConfigTables->TbRole().GetOrDefault(level->RoleId);
    return nullptr;
}

// Looks in the level table first, the reverse of GetRoleConfig, so the two could differ for an id
// present in both tables. On failure roleId is -1.
bool GameDataMgr::GetRoleConfigId(int id, int& roleId) const {
    roleId = -1;
    if (!ConfigTables)
        return false;
    if (const auto* level = ConfigTables->TbRoleLevel().GetOrDefault(id)) {
        roleId = level->RoleId;
        return true;
    }
    if (ConfigTables->TbRole().GetOrDefault(id) != nullptr) {
        roleId = id;
        return true;
    }
    return false;
}

const cfg::Ferrowick::RoleLevel* GameDataMgr::GetRoleLevelConfig(int id) const {
    return ConfigTables ? ConfigTables->TbRoleLevel().GetOrDefault(id) : nullptr;
}

// Scans the whole table and returns the first row that matches both values, or null.
const cfg::Ferrowick::RoleLevel* GameDataMgr::GetRoleLevelByRoleIdAndLevel(int roleId,
                                                                           int level) const {
    if (!ConfigTables)
        return nullptr;
    for (const auto* row : ConfigTables->TbRoleLevel().DataList())
        if (row->RoleId == roleId && row->Level == level)
            return row;
    return nullptr;
}

bool GameDataMgr::HasNextLevel(int id, int& nextId) const {
    nextId = 0;
    const auto* row = GetRoleLevelConfig(id);
    // A NextId of 0 or less marks the top level. The next row itself is not looked up here.
    if (row == nullptr || row->NextId <= 0)
        return false;
    nextId = row->NextId;
    return true;
}

// Covers two cases by the level of the current row: above 0 it is a paid upgrade, at 0 it unlocks
// a role whose item is owned. In both, the entry in RoleList is replaced by the next role-level
// id, so id must be exactly the one listed now.
bool GameDataMgr::DoRoleLevelup(int id) {
    if (!MAccountData || !MAccountData->RoleList)
        return false;
    auto& roles = *MAccountData->RoleList;
    auto it = std::find(roles.begin(), roles.end(), id);
    if (it == roles.end())
        return false;
    int nextId = 0;
    if (!HasNextLevel(id, nextId)) {
        Tip("已经是最高等级", true);
        return false;
    }
    // HasNextLevel returned true, so this row exists and needs no null test.
    const auto& row = *GetRoleLevelConfig(id);
    // The selection must move along with the list entry; otherwise SelectedRoleLevelId would name
    // an id that RoleList no longer holds.
    auto replace = [&] {
        *std::find(roles.begin(), roles.end(), id) = nextId;
        if (MAccountData->SelectedRoleLevelId == id)
            MAccountData->SelectedRoleLevelId = nextId;
    };
    // Both balances are tested before anything changes, because CostItem gives no sign when it
    // refuses and the level would then rise unpaid.
    if (row.Level > 0) {
        // A cost of 0 never refuses, even without an entry for the piece.
        if (GetItemNum(row.CostItemId) < row.CostItemNum) {
            Tip("碎片不足", true);
            return false;
        }
        if (GetItemNum(1) < row.CostMoney) {
            Tip("金币不足", true);
            return false;
        }
        // Must precede the CostItem calls: their SaveAccountInfo is what stores the new level, as
        // this branch makes no save of its own.
        replace();
        CostItem(1, row.CostMoney);
        CostItem(row.CostItemId, row.CostItemNum);
        UIEventDefine::OnRoleLevelup::SendEventMessage(id, nextId);
        Tip("升级成功", false);
    } else {
        // Only roles gained by purchase or exchange can be unlocked here; others return false
        // without a tip.
        const auto* role = ConfigTables->TbRole().GetOrDefault(row.RoleId);
        if (role == nullptr || (role->AcquisitionType != RoleAcquisitionType::Purchase &&
                                role->AcquisitionType != RoleAcquisitionType::Exchange))
            return false;
        // The role id doubles as the item id. The item is only required, not consumed.
        if (GetItemNum(row.RoleId) <= 0) {
            Tip("未解锁", true);
            return false;
        }
        replace();
        UIEventDefine::OnRoleLevelup::SendEventMessage(id, nextId);
        for (const auto* skin : GetRoleDefaultNewSkin(row.RoleId)) {
            AddRoleUnlockedNewSkin(row.RoleId, skin->Id);
            SetRoleWearNewSkin(row.RoleId, skin->Id);
        }
    }
    // With no audio manager (tests, a boot scene without it) the sound is skipped.
    if (GameAudioMgr::Instance != nullptr)
        GameAudioMgr::Instance->PlayAudio("levelup001", glm::vec3(0.f),
                                          GameAudioMgr::SoundType::UI);
    LogNewRoleLevelupAnalytics(row);
    return true;
}

// row is the level before the upgrade, so the level reported is taken from its NextId row; if that
// row is missing, nothing is logged.
void GameDataMgr::LogNewRoleLevelupAnalytics(const cfg::Ferrowick::RoleLevel& row) {
    const auto* next = GetRoleLevelConfig(row.NextId);
    if (next != nullptr && AnalyticsAgent::Instance != nullptr)
        AnalyticsAgent::Instance->LogNewRoleLevelUp(row.RoleId, next->Level);
}

void GameDataMgr::DebutRole(int id) {
    if (!MAccountData || !MAccountData->RoleList)
        return;
    auto& roles = *MAccountData->RoleList;
    if (std::find(roles.begin(), roles.end(), id) == roles.end())
        return;
    if (MAccountData->SelectedRoleLevelId == id) {
        Tip("已登场", true);
        return;
    }
    MAccountData->SelectedRoleLevelId = id;
    SaveAccountInfo();
    UIEventDefine::OnRoleDebut::SendEventMessage(id);
    Tip("登场成功", false);
}

bool GameDataMgr::HasRoleCanLevelupOrUnlock() const {
    if (!MAccountData || !MAccountData->RoleList)
        return false;
    // Stops at the first entry that qualifies, and ids without a level row are skipped. For
    // upgrades the coin and piece thresholds match those in DoRoleLevelup.
    for (int id : *MAccountData->RoleList) {
        const auto* row = GetRoleLevelConfig(id);
        if (row == nullptr)
            continue;
        if (row->Level == 0 && GetItemNum(row->RoleId) == 1)
            return true;
        if (row->Level > 0 && row->NextId != 0 && GetItemNum(1) >= row->CostMoney &&
            GetItemNum(row->CostItemId) >= row->CostItemNum)
            return true;
    }
    return false;
}

void GameDataMgr::UpdateAccountName(const std::string& name) {
    // An unchanged name returns early and avoids a save. An unset name differs from an empty one,
    // so the first empty name is still stored.
    if (!MAccountData || (MAccountData->AccountName && *MAccountData->AccountName == name))
        return;
    MAccountData->AccountName = name;
    SaveAccountInfo();
}

// Unlike DebutRole, this neither looks in RoleList nor sends an event or a tip.
void GameDataMgr::UpdateSelectedRole(int id) {
    if (!MAccountData || MAccountData->SelectedRoleLevelId == id)
        return;
    MAccountData->SelectedRoleLevelId = id;
    SaveAccountInfo();
}

bool GameDataMgr::HasRole(int id) const {
    if (!MAccountData || !MAccountData->RoleList)
        return false;
    // Entries are read as role id times 1000 plus level: 1001003 matches both 1001003 and 1001,
    // while 1001000 has remainder 0 and does not count as owned.
    for (int entry : *MAccountData->RoleList)
        if (entry % 1000 > 0 && (entry == id || entry / 1000 == id))
            return true;
    return false;
}

void GameDataMgr::GetCurRoleIdLevel(int& roleId, int& level) const {
    // These defaults stay in place when there is no account or the selected id has no level row.
    roleId = 1001;
    level = 1;
    if (!MAccountData)
        return;
    if (const auto* row = GetRoleLevelConfig(MAccountData->SelectedRoleLevelId)) {
        roleId = row->RoleId;
        level = row->Level;
    }
}

std::vector<const GameDataMgr::NewSkinRow*> GameDataMgr::GetRoleDefaultNewSkin(int role) const {
    std::vector<const NewSkinRow*> out;
    const auto* roleRow = GetRoleConfig(role);
    if (roleRow == nullptr)
        return out;
    // GetRoleConfig returned a row, which it can only do with ConfigTables set, so no second check
    // is needed.
    for (const auto* skin : ConfigTables->TbNewSkin().DataList()) {
        if (skin->RoleId != roleRow->Id || skin->IsDefault != 1)
            continue;
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const NewSkinRow* s) { return s->Type == skin->Type; });
        // Each part keeps one default: the first in table order wins, and later ones are logged
        // and dropped.
        if (same != out.end()) {
            eng::LogError(fmt::format("配置错误：角色 {} 的 {} 部位有多个默认皮肤！", roleRow->Id,
                                      PartName(skin->Type)));
            eng::LogError(fmt::format("已选用 {}，忽略重复的 {}", (*same)->Id, skin->Id));
            continue;
        }
        out.push_back(skin);
    }
    return out;
}

// Indexing creates the role entry and the part's list if they are absent; existing unlocks stay
// untouched.
void GameDataMgr::PrepareNewSkinDataStruct(int roleId, int skinId) {
    if (!MAccountData || !ConfigTables)
        return;
    const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(skinId);
    if (skin == nullptr)
        return;
    if (!MAccountData->UnlockedNewSkinDic)
        MAccountData->UnlockedNewSkinDic.emplace();
    (void)(*MAccountData->UnlockedNewSkinDic)[roleId][skin->Type];
}

// roleId is used directly as the dictionary key, and lookups go by the role row's Id, so pass a
// role id here and not a role-level id.
void GameDataMgr::AddRoleUnlockedNewSkin(int roleId, int skinId) {
    if (!MAccountData || !ConfigTables)
        return;
    const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(skinId);
    if (skin == nullptr)
        return;
    PrepareNewSkinDataStruct(roleId, skinId);
    auto& list = (*MAccountData->UnlockedNewSkinDic)[roleId][skin->Type];
    // A skin already unlocked is not listed twice, though the save below runs either way.
    if (std::find(list.begin(), list.end(), skinId) == list.end())
        list.push_back(skinId);
    SaveAccountInfo();
}

bool GameDataMgr::SetRoleWearNewSkin(int role, int skinId) {
    if (!MAccountData || !ConfigTables)
        return false;
    const auto* roleRow = GetRoleConfig(role);
    const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(skinId);
    if (roleRow == nullptr || skin == nullptr)
        return false;
    // The key is roleRow->Id rather than the argument, so a role-level id and its role id reach
    // the same entry.
    if (IsRoleHasUnlockedNewSkin(roleRow->Id, skinId)) {
        if (!MAccountData->WornNewSkinDic)
            MAccountData->WornNewSkinDic.emplace();
        (*MAccountData->WornNewSkinDic)[roleRow->Id].Set(skin->Type, skinId);
        SaveAccountInfo();
        return true;
    }
    eng::LogError(fmt::format("--------角色{}未解锁皮肤{}-----", roleRow->Id, skinId));
    return false;
}

SkinMap GameDataMgr::GetRoleWornNewSkinDic(int role) {
    SkinMap out;
    const auto* roleRow = GetRoleConfig(role);
    if (!MAccountData || roleRow == nullptr)
        return out;
    if (!MAccountData->WornNewSkinDic)
        MAccountData->WornNewSkinDic.emplace();
    // A stored entry is returned as it is, without filling missing parts from the defaults. The
    // defaults serve only roles with no entry at all, and they are not written back to the
    // account.
    if (const SkinMap* worn = MAccountData->WornNewSkinDic->Find(roleRow->Id))
        return *worn;
    for (const auto* skin : GetRoleDefaultNewSkin(roleRow->Id))
        out.Set(skin->Type, skin->Id);
    return out;
}

bool GameDataMgr::IsRoleHasUnlockedNewSkin(int role, int skinId) const {
    const auto* roleRow = GetRoleConfig(role);
    if (!MAccountData || !MAccountData->UnlockedNewSkinDic || roleRow == nullptr)
        return false;
    // The skin's row is needed to learn its part, because unlocked ids are kept in a separate list
    // for each part.
    const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(skinId);
    const auto* parts = MAccountData->UnlockedNewSkinDic->Find(roleRow->Id);
    if (skin == nullptr || parts == nullptr)
        return false;
    const auto* list = parts->Find(skin->Type);
    return list != nullptr && std::find(list->begin(), list->end(), skinId) != list->end();
}

// Default skins count as worn for a role that has no stored entry, since the lookup falls back to
// them.
bool GameDataMgr::IsNewSkinWorn(int role, int skinId) {
    for (const auto& [part, skin] : GetRoleWornNewSkinDic(role))
        if (skin == skinId)
            return true;
    return false;
}

std::vector<const GameDataMgr::NewSkinRow*> GameDataMgr::GetRoleNewSkinConfigList(int role) const {
    std::vector<const NewSkinRow*> out;
    const auto* roleRow = GetRoleConfig(role);
    if (roleRow == nullptr)
        return out;
    for (const auto* skin : ConfigTables->TbNewSkin().DataList())
        if (skin->RoleId == roleRow->Id)
            out.push_back(skin);
    return out;
}

SkinMap GameDataMgr::GetAIRandomNewSkinList(int role) const {
    SkinMap out;
    const auto* roleRow = GetRoleConfig(role);
    if (roleRow == nullptr)
        return out;
    auto all = GetRoleNewSkinConfigList(roleRow->Id);
    // For a known role each of the three parts gets an entry, be it a random skin or 0.
    for (SkinType part : {SkinType::Body, SkinType::Head, SkinType::Weapon}) {
        std::vector<const NewSkinRow*> rows;
        for (const auto* s : all)
            if (s->Type == part)
                rows.push_back(s);
        if (rows.empty()) {
            eng::LogWarning(fmt::format("AI角色 {} 缺少 {} 类型的皮肤配置，将使用默认ID=0",
                                        roleRow->Id, PartName(part)));
            out.Set(part, 0);
            continue;
        }
        // The result is used as an index, so the upper bound has to be exclusive: three rows need
        // a pick from 0 to 2.
        int pick = ProfileServices::RandomRange(0, static_cast<int>(rows.size()));
        out.Set(part, rows[static_cast<std::size_t>(pick)]->Id);
    }
    return out;
}

// rarity and name come from the item row and may be filled even when no outfit lists the skin and
// null is returned.
const cfg::Ferrowick::Outfit* GameDataMgr::GetOutfitByNewSkinId(int skinId, int& rarity,
                                                                std::string& name) const {
    rarity = 0;
    name.clear();
    if (!ConfigTables)
        return nullptr;
    if (const auto* item = ConfigTables->TbItem().GetOrDefault(skinId)) {
        rarity = static_cast<int>(item->Rarity);
        name = item->Name;
    }
    for (const auto* outfit : ConfigTables->TbOutfit().DataList())
        if (std::find(outfit->ItemIdAry.begin(), outfit->ItemIdAry.end(), skinId) !=
            outfit->ItemIdAry.end())
            return outfit;
    eng::LogError(fmt::format("没有找到对应的物品ID{}(在Outfit里查询)", skinId));
    return nullptr;
}

void GameDataMgr::GetOutfitAddedValues(int roleLevelId, int& hp, int& atk, float& moveSpeed) {
    hp = 0;
    atk = 0;
    moveSpeed = 0.f;
    const auto* row = GetRoleLevelConfig(roleLevelId);
    if (row == nullptr)
        return;
    // Worn skins are kept per role, so the role-level id is translated through its row first.
    SkinMap worn = GetRoleWornNewSkinDic(row->RoleId);
    GetOutfitAddedValues(roleLevelId, worn, hp, atk, moveSpeed);
}

void GameDataMgr::GetOutfitAddedValues(int roleLevelId, const SkinMap& skins, int& hp, int& atk,
                                       float& moveSpeed) const {
    hp = 0;
    atk = 0;
    moveSpeed = 0.f;
    const auto* level = GetRoleLevelConfig(roleLevelId);
    if (level == nullptr)
        return;
    // Single precision throughout, the integer product first, as the stored bonuses expect.
    auto addTriples = [&](const std::vector<std::int32_t>& props) {
        // Each triple is kind, flat amount and percentage. {1, 5, 10} with MaxHp 200 takes 10 *
        // 200 = 2000 times Percentage, adds 5 and rounds up into hp. The bound drops an incomplete
        // tail: of 7 values, the last is ignored.
        for (std::size_t i = 0; i + 2 < props.size(); i += 3) {
            int a = props[i];
            int c = props[i + 1];
            int d = props[i + 2];
            if (a == 1) {
                // The volatile store forces the product to float precision before ceil; a tiny
                // excess over a whole number would otherwise raise the bonus by one.
                volatile float v = StaticValue::Percentage * static_cast<float>(d * level->MaxHp);
                hp += static_cast<int>(std::ceil(v + static_cast<float>(c)));
            } else if (a == 2) {
                volatile float v = StaticValue::Percentage * static_cast<float>(d * level->Atk);
                atk += static_cast<int>(std::ceil(v + static_cast<float>(c)));
            } else if (a == 4) {
                // Speed multiplies in a different order from hp and atk and is not rounded up.
                volatile float v = level->NormalMoveSpeed * static_cast<float>(d);
                volatile float w = v * StaticValue::Percentage;
                moveSpeed += w + static_cast<float>(c);
            }
        }
    };
    // Tracks whether all skins share one outfit, taken as skinId / 10. Skins 101, 102 and 103 all
    // give 10 and keep Some; adding 112 gives 11 and settles on None, which no later skin can
    // undo. Ids without a row take no part.
    enum class Candidate { Undecided, Some, None } state = Candidate::Undecided;
    int outfitId = 0;
    for (const auto& [part, skinId] : skins) {
        const auto* skin = ConfigTables->TbNewSkin().GetOrDefault(skinId);
        if (skin == nullptr)
            continue;
        addTriples(skin->AddPropsAry);
        if (state == Candidate::Undecided) {
            state = Candidate::Some;
            outfitId = skinId / 10;
        } else if (state == Candidate::Some && skinId / 10 != outfitId) {
            state = Candidate::None;
        }
    }
    // The outfit's own bonus comes on top of the bonuses already added for each skin.
    if (state == Candidate::Some)
        if (const auto* outfit = ConfigTables->TbOutfit().GetOrDefault(outfitId))
            addTriples(outfit->AddPropsAry);
}

std::vector<std::string> GameDataMgr::GetRoleWornNewSkinPrefabList(int role) {
    std::vector<std::string> out;
    for (const auto& [part, skin] : GetRoleWornNewSkinDic(role)) {
        // The last digit of the id is split off: skin 1012 becomes Pfb_SkinU101_2.
        out.push_back(fmt::format("Pfb_SkinU{}_{}", skin / 10, skin % 10));
        eng::LogInfo(out.back());
    }
    return out;
}

}  // namespace Marrowfen::Quillory
