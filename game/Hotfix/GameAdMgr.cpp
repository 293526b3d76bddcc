/*
 * Counts advert watches per shop offer and makes an offer wait once its limit is used up. Records
 * come from the preference store as JSON, live in allRecords, and are written back as a whole by
 * the methods that change them. Limits and cooldown lengths are not stored but read from the shop
 * table at each call, so the tables must be loaded before a status or cooldown check can work.
 * AddWatchCount builds on GetAdStatus, which itself starts the new cycle when a cooldown has run
 * out.
 */
#include "Hotfix/GameAdMgr.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ChannelSdks/PlatformPrefs.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"

namespace Marrowfen::Quillory {

using cfg::Ferrowick::Shop;
using cfg::Ferrowick::ShopLmtType;
using cfg::Ferrowick::ShopPurchaseType;

namespace {
// 64-bit: CdSeconds × 1000 overflows 32 bits from 2,147,484 s on.
std::int64_t CooldownEnd(std::int64_t now, const Shop& row) {
    // With now at 1,000,000 and CdSeconds at 60, the end is 1,060,000.
    return now + static_cast<std::int64_t>(row.CdSeconds) * 1000;
}

const cfg::Tables* LoadedTables() {
    // Without an engine GameDataMgr is not touched; callers get null, just as they do while
    // ConfigTables is still empty.
    if (eng::Engine::Current() == nullptr)
        return nullptr;
    return GameDataMgr::Instance().ConfigTables.get();
}
}  // namespace

std::string GameAdMgr::ToJson(const AdRecordWrapper& wrapper) {
    // ordered_json keeps the declaration order; plain json would sort the keys.
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const AdRecord& r : wrapper.records) {
        nlohmann::ordered_json item;
        item["itemId"] = r.itemId;
        item["usedCount"] = r.usedCount;
        item["cooldownEndTimestamp"] = r.cooldownEndTimestamp;
        records.push_back(std::move(item));
    }
    nlohmann::ordered_json root;
    root["records"] = std::move(records);
    return root.dump();
}

GameAdMgr::AdRecordWrapper GameAdMgr::FromJson(std::string_view text) {
    AdRecordWrapper wrapper;
    if (text.empty())
        return wrapper;
    const nlohmann::json root = nlohmann::json::parse(text);
    if (root.is_null())
        return wrapper;
    if (!root.is_object())
        throw std::runtime_error("the advert records are not a JSON object");
    const auto it = root.find("records");
    if (it == root.end() || it->is_null())
        return wrapper;
    if (!it->is_array())
        throw std::runtime_error("\"records\" is not a list");
    for (const auto& item : *it) {
        if (!item.is_object())
            throw std::runtime_error("an advert record is not an object");
        AdRecord r;
        auto field = [&item](const char* name, auto& out) {
            const auto f = item.find(name);
            if (f == item.end() || f->is_null())
                return;
            // 3 passes, but 3.0 parses as a floating value and throws, which makes LoadRecords
            // drop the whole list and not just this record.
            if (!f->is_number_integer())
                throw std::runtime_error(fmt::format("\"{}\" is not a whole number", name));
            out = f->template get<std::remove_reference_t<decltype(out)>>();
        };
        field("itemId", r.itemId);
        field("usedCount", r.usedCount);
        field("cooldownEndTimestamp", r.cooldownEndTimestamp);
        wrapper.records.push_back(r);
    }
    return wrapper;
}

std::int64_t GameAdMgr::GetCurrentTimestamp() {
    eng::Engine* engine = eng::Engine::Current();
    const eng::DateTime now = engine ? engine->Wall().UtcNow() : eng::WallClock::SystemUtcNow();
    return now.ToUnixMilliseconds();
}

const Shop* GameAdMgr::FindShop(int shopItemId) {
    const cfg::Tables* tables = LoadedTables();
    return tables ? tables->TbShop().GetOrDefault(shopItemId) : nullptr;
}

bool GameAdMgr::IsAdOffer(const Shop* row) {
    return row != nullptr && row->PurchaseType == ShopPurchaseType::LookAD &&
           row->LmtType == ShopLmtType::Daily;
}

AdRecord* GameAdMgr::FindRecord(int shopItemId) {
    // The first match wins. The pointer leads into the vector, so a later push_back or reload can
    // leave it dangling; use it before any such change.
    for (AdRecord& r : allRecords)
        if (r.itemId == shopItemId)
            return &r;
    return nullptr;
}

void GameAdMgr::Init() {
    LoadRecords();
    CheckAllCooldowns();
}

void GameAdMgr::LoadRecords() {
    const std::string text = ChannelSdks::PlatformPrefs().GetString(SAVE_KEY, "");
    try {
        allRecords = FromJson(text).records;
    } catch (const std::exception& error) {
        eng::LogError(std::string("加载广告记录失败：") + error.what());
        // Removes what an earlier load left, so a failed read means no records; the stored text
        // stays until the next save.
        allRecords.clear();
    }
}

void GameAdMgr::SaveRecords() {
    try {
        eng::Preferences& prefs = ChannelSdks::PlatformPrefs();
        if (!prefs.SetString(SAVE_KEY, ToJson(AdRecordWrapper{allRecords})))
            throw std::runtime_error("the preference store refused the write");
        prefs.Save();
    } catch (const std::exception& error) {
        eng::LogError(std::string("保存广告记录失败：") + error.what());
    }
}

