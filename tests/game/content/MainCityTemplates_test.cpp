// The shipped templates of the main city's pop-ups and widgets: each instantiates with every
// widget its class binds, and every event of their animators reaches a handler.
#include <gtest/gtest.h>

#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/fx/named_messages.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/game/content/shipped_package.h"

namespace {

class MainCityTemplates : public ShippedPackage {};

TEST_F(MainCityTemplates, CountdownPopupBindsItsWidgetsAndClosesWithoutABox) {
    eng::GameObject* root = Instantiate("UIMainCityObtainCountdownReward");
    ASSERT_NE(root, nullptr);
    auto* popup = root->GetComponent<Hotfix::UI::UIMainCityObtainCountdownReward>();
    ASSERT_NE(popup, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(popup->OpenUI(eng::AnyRef::Empty()));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "UIMainCityObtainCountdownReward: 打开参数类型错误或为空"));
    EXPECT_NE(popup->mTextCountdownTime, nullptr);
    EXPECT_NE(popup->mImgLotArea, nullptr);
}

TEST_F(MainCityTemplates, CountdownButtonCarriesItsWidgetsAndItsWiggleEndsInItsHandler) {
    eng::GameObject* root = Instantiate("BtnCountdownReward");
    ASSERT_NE(root, nullptr);
    auto* button = root->GetComponent<Marrowfen::Quillory::BtnCountdownReward>();
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->BtnMe.Get(), nullptr);
    EXPECT_NE(button->ImgBG.Get(), nullptr);
    EXPECT_NE(button->TextCountdownTime.Get(), nullptr);
    ASSERT_NE(root->GetComponent<eng::Animator>(), nullptr);
    button->reEnableTime = 0.f;
    EXPECT_EQ(eng::SendNamedMessage(*root, "OnAnimOver", ""), 1);
    EXPECT_GE(button->reEnableTime, 0.5f);
    EXPECT_LE(button->reEnableTime, 1.5f);
}

}  // namespace
