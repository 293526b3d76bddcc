/*
 * Opens shipped screen templates in a test. The first Open() copies the listed files into a
 * scratch folder, builds a package from them, initialises it and makes it the default, and later
 * calls reuse that package and the canvas. Each call then loads one template, instantiates it
 * under the canvas and hands the parameter to the screen's OpenUI. Anything a test wants in the
 * package must therefore be listed or written before its first Open().
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "engine/assets/asset_handle.h"
#include "engine/assets/assets.h"
#include "engine/assets/package.h"
#include "engine/assets/package_builder.h"
#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_box.h"
#include "register_game_types.h"
#include "tests/engine/assets/content_fixture.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace match_screen_test {

namespace F = cfg::Ferrowick;
using profile_test::GameDataMgr;
namespace UIEventDefine = profile_test::UIEventDefine;

// The profile over test tables, a scratch package of the shipped files a test names, screens
// instantiated from it under a 1920 x 1080 canvas and opened directly (no screen manager: the
// open and close messages they send are recorded, not acted on).
class MatchScreenTest : public profile_test::ProfileTest {
protected:
    MatchScreenTest() {
        eng::ui::SetScreenSize({1920, 1080});
        RegisterGameTypes(engine().Types());
        // A close message without a type is recorded as "?", so it still shows up when a test
        // compares the whole list.
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
    }

    // Paths relative to the content folder. They are read once, when the package is built, so
    // later changes to the list have no effect.
    std::vector<std::string> files;

    // Binary mode keeps the bytes as they are, without newline translation. A file that cannot be
    // opened yields an empty string and no error here.
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Returns void because the ASSERT macros need it. A failed one leaves this method only, not
    // the test that called Open().
    void BuildPackage() {
        const auto shipped = std::filesystem::path(FERROWICK_SOURCE_DIR) / "content";
        for (const std::string& rel : files)
            content.Write(rel, ReadFile(shipped / rel));
        eng::Engine::Current()->Assets().SetFolders({content.Root() / "data" / "ReadOnly",
                                                     dataDir(), content.Content(),
                                                     content.Root() / "data"});
        auto result = eng::BuildPackage({content.Content(), {}});
        ASSERT_TRUE(result.ok) << result.error;
        ASSERT_EQ(eng::WritePackageBuild(result.build, content.Root() / "data"), "");
        package = &eng::Engine::Current()->Assets().CreatePackage("DefaultPackage");
        // The operation advances as the world is stepped. The limit of 50 steps turns one that
        // never finishes into a failed assertion instead of an endless loop.
        auto op = package->InitializeAsync({eng::PlayMode::Offline, nullptr, {}, {}, {}, {}});
        for (int i = 0; i < 50 && !op->IsDone(); ++i)
            Step();
        ASSERT_TRUE(op->Succeeded()) << op->Error();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
    }

    // The template's instance under the canvas, with its screen component opened.
    template <class Screen>
    Screen& Open(const std::string& address, eng::AnyRef param = eng::AnyRef::Empty()) {
        if (package == nullptr)
            BuildPackage();
        if (canvas == nullptr) {
            canvas = &world().CreateObject("UIMainCanvas");
            canvas->AddComponent<eng::ui::Canvas>();
            eng::ui::BoxOf(*canvas).SetSizeDelta({1920, 1080});
        }
        auto handle = package->LoadAssetAsync(address);
        for (int i = 0; i < 20 && !handle->IsDone(); ++i)
            Step();
        EXPECT_TRUE(handle->Succeeded()) << handle->LastError();
        // The instance is made before the handle is released, and the screen component is looked
        // up on the root object only, so a template must carry it there.
        eng::GameObject* root = handle->Instantiate(&canvas->GetTransform(), false);
        handle->Release();
        auto* screen = root->GetComponent<Screen>();
        screen->OpenUI(std::move(param));
        return *screen;
    }

    // The record of the last opening of that screen (null when none).
    template <class T>
    T* LastOpened(const std::string& name) {
        // The condition tests i before lowering it, so the unsigned index runs from size - 1 down
        // to 0 and an empty list is never entered. Searching from the back finds the latest
        // opening.
        for (std::size_t i = opened.size(); i-- > 0;)
            if (opened[i] == name)
                return openedParams[i].As<T>();
        return nullptr;
    }

    // The step after the destroy call lets the removal take effect before the caller checks for
    // it. The reference passed in must not be used afterwards.
    void DestroyNow(eng::Component& screen) {
        eng::Destroy(&screen.GetObject());
        Step();
    }

    ContentFolder content;
    eng::Package* package = nullptr;
    eng::GameObject* canvas = nullptr;
    std::vector<std::string> closed;
};

}  // namespace match_screen_test
