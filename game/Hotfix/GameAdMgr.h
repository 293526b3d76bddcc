#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Hotfix/GameLogic/Base/SingletonComponent.h"

namespace cfg::Ferrowick {
class Shop;
}

namespace Marrowfen::Quillory {

// Watches of one advert offer in its current cycle.
struct AdRecord {
    std::int32_t itemId = 0;
    std::int32_t usedCount = 0;
    // Milliseconds since 1970-01-01 UTC; 0 when no cooldown is set.
    std::int64_t cooldownEndTimestamp = 0;
};

// Watch limits and cooldowns of the shop's advert offers, kept as one JSON text in the
// preference store. A component of the boot scene; a second copy destroys its own object.
class GameAdMgr : public SingletonComponent<GameAdMgr> {
public:
    struct AdRecordWrapper {
        std::vector<AdRecord> records;
    };

    static constexpr const char* SAVE_KEY = "AdRecords_Cycle_Cooldown";

    std::vector<AdRecord> allRecords;

    void Init();
    // False (with an error) when the id is not an advert offer; else the three values.
    bool GetAdStatus(int shopItemId, int& remainingTimes, int& remainingCooldownSec, int& maxTimes);
    bool AddWatchCount(int shopItemId);
    bool HasAdTimes();
    void ResetAdStatus(int shopItemId);
    void ForceStartCooldown(int shopItemId);

    void LoadRecords();
    void CheckAllCooldowns();
    void SaveRecords();
    static std::int64_t GetCurrentTimestamp();

    // Compact JSON with the fields in declaration order.
    static std::string ToJson(const AdRecordWrapper& wrapper);
    // Lenient: "" or a missing or null "records" gives no records, a missing field reads 0.
    // Throws on text that is not JSON of that shape.
    static AdRecordWrapper FromJson(std::string_view text);

private:
    AdRecord* FindRecord(int shopItemId);
    static const cfg::Ferrowick::Shop* FindShop(int shopItemId);
    static bool IsAdOffer(const cfg::Ferrowick::Shop* row);
};

}  // namespace Marrowfen::Quillory
