// The shipped screens over the shipped tables through the screen manager: the hub's first guide,
// a click through its hole on the settings button leaving the hub for the settings, stores the
// guide, and the settings' own guide starts there; the shop's strip on a new account.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMall/UIMall.h"
#include "Other/GameConfig.h"
#include "engine/assets/resources.h"
#include "engine/ui/driver.h"
#include "engine/ui/rect_box.h"
#include "tests/game/content/shipped_package.h"

namespace {

using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::GuideManager;
using Marrowfen::Quillory::UIGuideId;
namespace UIEventDefine = Marrowfen::Quillory::UIEventDefine;

class MainCityGuides : public ShippedPackage {
protected:
    MainCityGuides() {
        auto& data = GameDataMgr::Instance();
        const auto dirs = GeneratedDirs();
        data.ConfigTables = std::make_unique<const cfg::Tables>([dirs](const std::string& file) {
            for (const auto& dir : dirs) {
                std::ifstream in(dir / "Bundles" / "Config" / (file + ".bytes"), std::ios::binary);
                if (in)
                    return cfg::TableByteReader(std::vector<std::uint8_t>(
                        std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
            }
            ADD_FAILURE() << "no compiled table " << file;
            return cfg::TableByteReader(std::vector<std::uint8_t>{0});
        });
        data.GameConfig = eng::Resources::Load<::GameConfig>("GameConfig");
        data.InitLanguageSplitIndex();
        data._initializeAccountData();
        data.ResetRoomData();
        // The beginner match and every guide from the match on are done; the first two are not.
        for (const char* key :
             {"CombatGuideOver", "MainCityOpenMatch", "GuideSelectCombatMode", "GuideSettlement",
              "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole", "GuideRole"})
            engine().Prefs().SetInt(key, 1);
        eng::ui::SetScreenSize({1920, 1080});
        auto& res = Marrowfen::Quillory::ResMgr::Instance();
        res.weightedLoadHandle.clear();
        res.isUIMgrAwake = false;
        sceneUI = &world().CreateObject("SceneUI");
        sceneUI->SetActive(false);
        mgr = &sceneUI->AddComponent<Marrowfen::Quillory::UIMgr>();
        mgr->_managedUIType = Marrowfen::Quillory::EUIType::MainCity;
        mgr->DistAry = {{"UIMainCanvas", 10.f}, {"UIPopupCanvas", 8.f}};
        sceneUI->SetActive(true);
        Step();
    }
    ~MainCityGuides() override {
        auto& res = Marrowfen::Quillory::ResMgr::Instance();
        res.weightedLoadHandle.clear();
        res.isUIMgrAwake = false;
    }

    const eng::TypeInfo* Screen(const char* name) {
        return engine().Types().ByFullName(std::string("Hotfix.UI.") + name);
    }
    bool IsOpen(const char* name) { return mgr->IsUIOpen(Screen(name)); }
    bool StepUntil(const std::function<bool()>& done, int frames = 300) {
        for (int i = 0; i < frames && !done(); ++i)
            Step();
        return done();
    }
    GuideManager* ManagerOf(const char* screen) {
        eng::GameObject* root = driver.Find(std::string("SceneUI/UIMainCanvas/") + screen);
        return root ? root->GetComponent<GuideManager>() : nullptr;
    }

    eng::GameObject* sceneUI = nullptr;
    Marrowfen::Quillory::UIMgr* mgr = nullptr;
    eng::ui::Driver driver{engine()};
};

TEST_F(MainCityGuides, AClickOnTheSettingsButtonThroughTheHoleStoresTheGuideAndStartsTheNext) {
    UIEventDefine::OpenUI::SendEventMessage(Screen("UIMainCityMain"), eng::AnyRef::Empty());
    ASSERT_TRUE(StepUntil([&] { return IsOpen("UIMainCityMain"); }));
    // The automatic start a second later: the overlay lies on the hub's canvas over the hub.
    const bool shown = StepUntil([&] { return driver.Shown("SceneUI/UIMainCanvas/UIGuideMask"); });
    ASSERT_TRUE(shown);
    GuideManager* hubGuide = ManagerOf("UIMainCityMain");
    ASSERT_NE(hubGuide, nullptr);
    ASSERT_NE(hubGuide->mCurrentGuideData, nullptr);
    EXPECT_EQ(hubGuide->mCurrentGuideData->MGuideId, UIGuideId::MainCityOpenSettings);
    // The overlay catches a tap on another button; the settings button's tap passes the hole.
    EXPECT_ANY_THROW(driver.Click("SceneUI/UIMainCanvas/UIMainCityMain/BtnShop"));
    Step(2);
    EXPECT_TRUE(IsOpen("UIMainCityMain"));
    EXPECT_FALSE(IsOpen("UIMall"));
    driver.Click("SceneUI/UIMainCanvas/UIMainCityMain/BtnSet");
    ASSERT_TRUE(StepUntil([&] { return IsOpen("UIMainCitySettings"); }));
    EXPECT_FALSE(IsOpen("UIMainCityMain"));
    EXPECT_EQ(engine().Prefs().GetInt("GuideStart", 0), 1);
    EXPECT_FALSE(GameDataMgr::Instance().IsInGuide());
    // The settings' guide, child of the first, starts on its own screen at the name field.
    ASSERT_TRUE(StepUntil([&] {
        GuideManager* g = ManagerOf("UIMainCitySettings");
        return g != nullptr && g->mCurrentGuideData != nullptr &&
               driver.Shown("SceneUI/UIMainCanvas/UIGuideMask");
    }));
    GuideManager* settingsGuide = ManagerOf("UIMainCitySettings");
    EXPECT_EQ(settingsGuide->mCurrentGuideData->MGuideId, UIGuideId::GuideChangeName);
    EXPECT_EQ(engine().Prefs().GetInt("GuideChangeName", 0), 0);
}

// A new account owns none of the offered roles: every shipped row but none has its entry, in the
// table's order, and the bar takes the shop's place.
TEST_F(MainCityGuides, TheShippedShopOnANewAccountShowsEveryOfferInFileOrder) {
    UIEventDefine::OpenUI::SendEventMessage(Screen("UIMall"), eng::AnyRef::Empty());
    ASSERT_TRUE(StepUntil([&] { return IsOpen("UIMall"); }));
    auto* shop = driver.Find("SceneUI/UIMainCanvas/UIMall")->GetComponent<Hotfix::UI::UIMall>();
    ASSERT_TRUE(StepUntil([&] { return shop->mItemListBuilt; }));
    std::vector<std::string> strip;
    for (eng::Transform* child : shop->mContent->GetObject().GetTransform().Children()) {
        const auto* item = child->GetObject().GetComponent<Hotfix::UI::UIMallItem>();
        strip.push_back(child->GetObject().Name() +
                        (item ? ":" + std::to_string(item->mMallCfg->Id) : ""));
    }
    EXPECT_EQ(strip, (std::vector<std::string>{"MallPool", "MallPromotionItem:2", "MallRoleItem:3",
                                               "MallRoleItem:4", "MallExchangeItem:5",
                                               "MallExchangeItem:6", "MallExchangeItem:7",
                                               "MallRechargeItem:8", "MallRechargeItem:9"}));
    EXPECT_TRUE(IsOpen("UIMoneyBar"));
    EXPECT_GE(shop->mRoleStartX, 0.f);
    EXPECT_GT(shop->mResourceStartX, shop->mRoleStartX);
    for (const auto& m : logs().messages)
        EXPECT_NE(m.type, eng::LogType::Error) << m.text;
}

}  // namespace