void GameAdMgr::CheckAllCooldowns() {
    const std::int64_t now = GetCurrentTimestamp();
    bool changed = false;
    for (AdRecord& r : allRecords) {
        const Shop* row = FindShop(r.itemId);
        // A record whose shop row cannot be found is kept as it is, since its limit is unknown.
        // With no tables loaded, nothing changes.
        if (row == nullptr)
            continue;
        // With a limit of 3, a count of 2 stays 2 however much time passes; a count of 3 goes back
        // to 0 once its end time is reached.
        if (r.usedCount >= row->LmtTimes && now >= r.cooldownEndTimestamp) {
            r.usedCount = 0;
            r.cooldownEndTimestamp = 0;
            changed = true;
        }
    }
    if (changed)
        SaveRecords();
}

bool GameAdMgr::GetAdStatus(int shopItemId, int& remainingTimes, int& remainingCooldownSec,
                            int& maxTimes) {
    remainingTimes = 0;
    remainingCooldownSec = 0;
    maxTimes = 0;
    const Shop* row = FindShop(shopItemId);
    if (!IsAdOffer(row)) {
        eng::LogError(fmt::format("项目{}配置无效或非广告类型", shopItemId));
        return false;
    }
    maxTimes = row->LmtTimes;
    AdRecord* record = FindRecord(shopItemId);
    if (record == nullptr) {
        remainingTimes = maxTimes;
        return true;
    }
    // A limit of 5 with 2 used leaves 3 times and no cooldown; the stored end time is not looked
    // at here.
    if (record->usedCount < maxTimes) {
        remainingTimes = maxTimes - record->usedCount;
        return true;
    }
    // Part seconds are dropped: 90,500 ms left reads 90, and less than 1,000 ms reads 0, which
    // leads to the reset below. The clamp keeps a far end time within int.
    const std::int64_t c = (record->cooldownEndTimestamp - GetCurrentTimestamp()) / 1000;
    remainingCooldownSec = c > 0 ? static_cast<int>(std::min<std::int64_t>(c, INT32_MAX)) : 0;
    if (c > 0) {
        remainingTimes = 0;
        return true;
    }
    // The cooldown is over, so this query starts a new cycle and saves it; asking for a status can
    // therefore write to the store.
    record->usedCount = 0;
    record->cooldownEndTimestamp = 0;
    SaveRecords();
    remainingTimes = maxTimes;
    remainingCooldownSec = 0;
    return true;
}

bool GameAdMgr::AddWatchCount(int shopItemId) {
    int remaining = 0, cooldown = 0, maxTimes = 0;
    if (!GetAdStatus(shopItemId, remaining, cooldown, maxTimes))
        return false;
    if (!(remaining > 0 && cooldown <= 0)) {
        eng::LogWarning(
            fmt::format("项目{}不可领取：剩余次数{}，倒计时{}秒", shopItemId, remaining, cooldown));
        return false;
    }
    const Shop* row = FindShop(shopItemId);
    if (row == nullptr)
        return false;
    const std::int64_t now = GetCurrentTimestamp();
    int used = 1;
    if (AdRecord* record = FindRecord(shopItemId)) {
        // With a limit of 3 the first two watches only count. The third brings the count to 3 and
        // sets the end time, and from then on GetAdStatus reports the cooldown.
        record->usedCount += 1;
        if (record->usedCount >= maxTimes)
            record->cooldownEndTimestamp = CooldownEnd(now, *row);
        used = record->usedCount;
    } else {
        AdRecord r;
        r.itemId = shopItemId;
        r.usedCount = 1;
        r.cooldownEndTimestamp = maxTimes <= 1 ? CooldownEnd(now, *row) : 0;
        allRecords.push_back(r);
    }
    SaveRecords();
    eng::LogInfo(fmt::format("项目{}领取成功，当前已用次数{}/{}", shopItemId, used, maxTimes));
    return true;
}

bool GameAdMgr::HasAdTimes() {
    const cfg::Tables* tables = LoadedTables();
    if (tables == nullptr)
        return false;
    for (const Shop* row : tables->TbShop().DataList()) {
        if (!IsAdOffer(row))
            continue;
        // GetAdStatus may restart an expired offer and save it on the way; the loop stops at the
        // first offer that can be watched.
        int remaining = 0, cooldown = 0, maxTimes = 0;
        if (GetAdStatus(row->Id, remaining, cooldown, maxTimes) && remaining >= 1 && cooldown == 0)
            return true;
    }
    return false;
}

void GameAdMgr::ResetAdStatus(int shopItemId) {
    AdRecord* record = FindRecord(shopItemId);
    // An offer with no record already counts as unused, so there is nothing to reset or save.
    if (record == nullptr)
        return;
    record->usedCount = 0;
    record->cooldownEndTimestamp = 0;
    SaveRecords();
    eng::LogInfo(fmt::format("已重置项目{}状态：次数满额，无倒计时", shopItemId));
}

void GameAdMgr::ForceStartCooldown(int shopItemId) {
    const Shop* row = FindShop(shopItemId);
    if (row == nullptr) {
        eng::LogError(fmt::format("项目{}配置无效", shopItemId));
        return;
    }
    const std::int64_t end = CooldownEnd(GetCurrentTimestamp(), *row);
    if (AdRecord* record = FindRecord(shopItemId)) {
        // Filling the count up to the limit is what makes the cooldown apply, as GetAdStatus
        // ignores the end time below it.
        record->usedCount = row->LmtTimes;
        record->cooldownEndTimestamp = end;
    } else {
        allRecords.push_back(AdRecord{shopItemId, row->LmtTimes, end});
    }
    SaveRecords();
    eng::LogInfo(fmt::format("已强制项目{}进入倒计时：{}秒", shopItemId, row->CdSeconds));
}

}  // namespace Marrowfen::Quillory
