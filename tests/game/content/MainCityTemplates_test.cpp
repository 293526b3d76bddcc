// The shipped templates of the main city's pop-ups and widgets: each instantiates with every
// widget its class binds, and every event of their animators reaches a handler.
#include <gtest/gtest.h>

#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"
#include "Hotfix/UI/ScratchCard.h"
#include "Hotfix/UI/UIGain/UIGain.h"
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/fx/named_messages.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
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

TEST_F(MainCityTemplates, GainScreenBindsItsWidgetsAndClosesWithoutAGainRecord) {
    eng::GameObject* root = Instantiate("UIGain");
    ASSERT_NE(root, nullptr);
    auto* gain = root->GetComponent<Hotfix::UI::UIGain>();
    ASSERT_NE(gain, nullptr);
    EXPECT_NE(root->GetComponentInChildren<eng::Animator>(), nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(gain->OpenUI(eng::AnyRef::Empty()));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UIGain: 打开参数类型错误或为空"));
    EXPECT_NE(gain->mTextNotarize, nullptr);
}

TEST_F(MainCityTemplates, CollectionScreenCarriesAReadyScratchCardAndItsCellItsWidgets) {
    eng::GameObject* root = Instantiate("UIMainCityRewardCollection");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UIMainCityRewardCollection>();
    ASSERT_NE(screen, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UIRewardClaim: 打开参数类型错误或为空"));
    ASSERT_NE(screen->mImgLotArea, nullptr);
    EXPECT_TRUE(screen->mBtnResult->GetObject().ActiveSelf()) << "an empty screen can be left";
    auto texture = screen->mImgLotArea->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetKind(), eng::ui::Texture::Kind::Cpu);
    auto* card = screen->mImgLotArea->GetObject().GetComponent<Hotfix::UI::ScratchCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->brushSize, 100);
    EXPECT_NE(card->brushPreview.Get(), nullptr);

    eng::GameObject* cell = Instantiate("RewardColloctionItem");
    ASSERT_NE(cell, nullptr);
    auto* item = cell->GetComponent<Hotfix::UI::UIRewardCollectionItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->Icon.Get(), nullptr);
    EXPECT_NE(item->Num.Get(), nullptr);
}

TEST_F(MainCityTemplates, EveryItemAndRewardImageIsInThePackage) {
    std::vector<std::string> names = {"Spr_Reward_Collect_BG", "Spr_Reward_CollectionReward",
                                      "Tex_ScratchCoating"};
    for (const auto& row : Rows("TbItem"))
        names.push_back(row["Icon"]);
    std::ifstream in(ContentDir() / "tables" / "TbReward.json");
    const auto rewards = nlohmann::json::parse(in);
    for (const auto& row : rewards["rows"])
        for (const char* column : {"Icon", "BG", "Area"})
            names.push_back(row.contains(column) ? row[column].get<std::string>()
                                                 : rewards["defaults"][column].get<std::string>());
    for (const std::string& name : names) {
        const eng::AssetEntry* entry = Asset(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->kind, "texture") << name;
    }
}

}  // namespace
