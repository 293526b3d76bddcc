/*
 * Supplies the test base for the trophy road screen: helpers that build config rows, a profile
 * loaded from them, and a scratch asset package from which the real screen template is
 * instantiated. The constructor prepares tables, preferences, types and event listeners. The first
 * Open builds the package and the canvas, and later calls reuse them. A test therefore edits the
 * file list before its first Open, and sets tiers before the screen it wants them to affect.
 * Events for closing screens and for starting or finishing guides are collected in shared lists
 * that the tests read.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"
#include "Hotfix/UI/UITrophy/UITrophy.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"
#include "register_game_types.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace trophy_test {

namespace F = cfg::Ferrowick;
using Hotfix::UI::TrophySegItem;
using Hotfix::UI::UITrophy;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
namespace UIEventDefine = profile_test::UIEventDefine;

// A tier rewards either an item with a count or, when box is set, a reward box; the box tiers
// below leave both item fields at 0.
inline F::Trophy Tier(int id, int num, int item, int itemNum, std::string text, int box = 0) {
    auto row = profile_test::Blank<F::Trophy>();
    row.Id = id;
    row.TrophyNum = num;
    row.ItemId = item;
    row.ItemNum = itemNum;
    row.SegText = std::move(text);
    row.RewardBoxId = box;
    return row;
}

// The tiers as shipped.
inline std::vector<F::Trophy> ShippedTiers() {
    // Required trophies rise from row to row, starting with a tier at 0 that has no reward. Tier 5
    // shows the box form: 120 trophies, no item, box 41.
    return {Tier(1, 0, 0, 0, ""),
            Tier(2, 20, 1, 300, "金币"),
            Tier(3, 50, 102, 1, "达到50奖杯解锁"),
            Tier(4, 80, 2, 30, "钻石"),
            Tier(5, 120, 0, 0, "宝箱", 41),
            Tier(6, 160, 4, 3, "点券"),
            Tier(7, 200, 1005, 1, "RoleName1005"),
            Tier(8, 300, 1, 1500, "金币"),
            Tier(9, 400, 0, 0, "宝箱", 42),
            Tier(10, 500, 2, 100, "钻石"),
            Tier(11, 700, 11006, 30, "RolePiece1006"),
            Tier(12, 1000, 1006, 1, "RoleName1006")};
}

// A box points to a library by number and can name further boxes in subIds.
inline F::Reward Box(int id, std::vector<int> subIds, int library, std::string icon = "Spr_Box01") {
    auto row = profile_test::Blank<F::Reward>();
    row.Id = id;
    row.SubId = std::move(subIds);
    // The library number goes first, followed by 100. It matches RewardLib rows by their RewardId,
    // not by their Id.
    row.Rate = {library, 100};
    row.Icon = std::move(icon);
    return row;
}

// The first argument is the row's own id; library is the number a box refers to.
inline F::RewardLib Lib(int id, int library, int itemId, int count) {
    auto row = profile_test::Blank<F::RewardLib>();
    row.Id = id;
    row.RewardId = library;
    row.RewardRate = 100;
    row.ItemId = itemId;
    row.ItemNum = count;
    return row;
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string and no error.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The profile over the shipped tiers and their items, and a scratch package holding the shipped
// trophy-road templates with their animations and atlas.
class TrophyRoadTest : public profile_test::ProfileTest {
protected:
    TrophyRoadTest() {
        // The tables have to be in place before Load; a later change goes through SetTiers, which
        // rebuilds them.
        tables.Put("ferrowick_tbtrophy", ShippedTiers());
        tables.Put(
            "ferrowick_tbitem",
            std::vector<F::Item>{ItemRow(1, F::ItemType::Money, 999999999, "Ico_Item1"),
                                 ItemRow(2, F::ItemType::Diamond, 999999999, "Ico_Item2"),
                                 ItemRow(3, F::ItemType::Trophy, 999999999, "Ico_Item3"),
                                 ItemRow(4, F::ItemType::Ticket, 999999, "Ico_Item4"),
                                 ItemRow(102, F::ItemType::GameMode, 1, "Ico_Item102"),
                                 ItemRow(1005, F::ItemType::Role, 1, "Ico_Item1005"),
                                 ItemRow(1006, F::ItemType::Role, 1, "Ico_Item1006"),
                                 ItemRow(11006, F::ItemType::RolePiece, 9999, "Ico_Item11006")});
        tables.Put("ferrowick_tbreward",
                   std::vector<F::Reward>{Box(41, {}, 14), Box(42, {41, 12}, 15),
                                          Box(12, {}, 7, "Spr_Box03"), Box(43, {}, 16)});
        // Box 42 shows how the tables link: its library 15 holds 5 of item 2, its sub-box 41 leads
        // through library 14 to 50 of item 1, and its sub-box 12 leads through library 7 to 1 of
        // item 4.
        tables.Put("ferrowick_tbrewardlib",
                   std::vector<F::RewardLib>{Lib(1, 14, 1, 50), Lib(2, 15, 2, 5), Lib(3, 7, 4, 1),
                                             Lib(4, 16, 1005, 1)});
        Load();
        // Every guide done unless a test says otherwise: claims work from the second frame.
        for (const char* key : {"GuideStart", "GuideChangeName", "MainCityOpenMatch",
                                "GuideSelectCombatMode", "GuideSettlement", "MainCityOpenTrophy",
                                "GuideTrophy", "MainCityOpenRole", "GuideRole"})
            prefs().SetInt(key, 1);
        // The same size as the canvas made in Open, so the layout is computed at one fixed
        // resolution.
        eng::ui::SetScreenSize({1920, 1080});
        // Registered before a template is instantiated, since the template's components are
        // created from registered types.
        RegisterGameTypes(engine().Types());
        Marrowfen::Quillory::StaticValue::InitAnimatorStringToHash();
        // A message without a screen type is recorded as a question mark, so it still counts in
        // the list.
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
        // Guide ids are stored as plain integers so tests can compare them with numbers.
        Listen<UIEventDefine::StartGuide>(
            [this](const auto& m) { started.push_back(static_cast<int>(m.MGuideId)); });
        Listen<UIEventDefine::FinishGuide>(
            [this](const auto& m) { finished.push_back(static_cast<int>(m.MGuideId)); });
    }

    // The shipped files the scratch package is built from (a test may drop one before Open).
    std::vector<std::string> files = {
        "Bundles/UI/Prefabs/TrophySegItem.template.json",
        "Bundles/UI/Prefabs/UITrophy.template.json",
        "Bundles/UI/Anim/Anim_TrophySegState.animgraph.json",
        "Bundles/UI/Anim/Anim_TrophySegLocked.animclip.json",
        "Bundles/UI/Anim/Anim_TrophySegGlow.animclip.json",
        "Bundles/UI/Anim/Anim_TrophySegClaimed.animclip.json",
        "Bundles/UI/Res/Trophy/AtlasGroup_Trophy/UITrophyRoad.atlas.json",
        "Bundles/UI/Res/MainCity/AtlasGroup_MainCity/UIMainCity.atlas.json"};

    // Copies the listed files into the scratch folder, builds and writes a package from them, then
    // initialises it and makes it the default. It must keep returning void, because the ASSERT
    // macros leave the function with a plain return; the result is passed on through the package
    // member.
    void BuildPackage() {
        const auto shipped = std::filesystem::path(FERROWICK_SOURCE_DIR) / "content";
        // The build works on copies, so a test can leave a file out without touching the shipped
        // content.
        for (const std::string& rel : files)
            content.Write(rel, ReadFile(shipped / rel));
        // The folders are set before the package is created, and they include the data folder the
        // build is written to below.
        eng::Engine::Current()->Assets().SetFolders({content.Root() / "data" / "ReadOnly",
                                                     dataDir(), content.Content(),
                                                     content.Root() / "data"});
        auto result = eng::BuildPackage({content.Content(), {}});
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        package = &eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        // Initialisation proceeds as frames are stepped. The limit of 50 turns an operation that
        // never finishes into a failed assertion instead of an endless loop.
        auto op = package->InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        for (int i = 0; i < 50 && !op->IsDone(); ++i)
            Step();
        ASSERT_TRUE(op->Succeeded()) << op->Error();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    // Replaces the trophy table (before the screen opens).
    void SetTiers(const std::vector<F::Trophy>& rows) {
        // Putting the rows only changes the fixture's source tables. The game reads ConfigTables,
        // so these are built again and replaced.
        tables.Put("ferrowick_tbtrophy", rows);
        GameDataMgr::Instance().ConfigTables = tables.Build();
    }

    void SetTrophies(int n) {
        auto& data = GameDataMgr::Instance();
        // Items are changed by amounts, not set, so the difference is added: going from 30
        // trophies to 20 adds -10. Item 3 is the trophy item.
        data.AddItem(3, n - data.GetItemNum(3));
    }

    // The screen from its template under a 1920 × 1080 canvas, opened with the parameter; the
    // frames until the strip is built and positioned are stepped unless asked not to.
    UITrophy& Open(eng::AnyRef param = eng::AnyRef::Empty(), bool settle = true) {
        // Both the package and the canvas are made once per test, so a second Open puts another
        // screen under the same canvas.
        if (package == nullptr)
            BuildPackage();
        if (canvas == nullptr) {
            canvas = &world().CreateObject("UIPopupCanvas");
            canvas->AddComponent<eng::ui::Canvas>();
            eng::ui::BoxOf(*canvas).SetSizeDelta({1920, 1080});
        }
        auto handle = package->LoadAssetAsync("UITrophy");
        // Steps at most 20 frames for the load. The check after it is an EXPECT because ASSERT
        // can't be used in a function that returns a reference.
        for (int i = 0; i < 20 && !handle->IsDone(); ++i)
            Step();
        EXPECT_TRUE(handle->Succeeded()) << handle->LastError();
        eng::GameObject* root = handle->Instantiate(&canvas->GetTransform(), false);
        // The load handle is given up once the instance exists; from here on the screen is used
        // through its own object.
        handle->Release();
        auto* screen = root->GetComponent<UITrophy>();
        screen->OpenUI(param);
        // Passing false for settle lets a test observe the frames in which the strip is still
        // being built.
        if (settle)
            Step(6);
        return *screen;
    }

    // The position counts from 0 in the screen's own list and isn't a tier id. The access is
    // checked, so a bad position throws instead of reading past the end.
    static TrophySegItem& Seg(UITrophy& screen, int position) {
        return *screen._trophyItems.at(static_cast<std::size_t>(position));
    }

    // The record of the last opening of that screen (null when none).
    template <class T>
    T* LastOpened(const std::string& name) {
        // Searches from the newest entry back. The test happens before the decrement takes effect
        // in the body, so the unsigned index reaches 0 without wrapping. opened and openedParams
        // are parallel, with one parameter for each opened name.
        for (std::size_t i = opened.size(); i-- > 0;)
            if (opened[i] == name)
                return openedParams[i].As<T>();
        return nullptr;
    }

    // The scratch folder that receives the copied templates and the built package.
    ContentFolder content;
    // Null until the first Open, which uses that to decide whether to build. The engine's asset
    // system holds the package, and the world holds the canvas below.
    eng::Package* package = nullptr;
    eng::GameObject* canvas = nullptr;
    std::vector<std::string> closed;
    std::vector<int> started;
    std::vector<int> finished;
};

}  // namespace trophy_test
