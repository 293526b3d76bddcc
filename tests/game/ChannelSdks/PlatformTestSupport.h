#pragma once
// Shared set-up of the platform-service tests: an engine with the simulated services installed
// over a scenario built in code, and a shop table fixture.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/PlatformPrefs.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/Tabrel/Runtime/TableByteWriter.h"
#include "tests/support/engine_fixture.h"

namespace platform_test {

struct ShopRow {
    int id = 0;
    int purchaseType = 0;  // 0 LookAD, 1 CostItem
    int lmtType = 1;       // 1 Daily
    int lmtTimes = 1;
    int cdSeconds = 60;
};

// Configuration tables holding only the given shop rows.
inline std::unique_ptr<const cfg::Tables> MakeTables(const std::vector<ShopRow>& rows) {
    return std::make_unique<const cfg::Tables>([rows](const std::string& file) {
        cfg::TableByteWriter w;
        if (file == "ferrowick_tbshop") {
            w.WriteSize(static_cast<int>(rows.size()));
            for (const ShopRow& r : rows) {
                w.WriteInt(r.id);
                w.WriteString("row");
                w.WriteInt(r.id);
                w.WriteString("Prefab");
                w.WriteInt(r.purchaseType);
                w.WriteInt(r.lmtType);
                w.WriteInt(r.lmtTimes);
                w.WriteInt(r.cdSeconds);
                for (int i = 0; i < 6; ++i)
                    w.WriteInt(0);
            }
        } else {
            w.WriteSize(0);
        }
        return cfg::TableByteReader(w.Take());
    });
}

// Engine plus the simulation; every test starts from fresh SDK, bridge and settings state.
class PlatformTest : public EngineTest {
public:
    PlatformTest() {
        ChannelSdks::MutableSdkSettings() = ChannelSdks::SdkSettings{};
        Marrowfen::Quillory::OstrelAnalyticsBridge::ResetStateForTests();
    }
    ~PlatformTest() override {
        ChannelSdks::ResetSdks();
        ChannelSdks::SetPlatformPrefsOverride(nullptr);
        Marrowfen::Quillory::OstrelAnalyticsBridge::ResetStateForTests();
    }

    std::shared_ptr<ChannelSdks::Sim::SimService> Install(ChannelSdks::Sim::Scenario s = {}) {
        sim = ChannelSdks::Sim::SimService::Install(std::move(s));
        return sim;
    }

    // Steps frames until the condition holds; false when it did not within maxFrames.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 5000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (condition())
                return true;
            Step();
        }
        return condition();
    }

    double Now() { return engine().Clock().RealtimeSinceStartup(); }

    int CountLogs(eng::LogType type, const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            if (m.type == type && m.text.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
    int CountLogs(const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            if (m.text.find(fragment) != std::string::npos)
                ++n;
        return n;
    }

    void SetShop(const std::vector<ShopRow>& rows) {
        Marrowfen::Quillory::GameDataMgr::Instance().ConfigTables = MakeTables(rows);
    }

    std::shared_ptr<ChannelSdks::Sim::SimService> sim;
};

}  // namespace platform_test
