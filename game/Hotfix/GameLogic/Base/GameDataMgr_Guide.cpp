// Guide flags and the trophy road.
#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/WeightedRandomMultiplier.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

namespace {
// Tracks which tutorial guides are done and runs the trophy road on top of the item store. Guide
// completion lives in two places: an integer stored under the guide's name, and
// tempFinishGuideIdList, which only satisfies the ordering test in NeedGuide. Trophies wait in
// CachedTrophyNum until ExchangeTrophyNum turns them into items, and that item count decides which
// tiers are reachable. TryGetTrophyReward only checks a tier and resolves its reward; it does not
// mark the tier, so the caller must follow with OnTrophyItemFetched or OnTrophyRewardBoxFetched,
// or the same tier can be claimed again.
constexpr int kTrophyItemId = 3;
}

bool GameDataMgr::NeedGuide(UIGuideId id) {
    if (IsGuideFinished(id))
        return false;
    // Guides run in numeric order: guide 3 is offered only once 1 and 2 are each stored as
    // finished or listed in tempFinishGuideIdList.
    for (int g = 1; g < static_cast<int>(id); ++g) {
        auto guide = static_cast<UIGuideId>(g);
        bool inRun = std::find(tempFinishGuideIdList.begin(), tempFinishGuideIdList.end(), guide) !=
                     tempFinishGuideIdList.end();
        if (!IsGuideFinished(guide) && !inRun)
            return false;
    }
    return true;
}

bool GameDataMgr::IsGuideFinished(UIGuideId id) {
    return GetInt(UIGuideIdName(id), 0) != 0;
}

// With store false the stored flag stays 0, so IsGuideFinished still answers false, while guides
// with higher numbers may proceed.
void GameDataMgr::FinishGuide(UIGuideId id, bool store) {
    if (store)
        SetInt(UIGuideIdName(id), 1);
    else
        tempFinishGuideIdList.push_back(id);
}

void GameDataMgr::ResetGuide(UIGuideId id) {
    SetInt(UIGuideIdName(id), 0);
}

void GameDataMgr::SetCachedTrophyNum(int n) {
    if (!MAccountData)
        return;
    MAccountData->CachedTrophyNum = n;
    SaveAccountInfo();
}

void GameDataMgr::ExchangeTrophyNum(int n) {
    // Refusing more than is cached keeps the count from going negative: with 30 cached, n = 10
    // leaves 20, and n = 40 changes nothing.
    if (!MAccountData || MAccountData->CachedTrophyNum < n)
        return;
    MAccountData->CachedTrophyNum -= n;
    AddItem(kTrophyItemId, n);
}

bool GameDataMgr::IsTrophyFetched(int tierId) {
    if (!MAccountData)
        return false;
    // The list is created on first use, which lets OnTrophyItemFetched dereference it right after
    // calling this method.
    if (!MAccountData->FetchedTrophyIdList)
        MAccountData->FetchedTrophyIdList.emplace();
    const auto& list = *MAccountData->FetchedTrophyIdList;
    return std::find(list.begin(), list.end(), tierId) != list.end();
}

void GameDataMgr::OnTrophyItemFetched(int tierId) {
    if (!MAccountData || IsTrophyFetched(tierId))
        return;
    MAccountData->FetchedTrophyIdList->push_back(tierId);
    SaveAccountInfo();
}

void GameDataMgr::OnTrophyRewardBoxFetched(int tierId, int, int) {
    OnTrophyItemFetched(tierId);
}

const cfg::Ferrowick::Item* GameDataMgr::TryGetTrophyReward(int tierId, int& count) {
    count = 0;
    if (!ConfigTables)
        return nullptr;
    const auto* tier = ConfigTables->TbTrophy().GetOrDefault(tierId);
    if (tier == nullptr) {
        Tip("奖励不存在", true);
        return nullptr;
    }
    if (GetItemNum(kTrophyItemId) < tier->TrophyNum) {
        Tip("奖杯数量不足以领取该奖励", true);
        return nullptr;
    }
    if (IsTrophyFetched(tierId)) {
        Tip("已领取该奖励", true);
        return nullptr;
    }
    // A non-zero RewardBoxId takes precedence: ItemId and ItemNum of the tier are then ignored,
    // and the drawn item is returned without being added.
    if (tier->RewardBoxId != 0) {
        const auto* item = getTrophyRewardBoxItem(tier->RewardBoxId, count);
        if (item == nullptr)
            Tip("奖励不存在", true);
        return item;
    }
    const auto* item = ConfigTables->TbItem().GetOrDefault(tier->ItemId);
    if (item == nullptr) {
        Tip("奖励不存在", true);
        return nullptr;
    }
    count = tier->ItemNum;
    // Only a directly listed role is added here, which also opens the obtain screen through
    // AddItem; other types are just returned with their count.
    if (item->Type == cfg::Ferrowick::ItemType::Role)
        AddItem(tier->ItemId, tier->ItemNum);
    return item;
}

const cfg::Ferrowick::Item* GameDataMgr::getTrophyRewardBoxItem(int boxId, int& count) const {
    count = 0;
    if (!ConfigTables)
        return nullptr;
    const auto* box = ConfigTables->TbReward().GetOrDefault(boxId);
    if (box == nullptr) {
        eng::LogError("------getTrophyRewardBoxItem-奖励宝箱不存在-----");
        return nullptr;
    }
    // The same two-stage draw as the settlement, with this operation's own logs.
    WeightedRandomMultiplier libraries;
    int library = libraries.GetResult(box->Rate);
    // Holds id and rate alternately: rows 11 (rate 30) and 12 (rate 70) of the drawn library
    // become {11, 30, 12, 70}.
    std::vector<int> pairs;
    for (const auto* row : ConfigTables->TbRewardLib().DataList())
        if (row->RewardId == library) {
            pairs.push_back(row->Id);
            pairs.push_back(row->RewardRate);
        }
    int rowId = WeightedRandomMultiplier().GetResult(pairs);
    const auto* lib = ConfigTables->TbRewardLib().GetOrDefault(rowId);
    if (lib == nullptr) {
        eng::LogError(fmt::format("------getTrophyRewardBoxItem-奖励库{}不存在-----", rowId));
        return nullptr;
    }
    const auto* item = ConfigTables->TbItem().GetOrDefault(lib->ItemId);
    if (item == nullptr) {
        eng::LogError(
            fmt::format("------getTrophyRewardBoxItem-奖励道具{}不存在-----", lib->ItemId));
        return nullptr;
    }
    count = lib->ItemNum;
    return item;
}

bool GameDataMgr::GetTrophyTipInfo(int& current, int& tierCount) {
    current = GetItemNum(kTrophyItemId);
    tierCount = 0;
    if (!ConfigTables)
        return false;
    // Relies on rows sorted by rising TrophyNum, since the first tier out of reach ends the walk.
    // With 25 trophies and tiers 10, 20 and 50, where 10 is fetched, the result is true with 20;
    // once 20 is fetched too, it is false with 50.
    for (const auto* tier : ConfigTables->TbTrophy().DataList()) {
        if (tier->TrophyNum > 0 && current >= tier->TrophyNum && !IsTrophyFetched(tier->Id)) {
            tierCount = tier->TrophyNum;
            return true;
        }
        if (current < tier->TrophyNum) {
            tierCount = tier->TrophyNum;
            return false;
        }
    }
    return false;
}

}  // namespace Marrowfen::Quillory
