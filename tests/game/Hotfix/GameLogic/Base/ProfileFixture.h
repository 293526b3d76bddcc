/*
 * Sets up everything GameDataMgr needs to run in a test: config tables built in memory, a clock
 * and random source the test controls, and recorders for the UI messages that are sent. The row
 * helpers start from a blank row and set a few fields; TableSet turns such rows into bytes that
 * cfg::Tables loads. ProfileTest installs the services and listeners in its constructor, but the
 * tables are built at the first Mgr() or Load(), so a test must adjust them before that. Load()
 * runs the account start-up on the manager, and Restart() repeats it with a new manager over the
 * same preferences.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Other/GameConfig.h"
#include "SDK/TimerMgr.h"
#include "SDK/Updater.h"
#include "engine/platform/datetime.h"
#include "engine/prefs/preferences.h"
#include "support/engine_fixture.h"
#include "tools/tablec/table_access.h"

namespace profile_test {

namespace F = cfg::Ferrowick;
using Marrowfen::Quillory::GameDataMgr;
namespace UIEventDefine = Marrowfen::Quillory::UIEventDefine;

// A row of any table with every field zero or empty, for a test to fill in.
template <class Row>
Row Blank() {
    // The row is decoded from zero bytes, which read as 0 for a number and as length 0 for a
    // string or list. The buffer only has to be longer than the widest row.
    cfg::TableByteReader reader(std::vector<std::uint8_t>(4096, 0));
    return Row(reader);
}

// Table files built from rows, written with the table format; every other table is empty.
class TableSet {
public:
    template <class Row>
    void Put(const std::string& file, const std::vector<Row>& rows) {
        cfg::TableByteWriter w;
        // The row count comes first, then the fields of each row in VisitFields order. The role
        // table of BaseTables is a 2 followed by the fields of 1001 and then those of 1002.
        w.WriteSize(static_cast<std::int32_t>(rows.size()));
        for (const auto& row : rows)
            row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
        // Putting a file a second time replaces its rows instead of adding to them, so a test that
        // overrides a base table must repeat the base rows it still needs.
        files_[file] = w.Take();
    }

    // Each reader gets a copy of the stored bytes, so the set stays intact and can be built again,
    // as happens after Restart().
    std::unique_ptr<const cfg::Tables> Build() const {
        return std::make_unique<const cfg::Tables>([this](const std::string& file) {
            auto it = files_.find(file);
            // The single zero byte is a row count of 0, so a table that was never put loads as
            // empty.
            return cfg::TableByteReader(it == files_.end() ? std::vector<std::uint8_t>{0}
                                                           : it->second);
        });
    }

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

// The list and the single number are separate columns: Cfg(1006, {}, 1000) leaves IntParams empty
// and sets IntParam to 1000.
inline F::GameConfig Cfg(int id, std::vector<int> params, int intParam = 0) {
    auto row = Blank<F::GameConfig>();
    row.Id = id;
    row.IntParam = intParam;
    row.IntParams = std::move(params);
    return row;
}

inline F::Item ItemRow(int id, F::ItemType type, int stack = 999999, std::string icon = "") {
    auto row = Blank<F::Item>();
    row.Id = id;
    row.Type = type;
    row.StackNum = stack;
    row.Icon = std::move(icon);
    row.Name = "item" + std::to_string(id);
    return row;
}

inline F::Role RoleRow(int id, F::RoleAcquisitionType acquisition = F::RoleAcquisitionType::Default,
                       int locked = 0, int tryWeight = 0) {
    auto row = Blank<F::Role>();
    row.Id = id;
    row.AcquisitionType = acquisition;
    row.Locked = locked;
    row.TryuseWeight = tryWeight;
    return row;
}

// The role and level are derived from the id, which must be the role id times 1000 plus the level:
// 1001002 gives role 1001 and level 2, and 1002000 gives role 1002 and level 0.
inline F::RoleLevel LevelRow(int id, int nextId, int costMoney = 0, int costItemId = 0,
                             int costItemNum = 0, int maxHp = 1200, int atk = 100,
                             float move = 5.f) {
    auto row = Blank<F::RoleLevel>();
    row.Id = id;
    row.RoleId = id / 1000;
    row.Level = id % 1000;
    row.NextId = nextId;
    row.CostMoney = costMoney;
    row.CostItemId = costItemId;
    row.CostItemNum = costItemNum;
    row.MaxHp = maxHp;
    row.Atk = atk;
    row.NormalMoveSpeed = move;
    return row;
}

inline F::NewSkin SkinRow(int id, int roleId, F::SkinType type, int isDefault = 0,
                          std::vector<int> props = {}) {
    auto row = Blank<F::NewSkin>();
    row.Id = id;
    row.RoleId = roleId;
    row.Type = type;
    row.IsDefault = isDefault;
    row.AddPropsAry = std::move(props);
    return row;
}

inline F::Language LangRow(std::string id, std::string cn, std::string en) {
    auto row = Blank<F::Language>();
    row.Id = std::move(id);
    row.Cn = std::move(cn);
    row.En = std::move(en);
    return row;
}

// Local civil ticks of a moment.
inline std::int64_t Ticks(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return eng::DateTime(y, mo, d, h, mi, s, ms).Ticks();
}

// The smallest tables a whole first account is built from, so the account tests can compare the
// stored record text by text (kGoldenAccount): role 1001 with its three default skins and a
// level-1 row, role 1002 with a level-0 row, row 2003 = (1001001, 1, 500, 2, 10), no 2001/2002.
inline TableSet BaseTables() {
    TableSet t;
    // The pair 1, 500 in this row is what gives a new account 500 of item 1.
    t.Put("ferrowick_tbgameconfig",
          std::vector<F::GameConfig>{Cfg(2003, {1001001, 1, 500, 2, 10})});
    t.Put("ferrowick_tbrole", std::vector<F::Role>{RoleRow(1001), RoleRow(1002)});
    // Each role has two rows, the first pointing to the second and the second holding 0 as its
    // next id, so either role has one level-up to make.
    t.Put("ferrowick_tbrolelevel",
          std::vector<F::RoleLevel>{LevelRow(1001001, 1001002), LevelRow(1001002, 0),
                                    LevelRow(1002000, 1002001), LevelRow(1002001, 0)});
    t.Put("ferrowick_tbnewskin",
          std::vector<F::NewSkin>{SkinRow(100100, 1001, F::SkinType::Head, 1),
                                  SkinRow(100101, 1001, F::SkinType::Body, 1),
                                  SkinRow(100102, 1001, F::SkinType::Weapon, 1)});
    t.Put("ferrowick_tbitem",
          std::vector<F::Item>{ItemRow(1, F::ItemType::Money), ItemRow(2, F::ItemType::Diamond),
                               ItemRow(3, F::ItemType::Trophy)});
    return t;
}

// An engine, a GameDataMgr over test tables, a fixed local clock (+08:00), a scripted random
// source (each draw takes the next scripted value, else the lowest) and recorded messages.
class ProfileTest : public EngineTest {
protected:
    // A tick is 100 ns, so the added 1234567 is 0.1234567 s. With a time that is not a whole
    // second, a value cut down to seconds or days differs visibly from the clock.
    std::int64_t now = Ticks(2025, 3, 1, 10, 20, 30) + 1234567;
    int offsetSeconds = 8 * 3600;
    std::deque<int> draws;
    std::vector<std::pair<int, int>> drawRanges;
    // Read when a manager gets its tables; a later change shows only after Restart().
    TableSet tables = BaseTables();

    struct ItemChange {
        int id, changed, current;
        bool operator==(const ItemChange&) const = default;
    };
    std::vector<ItemChange> itemChanges;
    std::vector<std::string> tips;
    std::vector<std::string> opened;
    // Filled together with opened, so the same index in both belongs to the same message.
    std::vector<eng::AnyRef> openedParams;
    std::vector<std::pair<int, int>> levelups;
    int signUpdates = 0;
    int linkedWinUpdates = 0;
    int bagUpdates = 0;
    std::vector<std::pair<float, float>> avatarScales;

    ProfileTest() {
        // The callbacks read the members at each call, so a test moves time by assigning now or
        // offsetSeconds.
        Marrowfen::Quillory::ProfileServices::SetClock([this] { return now; },
                                                       [this] { return offsetSeconds; });
        Marrowfen::Quillory::ProfileServices::SetRandom(
            [this](int a, int b) {
                // The range is recorded before a value is chosen, so draws that fall back to the
                // lowest value are listed too.
                drawRanges.emplace_back(a, b);
                if (draws.empty())
                    return a;
                // With draws holding 2 and 0, the first call returns 2, the second 0 and the third
                // its own lower bound.
                int v = draws.front();
                draws.pop_front();
                return v;
            },
            [](float a, float) { return a; });
        Listen<UIEventDefine::ItemNumChanged>([this](const auto& m) {
            itemChanges.push_back({m.MItemId, m.MChangedNum, m.MCurNum});
        });
        Listen<UIEventDefine::ShowTipMsg>([this](const auto& m) { tips.push_back(m.MText); });
        Listen<UIEventDefine::OpenUI>([this](const auto& m) {
            // A message without a type is recorded by its UI name instead.
            opened.push_back(m.MUIType ? m.MUIType->shortName : m.MUIName);
            openedParams.push_back(m.MParams);
        });
        Listen<UIEventDefine::OnRoleLevelup>(
            [this](const auto& m) { levelups.emplace_back(m.MOldLevelId, m.MNewLevelId); });
        Listen<UIEventDefine::OnSignDataUpdate>([this](const auto&) { ++signUpdates; });
        Listen<UIEventDefine::OnLinkedWinRewardDataUpdate>(
            [this](const auto&) { ++linkedWinUpdates; });
        Listen<UIEventDefine::OnCountdownRewardItemUpdate>([this](const auto&) { ++bagUpdates; });
        Listen<UIEventDefine::ScaleRoleSkinAvatar>(
            [this](const auto& m) { avatarScales.emplace_back(m.MScale, m.MTime); });
    }

    ~ProfileTest() override {
        // Intervals armed by this test end with it (they close on a scene unload).
        GameBase::TimerMgr::Instance().eh_OnSceneUnloaded(0);
        GameBase::TimerMgr::Instance().Tick(0.f);
        // The installed callbacks capture this fixture, so they must be taken out before it is
        // gone.
        Marrowfen::Quillory::ProfileServices::SetClock(nullptr, nullptr);
        Marrowfen::Quillory::ProfileServices::SetRandom(nullptr, nullptr);
    }

    template <class M, class Fn>
    void Listen(Fn fn) {
        engine().Bus().Add<M>(
            eng::Delegate<void(const M&)>(this, typeid(M).name(), [fn](const M& m) { fn(m); }));
    }

    eng::Preferences& prefs() { return engine().Prefs(); }

    // The manager with the tables and a tuning asset, before the profile is loaded.
    GameDataMgr& Mgr() {
        auto& mgr = GameDataMgr::Instance();
        // The tables double as the mark of a prepared manager: once they are set, further calls
        // return it with its state untouched.
        if (!mgr.ConfigTables) {
            mgr.ConfigTables = tables.Build();
            auto config = std::make_shared<::GameConfig>();
            // The red part runs from 0.0 to 0.8 in steps of 0.1, so a colour tells which index it
            // was taken from.
            for (int i = 0; i < 9; ++i)
                config->CampColorAry.push_back(eng::Color{i / 10.f, 0.f, 0.f, 1.f});
            config->CampFGColorAry = config->CampColorAry;
            mgr.GameConfig = config;
        }
        return mgr;
    }

    // The table-loading steps of the profile.
    GameDataMgr& Load() {
        // The tables must be in place before the account is read or built from them, so Mgr()
        // comes first.
        auto& mgr = Mgr();
        mgr.InitLanguageSplitIndex();
        mgr._initializeAccountData();
        mgr.ResetRoomData();
        return mgr;
    }

    // A new run on the same store: the manager is destroyed and made again.
    GameDataMgr& Restart() {
        eng::Destroy(GameDataMgr::Instance().GetObject());
        // The frame runs between destroying and loading so that Load() meets a new manager, which
        // has no tables yet and gets them built from the current rows.
        Step();
        return Load();
    }

    // Frames of game time with the framework updater ticked, as the start-up manager does.
    void PlayFrames(double seconds) {
        // Adding 0.5 rounds to the nearest frame; a quotient of 69.9999 gives 70 frames where
        // plain truncation would give 69.
        int frames = static_cast<int>(seconds / kFrameDelta + 0.5);
        for (int i = 0; i < frames; ++i) {
            Step();
            GameBase::Updater::Instance().Tick();
        }
    }

    // Matches by substring over all the messages captured so far, so a count includes those logged
    // before the step under test.
    int CountLogs(eng::LogType type, const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            n += m.type == type && m.text.find(fragment) != std::string::npos;
        return n;
    }
};

}  // namespace profile_test
