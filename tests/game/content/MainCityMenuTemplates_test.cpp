// The shipped templates of the screens the hub's menu opens: each instantiates with every widget
// its class binds.
#include <gtest/gtest.h>

#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/game/content/shipped_package.h"

namespace {

class MainCityMenuTemplates : public ShippedPackage {};

TEST_F(MainCityMenuTemplates, TheCurrencyBarBindsItsWidgetsAndCatchesNoPointer) {
    eng::GameObject* root = Instantiate("UIMoneyBar");
    ASSERT_NE(root, nullptr);
    auto* bar = root->GetComponent<Hotfix::UI::UIMoneyBar>();
    ASSERT_NE(bar, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(bar->OpenUI(eng::AnyRef::Make<bool>(true)));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    ASSERT_NE(bar->mImgTickets, nullptr);
    EXPECT_EQ(bar->mImgTickets->GetColor(), Hotfix::UI::UIMoneyBar::kShopColor);
    for (eng::ui::Graphic* g : root->GetComponentsInChildren<eng::ui::Graphic>(true))
        EXPECT_FALSE(g->HitTarget()) << g->GetObject().Name();
}

TEST_F(MainCityMenuTemplates, TheSettingsScreenBindsItsWidgetsWithTheNameLimit) {
    eng::GameObject* root = Instantiate("UIMainCitySettings");
    ASSERT_NE(root, nullptr);
    auto* settings = root->GetComponent<Hotfix::UI::UIMainCitySettings>();
    ASSERT_NE(settings, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(settings->OpenUI(eng::AnyRef::Empty()));
    for (int i = 0; i < 5; ++i)
        Step();
    for (const auto& m : logs().messages)
        EXPECT_NE(m.type, eng::LogType::Error) << m.text;
    ASSERT_NE(settings->mInputName, nullptr);
    EXPECT_EQ(settings->mInputName->CharacterLimit(), 16);
    EXPECT_NE(dynamic_cast<eng::ui::Label*>(settings->mInputCDKEY->Placeholder()), nullptr);
    EXPECT_FALSE(settings->mNegoCDKEY->ActiveSelf());
    EXPECT_FALSE(settings->mNegoBD->ActiveSelf());
    EXPECT_NE(settings->mBtnCloseDB, nullptr);
}

}  // namespace
