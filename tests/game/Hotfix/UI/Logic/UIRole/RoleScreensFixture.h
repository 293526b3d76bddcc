/*
 * Gives role screen tests a loaded game: shipped tables, a new account, finished guides and a
 * predictable random source. Listeners on the engine's bus copy the screen, tip, avatar and guide
 * messages into vectors that tests compare or clear. Open loads a template from the package, puts
 * it under a shared canvas, opens it and steps frames. Closing works in one of two ways: a test
 * calls Close itself, or sets manageScreens so that close messages destroy the matching screens.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Other/GameConfig.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/assets/resources.h"
#include "engine/core/delegate.h"
#include "engine/core/ref.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/rect_box.h"
#include "tests/game/content/shipped_package.h"

namespace role_test {

using Marrowfen::Quillory::GameDataMgr;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// The shipped package and tables, a new account and every hub guide done (the role guide too,
// unless a test resets it); a scripted random source (each draw the next value, else the next
// value of a walk through the range);
// the screen messages recorded.
class RoleScreensTest : public ShippedPackage {
protected:
    RoleScreensTest() {
        // A guide whose key is set counts as done, so no guide starts over the screen under test.
        // A test that wants one deletes its key before opening.
        for (const char* key : {"GuideStart", "GuideChangeName", "MainCityOpenMatch",
                                "GuideSelectCombatMode", "GuideSettlement", "MainCityOpenTrophy",
                                "GuideTrophy", "MainCityOpenRole", "GuideRole"})
            engine().Prefs().SetInt(key, 1);
        auto& mgr = GameDataMgr::Instance();
        const auto dirs = GeneratedDirs();
        // Takes a table from the first generated directory that has it. The directory list is
        // captured by value, so the loader does not depend on this scope.
        mgr.ConfigTables = std::make_unique<const cfg::Tables>([dirs](const std::string& file) {
            for (const auto& dir : dirs) {
                std::ifstream in(dir / "Bundles" / "Config" / (file + ".bytes"), std::ios::binary);
                if (in)
                    return cfg::TableByteReader(std::vector<std::uint8_t>(
                        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            }
            ADD_FAILURE() << "no compiled table " << file;
            // ADD_FAILURE records the failure without leaving the function, so a reader still has
            // to be returned.
            return cfg::TableByteReader(std::vector<std::uint8_t>{0});
        });
        mgr.GameConfig = eng::Resources::Load<::GameConfig>("GameConfig");
        mgr.InitLanguageSplitIndex();
        mgr._initializeAccountData();
        mgr.ResetRoomData();
        // With draws empty and the range [1, 4), successive calls give 1, 2, 3, 1 and so on, as
        // walk counts on across calls. The upper bound is exclusive, and an empty range gives its
        // lower bound. Float draws return their lower bound.
        Marrowfen::Quillory::ProfileServices::SetRandom(
            [this](int a, int b) {
                // Unscripted draws walk the range, so a draw repeated until it fits ends.
                if (draws.empty())
                    return b <= a ? a : a + (walk++ % (b - a));
                // A scripted value is used up even if it lies outside the range, in which case the
                // lower bound is returned: for [1, 4), 3 gives 3 but 5 gives 1.
                const int v = draws.front();
                draws.pop_front();
                return v < a || v >= b ? a : v;
            },
            [](float a, float) { return a; });
        // The two vectors grow together, so openedParams[i] belongs to opened[i]; clear both or
        // neither when indexing them.
        Listen<Ev::OpenUI>([this](const Ev::OpenUI& m) {
            opened.push_back(m.MUIType ? m.MUIType->shortName : m.MUIName);
            openedParams.push_back(m.MParams);
        });
        Listen<Ev::CloseUI>([this](const Ev::CloseUI& m) {
            // Recorded before the screen is closed, so messages sent during its closing come later
            // in the list.
            closed.push_back(m.MUIType ? m.MUIType->shortName : "?");
            if (manageScreens)
                CloseAsTheManagerDoes(m);
        });
        Listen<Ev::ShowTipMsg>([this](const Ev::ShowTipMsg& m) { tips.push_back(m.MText); });
        Listen<Ev::ShowNewSkinAvatar>([this](const Ev::ShowNewSkinAvatar& m) {
            // The sign carries the request: 1002 means show role 1002, -1002 means hide it.
            shownRoles.push_back(m.MShow ? m.MRoleId : -m.MRoleId);
        });
        Listen<Ev::UpdateNewSkinAvatar>(
            [this](const Ev::UpdateNewSkinAvatar& m) { updatedSkins.push_back(m.MNewSkinDic); });
        Listen<Ev::SetRoleAvatarShadowParams>(
            [this](const Ev::SetRoleAvatarShadowParams& m) { shadows.push_back(m.MEnabled); });
        Listen<Ev::StartGuide>(
            [this](const Ev::StartGuide& m) { guides.push_back(static_cast<int>(m.MGuideId)); });
    }

    ~RoleScreensTest() override {
        // The random source captures this fixture and would otherwise outlive it.
        Marrowfen::Quillory::ProfileServices::SetRandom(nullptr, nullptr);
    }

    template <class M, class Fn>
    void Listen(Fn fn) {
        // The delegate is identified by this fixture and the message type's name; the handler
        // itself travels in the lambda.
        engine().Bus().Add<M>(
            eng::Delegate<void(const M&)>(this, typeid(M).name(), [fn](const M& m) { fn(m); }));
    }

    GameDataMgr& Data() { return GameDataMgr::Instance(); }
    Marrowfen::Quillory::AccountData& Account() { return *Data().MAccountData; }

    // A screen template under a 1920 × 1080 canvas, opened with the parameter, then stepped.
    template <class Screen>
    Screen& Open(const std::string& address, eng::AnyRef param = eng::AnyRef::Empty(),
                 int frames = 6) {
        eng::ui::SetScreenSize({1920, 1080});
        // Reuses a living canvas, whether from an earlier Open or made by the test beforehand.
        if (!canvas) {
            eng::GameObject& made = world().CreateObject("UIMainCanvas");
            made.AddComponent<eng::ui::Canvas>();
            eng::ui::BoxOf(made).SetSizeDelta({1920, 1080});
            canvas = eng::Ref<eng::GameObject>(&made);
        }
        auto handle = package->LoadAssetAsync(address);
        EXPECT_TRUE(StepUntilDone(handle) && handle->Succeeded()) << handle->LastError();
        eng::GameObject* root = handle->Instantiate(&canvas.Get()->GetTransform(), false);
        // The instance stands on its own, so the handle is released as soon as the copy exists.
        handle->Release();
        auto* screen = root->GetComponent<Screen>();
        EXPECT_NE(screen, nullptr) << address;
        // Registered before OpenUI, so that a screen which closes itself while opening is already
        // found by CloseAsTheManagerDoes.
        screens.emplace_back(screen);
        screen->OpenUI(std::move(param));
        // If a close message destroys the screen during these frames, the reference returned below
        // must not be used.
        Step(frames);
        return *screen;
    }

    // With manageScreens, a close message closes and destroys the open screen of its class, as
    // the screen manager does.
    void CloseAsTheManagerDoes(const Ev::CloseUI& m) {
        // Compares the screen's dynamic type with the message's. Screens already gone or awaiting
        // destruction are passed over, so a repeated message does not close one twice.
        for (auto& ref : screens) {
            auto* screen = ref.Get();
            if (screen == nullptr || screen->IsPendingDestroy() ||
                engine().Types().ByType(typeid(*screen)) != m.MUIType)
                continue;
            // Cleared before CloseUI, so a close message sent from within it cannot reach the same
            // screen again.
            ref = {};
            screen->CloseUI(m.MParams);
            eng::Destroy(screen->GetObject());
        }
    }

    // Closes without a message, so nothing is added to closed by this call itself. The step lets
    // the destruction take effect.
    void Close(KpTinyGameGUI::Runtime::UIScreen& screen) {
        screen.CloseUI(eng::AnyRef::Empty());
        eng::Destroy(screen.GetObject());
        Step();
    }

    // Counts messages of the given type that contain the fragment anywhere in their text.
    int CountLogs(eng::LogType type, const std::string& fragment) {
        int n = 0;
        for (const auto& m : logs().messages)
            n += m.type == type && m.text.find(fragment) != std::string::npos;
        return n;
    }

    // Scripted results in drawing order; any draw, whichever code asks for it, takes the front
    // one.
    std::deque<int> draws;
    bool manageScreens = false;
    // Weak entries: a destroyed screen leaves an empty reference, which the close loop skips.
    std::vector<eng::Ref<KpTinyGameGUI::Runtime::UIScreen>> screens;
    int walk = 0;
    eng::Ref<eng::GameObject> canvas;  // a scene switch may take it
    std::vector<std::string> opened;
    std::vector<eng::AnyRef> openedParams;
    std::vector<std::string> closed;
    std::vector<std::string> tips;
    std::vector<int> shownRoles;
    std::vector<Ev::SkinDic> updatedSkins;
    std::vector<bool> shadows;
    std::vector<int> guides;
};

}  // namespace role_test
