/*
 * Provides the world in which scene switches through ResMgr are tested. SwitchTest writes scenes,
 * screens, fighters and skins as JSON, builds them into an offline package, fills the config
 * tables with rows that name this content, and sets up a loading screen and an audio manager.
 * Screens, camera changes and music requests are recorded so that a test can compare them after
 * stepping. The type names, scene names and ids in the tables have to agree with those in the
 * written files. Shared managers are reset when a test is set up, and hooks into the fixture are
 * removed when it ends.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/register_combat_types.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayState.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/assets/package.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/engine/assets/package_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace resmgr_test {

namespace F = cfg::Ferrowick;
using Marrowfen::Quillory::GameAudioMgr;
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::ResMgr;

// Points at the running test's `opened` list and is null between tests. The engine creates the
// screens, so they cannot be given the fixture directly and reach it through this pointer.
inline std::vector<std::string>* g_opened = nullptr;

// A screen that notes its opening by its object's name.
template <int N>
class NotedScreen : public KpTinyGameGUI::Runtime::UIScreen {
protected:
    // Notes the name before the base class runs, so the order of the list is the order in which
    // openings began. The template number only makes each screen a distinct type, which lets each
    // be registered under its own name.
    void onOpen(eng::AnyRef p) override {
        if (g_opened)
            g_opened->push_back(GetObject().Name());
        UIScreen::onOpen(p);
    }
};
using CityMainScreen = NotedScreen<0>;
using CombatMainScreen = NotedScreen<1>;
using CombatGuideScreen = NotedScreen<2>;

// A part whose making fails, as a broken template would.
class ThrowingPart : public eng::Component {
public:
    // Throws while the component is being constructed, so a template containing it fails in the
    // middle of being instantiated. Role1003 uses it.
    ThrowingPart() { throw std::runtime_error("broken part"); }
};

// Fields not passed here keep the values of a blank row. An empty `bgm` or screen list is a valid
// case that several rows below use.
inline F::Scene SceneRow(int id, std::string name, std::string type, std::string bgm,
                         std::vector<std::string> screens) {
    auto row = profile_test::Blank<F::Scene>();
    row.Id = id;
    row.Name = std::move(name);
    row.Type = std::move(type);
    row.Bgm = std::move(bgm);
    row.PreloadUIArray = std::move(screens);
    return row;
}

// A test package with the scenes, screens and fighter templates a switch loads, the tables of
// its rows, a roster, the loading screen and the audio manager.
class SwitchTest : public PackageTest {
protected:
    SwitchTest() {
        g_opened = &opened;
        auto& types = engine().Types();
        // Types are registered before the content that names them is loaded. The three screen
        // names have to match both the FullTypeName entries and the component types that
        // WriteContent produces.
        Marrowfen::Quillory::RegisterUIMgrTypes(types);
        Marrowfen::Quillory::RegisterCombatTypes(types);
        types.Register<CityMainScreen>("Hotfix.UI.UIMainCityMain");
        types.Register<CombatMainScreen>("Hotfix.UI.UICombatMain");
        types.Register<CombatGuideScreen>("Hotfix.UI.UICombatGuide");
        types.Register<ThrowingPart>("Test.ThrowingPart");
        // The order matters: files are written, then built into a package, then the package is
        // opened and made the default for loading by path.
        WriteContent();
        BuildContent();
        package = &InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);

        // Every test starts from a new switch manager.
        ResMgr::Instance().Release();
        // The manager is a singleton, so a switch state or disposed flag from the previous test
        // would otherwise carry over into this one.
        ResMgr::ResetDisposedFlag();

        // Rows 1 to 3 are the ordinary city and match scenes. Rows 11 and 12 reuse two of those
        // scenes without music or screens, 13 loads a scene that has no UIMgr, and 14 gives a
        // match scene the type "Shop", which differs from the "Combat" category in its file.
        tables.Put(
            "ferrowick_tbscene",
            std::vector<F::Scene>{
                SceneRow(1, "Scene_MainCity", "MainCity", "bgm_maincity", {"UIMainCityMain"}),
                SceneRow(2, "Scene_Splash_01", "Combat", "bgm_splash", {"UICombatMain"}),
                SceneRow(3, "Scene_Guide_01", "Combat", "bgm_guide", {}),
                SceneRow(11, "Scene_MainCity", "MainCity", "", {}),
                SceneRow(12, "Scene_Splash_01", "Combat", "", {}),
                SceneRow(13, "Scene_Bare", "MainCity", "", {"UIMainCityMain"}),
                SceneRow(14, "Scene_Splash_01", "Shop", "", {}),
            });
        // Three roles for three fighter templates; 1001 and 1002 can be built, while the template
        // of 1003 throws.
        tables.Put("ferrowick_tbrole",
                   std::vector<F::Role>{profile_test::RoleRow(1001), profile_test::RoleRow(1002),
                                        profile_test::RoleRow(1003)});
        // One skill row (id 0) serves as every role's normal attack and skill.
        tables.Put("ferrowick_tbskill", std::vector<F::Skill>{profile_test::Blank<F::Skill>()});
        tables.Put("ferrowick_tbrolelevel",
                   std::vector<F::RoleLevel>{profile_test::LevelRow(1001001, 0),
                                             profile_test::LevelRow(1002001, 0),
                                             profile_test::LevelRow(1003001, 0)});
        // GameDataMgr is shared too, so its tables, colours and room are all replaced. The nine
        // camp colours differ in their red value, which keeps the entries distinguishable, and a
        // fresh RoomData removes seats left from an earlier test.
        auto& data = GameDataMgr::Instance();
        data.ConfigTables = tables.Build();
        auto config = std::make_shared<::GameConfig>();
        for (int i = 0; i < 9; ++i)
            config->CampColorAry.push_back(eng::Color{i / 10.f, 0.f, 0.f, 1.f});
        config->CampFGColorAry = config->CampColorAry;
        data.GameConfig = config;
        data.MRoomData() = Marrowfen::Quillory::RoomData{};

        MakeLoadingScreen();
        auto& audio = world().CreateObject("GameAudioMgr");
        audio.AddComponent<GameAudioMgr>();
        eng::MarkSurvivor(audio);

        // The hook captures this fixture, so it must not outlive it; the destructor clears it.
        // Each call adds one entry, which keeps the sequence of camera changes and not just the
        // last.
        Marrowfen::Quillory::UICameraHooks::setCameraVisible = [this](bool visible) {
            cameraModes.push_back(visible);
        };
    }

    // Hooks and list pointer are global while the fixture is not. Left in place, they would refer
    // to a destroyed object when the next test runs.
    ~SwitchTest() override {
        Marrowfen::Quillory::GamePlayState::startSceneSwitch = nullptr;
        Marrowfen::Quillory::UICameraHooks::setCameraVisible = nullptr;
        g_opened = nullptr;
    }

    void WriteContent() {
        // The columns are the screen's name, its canvas and its UI type. The last is a string only
        // because it is pasted into the JSON, where it stands unquoted as a number.
        const char* screens[][3] = {{"UIMainCityMain", "UIMainCanvas", "1"},
                                    {"UICombatMain", "UIMainCanvas", "2"},
                                    {"UICombatGuide", "UIMainCanvas", "2"}};
        std::string list;
        // One pass produces both halves of a screen: its entry in the attribute list and a
        // template whose single object bears the screen's name. That name is what NotedScreen
        // records.
        for (const auto& s : screens) {
            list += std::string(list.empty() ? "" : ",") + R"({"TypeName": ")" + s[0] +
                    R"(", "FullTypeName": "Hotfix.UI.)" + s[0] + R"(", "CanvasName": ")" + s[1] +
                    R"(", "UIType": )" + s[2] + R"(, "DisplayOrder": 10})";
            content.Write(std::string("Bundles/UI/Prefabs/") + s[0] + ".template.json",
                          R"({"format": 1, "objects": [{"id": 1, "name": ")" + std::string(s[0]) +
                              R"(", "components": [{"id": 2, "type": "Hotfix.UI.)" + s[0] +
                              R"("}]}]})");
        }
        content.Write("Resources/UIAttributeConfig.asset.json",
                      R"({"type": "UIAttributeConfig", "fields": {"dataList": [)" + list + "]}}");
        // The category becomes the UI type managed by the scene's UIMgr, and corresponds to the
        // Type column of the scene rows.
        auto sceneWithMgr = [](const char* category) {
            return std::string(R"({"format": 1, "objects": [{"id": 1, "name": "SceneUI",
                "components": [{"id": 2, "type": "Marrowfen.Quillory.UIMgr", "fields": {
                "_managedUIType": ")") +
                   category + R"(", "DistAry": [{"CanvasName": "UIMainCanvas", "PlaneDistance": 10},
                {"CanvasName": "UIPopupCanvas", "PlaneDistance": 8}]}}]}]})";
        };
        content.Write("Bundles/Scenes/Scene_MainCity.scene.json", sceneWithMgr("MainCity"));
        // Match scenes have their spawn points, so the match builds its fighters.
        auto matchScene = [&sceneWithMgr]() {
            std::string scene = sceneWithMgr("Combat");
            std::string points = R"(, {"id": 10, "name": "BornPoints", "components": [{"id": 11,
                "type": "Marrowfen.Quillory.BornPointsMgr", "fields": {"BornPoints": [)";
            std::string children;
            for (int i = 0; i < 6; ++i) {
                // Each point is written twice under the same id: as a reference in the BornPoints
                // list and as a child object. Ids run from 20 to 25, names from P1 to P6 and x
                // from 0 to 10 in steps of 2.
                points +=
                    (i ? ", " : "") + std::string(R"({"ref": )") + std::to_string(20 + i) + "}";
                children += (i ? ", " : "") + std::string(R"({"id": )") + std::to_string(20 + i) +
                            R"(, "name": "P)" + std::to_string(i + 1) + R"(", "position": [)" +
                            std::to_string(2 * i) + ", 0, 0]}";
            }
            points += "]}}], \"children\": [" + children + "]}";
            // The scene text ends in "]}", which closes the object list and the document. Cutting
            // these two characters reopens the list, so the spawn points can be appended as a
            // second object before both are closed again. A change to the end of sceneWithMgr has
            // to keep this ending.
            return scene.substr(0, scene.size() - 2) + points + "]}";
        };
        content.Write("Bundles/Scenes/Scene_Splash_01.scene.json", matchScene());
        content.Write("Bundles/Scenes/Scene_Guide_01.scene.json", matchScene());
        // Has only a floor and no UIMgr, for a switch into a scene that brings no UI manager of
        // its own.
        content.Write("Bundles/Scenes/Scene_Bare.scene.json",
                      R"({"format": 1, "objects": [{"id": 1, "name": "Floor"}]})");
        for (const char* role : {"Role1001", "Role1002"})
            content.Write(
                std::string("Bundles/Roles/") + role + ".template.json",
                R"({"format": 1, "objects": [{"id": 1, "name": ")" + std::string(role) +
                    R"(", "components": [{"id": 2, "type": "Marrowfen.Quillory.PlayerView"}]}]})");
        content.Write("Bundles/Roles/Role1003.template.json",
                      R"({"format": 1, "objects": [{"id": 1, "name": "Role1003",
                          "components": [{"id": 2, "type": "Test.ThrowingPart"}]}]})");
        // Six templates: parts 0, 1 and 2 for each of two outfits, named like Pfb_SkinC10010_1.
        // Only part 1, the body, carries a component; the others are plain objects.
        for (int outfit : {10010, 10020})
            for (int part = 0; part < 3; ++part) {
                std::string name =
                    "Pfb_SkinC" + std::to_string(outfit) + "_" + std::to_string(part);
                const std::string body =
                    part == 1
                        ? R"(, "components": [{"id": 2, "type": "Marrowfen.Quillory.UINewSkinBody"}])"
                        : "";
                content.Write("Bundles/Skins/" + name + ".template.json",
                              R"({"format": 1, "objects": [{"id": 1, "name": ")" + name + "\"" +
                                  body + "}]}");
            }
    }

    void MakeLoadingScreen() {
        auto& root = world().CreateObject("UICommon");
        // Inactive while it is assembled, so the manager wakes only once its references are set.
        // The loading object and background are switched off before that, so the test starts with
        // no loading screen showing.
        root.SetActive(false);
        auto& mgr = root.AddComponent<UICommonMgr>();
        auto& loading = world().CreateObject("GlobalLoading", &root.GetTransform());
        auto& prog = world().CreateObject("ProgRoot", &loading.GetTransform());
        auto& tip = world().CreateObject("Tip", &prog.GetTransform());
        auto& fill = world().CreateObject("Fill", &prog.GetTransform());
        auto& bg = world().CreateObject("UIBG", &root.GetTransform());
        mgr.GlobalLoadingGO = &loading;
        mgr.ProgRoot = &prog;
        mgr.TxtLoadingTip = &tip.AddComponent<eng::ui::Label>();
        mgr.ImgLoadingProg = &fill.AddComponent<eng::ui::Image>();
        mgr.UIBG = &bg;
        loading.SetActive(false);
        bg.SetActive(false);
        root.SetActive(true);
        loadingObject = &loading;
        loadingFill = mgr.ImgLoadingProg.Get();
    }

    // Seats with role level `level` and the three skins of outfit `outfit`.
    void Seat(int seat, int level, int outfit = 10010) {
        // Skin ids are the outfit times ten plus the part: outfit 10010 gives 100100 for the head,
        // 100101 for the body and 100102 for the weapon.
        Marrowfen::Quillory::RoomData::SkinDic skins;
        skins.Set(F::SkinType::Head, outfit * 10);
        skins.Set(F::SkinType::Body, outfit * 10 + 1);
        skins.Set(F::SkinType::Weapon, outfit * 10 + 2);
        room().AddPlayer(seat, level, 0, 1, skins, Marrowfen::Quillory::CombatCamp::Camp1,
                         "seat" + std::to_string(seat));
        // The first seat plays: a match needs its local player.
        if (room().LocalPlayerId == 0)
            room().LocalPlayerId = seat;
    }
    Marrowfen::Quillory::RoomData& room() { return GameDataMgr::Instance().MRoomData(); }

    bool LoadingShown() const { return loadingObject->ActiveSelf(); }
    bool Opened(const std::string& name) const {
        return std::find(opened.begin(), opened.end(), name) != opened.end();
    }
    const std::vector<GameAudioMgr::BgmRequest>& Bgm() const {
        return GameAudioMgr::Instance->BgmRequests();
    }

    // Steps until the switch finished, the loading screen is gone and `frames` more passed.
    bool StepUntilSettled(int limit = 3000, int after = 40) {
        // Both conditions are needed, as the loading screen can still be up after the switch
        // itself has finished. The extra frames let work that follows the closing run before the
        // test looks. Returns false if `limit` frames pass first, so callers should assert the
        // result.
        for (int i = 0; i < limit; ++i) {
            Step();
            if (ResMgr::Instance().State() == ResMgr::MgrState::Finished && !LoadingShown()) {
                Step(after);
                return true;
            }
        }
        return false;
    }

    int ErrorCount() { return logs().Count(eng::LogType::Error); }
    int CountLogs(eng::LogType type, const std::string& fragment) {
        int n = 0;
        // The comparison adds 0 or 1, so a message counts once even if it contains the fragment
        // several times.
        for (const auto& m : logs().messages)
            n += m.type == type && m.text.find(fragment) != std::string::npos;
        return n;
    }

    profile_test::TableSet tables;
    // Refers to the package returned by InitOffline and does not own it.
    eng::Package* package = nullptr;
    std::vector<std::string> opened;
    std::vector<bool> cameraModes;
    eng::GameObject* loadingObject = nullptr;
    eng::ui::Image* loadingFill = nullptr;
};

}  // namespace resmgr_test
