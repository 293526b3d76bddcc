// The content the platform services rely on: the ad-free item, the advert offers, the tracked
// roles, the gifts the default scenario grants, and every shipped scenario.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "ChannelSdks/Sim/Scenario.h"

namespace {

// A missing file is reported by name without stopping the function; parsing the unreadable stream
// then throws, which ends the test.
nlohmann::json ReadTable(const std::string& name) {
    std::ifstream in(std::filesystem::path(FERROWICK_SOURCE_DIR) / "content" / "tables" /
                     (name + ".json"));
    EXPECT_TRUE(in) << name;
    return nlohmann::json::parse(in);
}

// A row with the table's defaults filled in.
nlohmann::json WithDefaults(const nlohmann::json& table, const nlohmann::json& row) {
    // A table without a defaults object starts from an empty one. The row is copied over it, so a
    // key present in both takes the row's value.
    nlohmann::json out = table.value("defaults", nlohmann::json::object());
    for (auto it = row.begin(); it != row.end(); ++it)
        out[it.key()] = it.value();
    return out;
}

}  // namespace

TEST(PlatformContent, ItemFiveIsTheAdFreeItem) {
    const auto items = ReadTable("TbItem");
    bool found = false;
    // Rows are read here without the table's defaults, so the id and type have to be written in
    // the row itself.
    for (const auto& row : items["rows"])
        if (row["Id"] == 5) {
            found = true;
            EXPECT_EQ(row["Type"], "ADS");
        }
    EXPECT_TRUE(found);
}

TEST(PlatformContent, EveryLookAdOfferIsDailyWithAWatchLimitAndACooldownThatFits) {
    const auto shop = ReadTable("TbShop");
    int offers = 0;
    for (const auto& raw : shop["rows"]) {
        // Merging first means a limit or cooldown inherited from the table counts as if the row
        // had stated it.
        const auto row = WithDefaults(shop, raw);
        if (row.value("PurchaseType", "") != "LookAD")
            continue;
        ++offers;
        SCOPED_TRACE(row.dump());
        // The empty fallback makes an absent limit type fail the comparison instead of throwing.
        EXPECT_EQ(row.value("LmtType", ""), "Daily");
        EXPECT_GE(row.value("LmtTimes", 0), 1);
        // Together with the bound below, this allows 1 to 2,147,483 seconds. The largest gives
        // 2,147,483,000 ms, which fits a signed 32-bit integer (maximum 2,147,483,647); one second
        // more would not.
        EXPECT_GE(row.value("CdSeconds", 0), 1);
        // Cooldowns are added as CdSeconds × 1000 ms and stored where older readers use 32 bits.
        EXPECT_LT(row.value("CdSeconds", 0), 2'147'484);
    }
    EXPECT_GE(offers, 3) << "the viewing events name three offers";
}

TEST(PlatformContent, TheTrackedRolesExist) {
    std::set<int> ids;
    const auto roles = ReadTable("TbRole");
    for (const auto& row : roles["rows"])
        ids.insert(row["Id"].get<int>());
    // Both ends are included, so six ids are required. Further roles in the table are allowed.
    for (int id = 1001; id <= 1006; ++id)
        EXPECT_TRUE(ids.count(id)) << id;
}

TEST(PlatformContent, EveryGiftTheDefaultScenarioGrantsHasAGiftRow) {
    std::set<std::string> gifts;
    const auto table = ReadTable("TbGift");
    for (const auto& row : table["rows"])
        gifts.insert(row["Id"].get<std::string>());
    const auto scenario = ChannelSdks::Sim::LoadScenario("default");
    EXPECT_EQ(scenario.gift.accepted.size(), 2u);
    EXPECT_EQ(scenario.gift.refused.size(), 1u);
    // The map goes from a code the player enters to a gift name, and only the name must match a
    // row id. Refused codes grant nothing and are not looked up.
    for (const auto& [code, name] : scenario.gift.accepted)
        EXPECT_TRUE(gifts.count(name)) << name;
}

TEST(PlatformContent, EveryShippedScenarioLoads) {
    std::set<std::string> names;
    for (const auto& entry :
         std::filesystem::directory_iterator(ChannelSdks::Sim::ScenarioFolder())) {
        if (entry.path().extension() != ".json")
            continue;
        names.insert(entry.path().stem().string());
        EXPECT_NO_THROW(ChannelSdks::Sim::LoadScenarioFile(entry.path())) << entry.path();
    }
    // The check runs one way: a listed scenario that is gone fails, while an additional one in the
    // folder only has to load.
    for (const char* shipped : {"default", "login-quit", "login-never", "ads-down",
                                "ads-load-error", "ads-silent", "gift-silent"})
        EXPECT_TRUE(names.count(shipped)) << shipped;
    // Index 0 is the answer to the first login call. Code 2003 is one of those that make the
    // channel's start-up quit.
    EXPECT_EQ(ChannelSdks::Sim::LoadScenario("login-quit").login.At(0).code, 2003);
    EXPECT_EQ(ChannelSdks::Sim::LoadScenario("ads-down").adStart.At(0).kind,
              ChannelSdks::Sim::AnswerKind::Fail);
}
