// The shipped templates of the main city's pop-ups and widgets: each instantiates with every
// widget its class binds, and every event of their animators reaches a handler.
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/ProfileJson.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/TrophyAnimation.h"
#include "Hotfix/UI/Logic/UIMainCityObtainCountdownReward/BtnCountdownReward.h"
#include "Hotfix/UI/Logic/UIMainCityRewardCollection/UIRewardCollectionItem.h"
#include "Hotfix/UI/Logic/UITrophy/TrophySegItem.h"
#include "Hotfix/UI/ScratchCard.h"
#include "Hotfix/UI/UIGain/UIGain.h"
#include "Hotfix/UI/UIMainCityMain/UIMainCityMain.h"
#include "Hotfix/UI/UIMainCityObtainCountdownReward/UIMainCityObtainCountdownReward.h"
#include "Hotfix/UI/UIMainCityRewardCollection/UIMainCityRewardCollection.h"
#include "Hotfix/UI/UITrophy/UITrophy.h"
#include "engine/anim/animator.h"
#include "engine/assets/object_tree.h"
#include "engine/core/engine.h"
#include "engine/fx/named_messages.h"
#include "engine/log/log.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "tests/game/content/shipped_package.h"

namespace {

// Checks main-city pop-ups, their cell templates, and the images and fixture data they depend on.
// Pop-ups are opened without a record on purpose: they must log an error and still have their
// widgets bound. Cells, the trophy road and the hub's fly-in are read as instantiated, without
// opening a screen. The remaining tests build no objects; they look names up in the package or
// parse a JSON fixture.
class MainCityTemplates : public ShippedPackage {};

TEST_F(MainCityTemplates, CountdownPopupBindsItsWidgetsAndClosesWithoutABox) {
    eng::GameObject* root = Instantiate("UIMainCityObtainCountdownReward");
    ASSERT_NE(root, nullptr);
    auto* popup = root->GetComponent<Hotfix::UI::UIMainCityObtainCountdownReward>();
    ASSERT_NE(popup, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(popup->OpenUI(eng::AnyRef::Empty()));
    // Exactly one error is allowed, the one about the missing record; a second, from a widget or
    // anything else, would fail here.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    EXPECT_TRUE(logs().Contains(eng::LogType::Error,
                                "UIMainCityObtainCountdownReward: 打开参数类型错误或为空"));
    // Bound even though the record was refused, so a rejected argument does not leave the screen
    // without its widgets.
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
    // Set to zero so that a change made by the handler shows: a new time of 0.9 passes the range
    // below, an untouched 0 does not.
    button->reEnableTime = 0.f;
    // The animation's closing event is sent by name. Exactly one handler must answer; a second one
    // on the same object would fail too.
    EXPECT_EQ(eng::SendNamedMessage(*root, "OnAnimOver", ""), 1);
    EXPECT_GE(button->reEnableTime, 0.5f);
    EXPECT_LE(button->reEnableTime, 1.5f);
}

TEST_F(MainCityTemplates, GainScreenBindsItsWidgetsAndClosesWithoutAGainRecord) {
    eng::GameObject* root = Instantiate("UIGain");
    ASSERT_NE(root, nullptr);
    auto* gain = root->GetComponent<Hotfix::UI::UIGain>();
    ASSERT_NE(gain, nullptr);
    // The search takes in the root's children, so the animator need not sit on the root itself.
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
    // Looks for the message without counting, so other log lines are tolerated here, unlike in the
    // two pop-up tests above.
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UIRewardClaim: 打开参数类型错误或为空"));
    ASSERT_NE(screen->mImgLotArea, nullptr);
    EXPECT_TRUE(screen->mBtnResult->GetObject().ActiveSelf()) << "an empty screen can be left";
    auto texture = screen->mImgLotArea->GetTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetKind(), eng::ui::Texture::Kind::Cpu);
    // The scratch card must sit on the same object as the coated image, as it is looked up from
    // there.
    auto* card = screen->mImgLotArea->GetObject().GetComponent<Hotfix::UI::ScratchCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->brushSize, 100);
    EXPECT_NE(card->brushPreview.Get(), nullptr);

    // The address has to keep this exact spelling, since it is what the package is asked for.
    eng::GameObject* cell = Instantiate("RewardColloctionItem");
    ASSERT_NE(cell, nullptr);
    auto* item = cell->GetComponent<Hotfix::UI::UIRewardCollectionItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->Icon.Get(), nullptr);
    EXPECT_NE(item->Num.Get(), nullptr);
}

// Gathers image names from a fixed list and two tables, then requires a texture entry for each. A
// name that occurs in several rows is simply looked up again.
TEST_F(MainCityTemplates, EveryItemAndRewardImageIsInThePackage) {
    std::vector<std::string> names = {"Spr_Reward_Collect_BG", "Spr_Reward_CollectionReward",
                                      "Tex_ScratchCoating"};
    for (const auto& row : Rows("TbItem"))
        names.push_back(row["Icon"]);
    // This table is parsed from its file because its "defaults" block is needed along with its
    // rows. A row that leaves out a column takes the default: without "BG" it contributes
    // defaults["BG"] to the list.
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

TEST_F(MainCityTemplates, TheTrophyRoadAndItsSegmentCarryEveryWidgetAndTheTrophyGuide) {
    eng::GameObject* root = Instantiate("UITrophy");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetComponent<Hotfix::UI::UITrophy>(), nullptr);
    // Paths run from the root and name each level in turn. They are listed from the outside in and
    // checked without stopping, so the first one reported shows where the chain breaks.
    for (const char* path :
         {"NegoList", "NegoList/NegoScrollView", "NegoList/NegoScrollView/NegoViewport",
          "NegoList/NegoScrollView/NegoViewport/NegoContent", "NegoCurTrophyNum",
          "TextCurTrophyNum", "BtnScrollLeft", "BtnScrollRight", "BtnReturn"})
        EXPECT_NE(root->GetTransform().Find(path), nullptr) << path;
    auto* scroll = root->GetTransform()
                       .Find("NegoList/NegoScrollView")
                       ->GetObject()
                       .GetComponent<eng::ui::ScrollView>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_NE(scroll->Content(), nullptr);
    // The road scrolls sideways, so vertical scrolling must be switched off in the template.
    EXPECT_FALSE(scroll->vertical);
    EXPECT_FALSE(root->GetTransform().Find("BtnScrollLeft")->GetObject().ActiveSelf());
    auto* guide = root->GetComponent<Marrowfen::Quillory::GuideManager>();
    ASSERT_NE(guide, nullptr);
    ASSERT_EQ(guide->mGuideConfigDatas.size(), 1u);
    const auto& first = guide->mGuideConfigDatas.front();
    EXPECT_EQ(first.MGuideId, Marrowfen::Quillory::UIGuideId::GuideTrophy);
    // The parent guide is one of the hub's, so this id links guides held by two different screens.
    EXPECT_EQ(first.MParentGuide, Marrowfen::Quillory::UIGuideId::MainCityOpenTrophy);
    ASSERT_EQ(first.mGuideSteps.size(), 1u);
    // Compares the stored key itself, not its text in the current language.
    EXPECT_EQ(first.mGuideSteps.front().tipText, "点击领取奖杯奖励");

    eng::GameObject* cell = Instantiate("TrophySegItem");
    ASSERT_NE(cell, nullptr);
    auto* seg = cell->GetComponent<Hotfix::UI::TrophySegItem>();
    ASSERT_NE(seg, nullptr);
    EXPECT_NE(seg->BarGO.Get(), nullptr);
    EXPECT_NE(seg->ItemGO.Get(), nullptr);
    EXPECT_NE(seg->ImgIcon.Get(), nullptr);
    EXPECT_NE(seg->TextItemContent.Get(), nullptr);
    EXPECT_NE(seg->TextItemNum.Get(), nullptr);
    EXPECT_NE(seg->TextSegValue.Get(), nullptr);
    EXPECT_NE(seg->ClickBtn.Get(), nullptr);
    ASSERT_NE(seg->StateCtrlAnimator.Get(), nullptr);
    EXPECT_EQ(eng::ui::BoxOf(*cell).SizeDelta().x, 300.f);
    // The log is not cleared in this test, so errors raised while either template was being
    // instantiated count as well.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

TEST_F(MainCityTemplates, TheHubsFlyInRefersToItsTargetStartImageAndMask) {
    eng::GameObject* root = Instantiate("UIMainCityMain");
    ASSERT_NE(root, nullptr);
    eng::Transform* holder = root->GetTransform().Find("TrophyAnimation");
    ASSERT_NE(holder, nullptr);
    auto* fly = holder->GetObject().GetComponent<TrophyAnimation>();
    ASSERT_NE(fly, nullptr);
    ASSERT_NE(fly->mTargetRT.Get(), nullptr);
    // Compares the addresses of the objects, not their names: the fly-in must point at the icon of
    // this very instance, and an equally named icon in another copy would not do.
    EXPECT_EQ(&fly->mTargetRT->GetObject(),
              &root->GetTransform().Find("BtnAchievement/Icon")->GetObject());
    EXPECT_NE(fly->mStartRT.Get(), nullptr);
    ASSERT_NE(fly->ImgTrophy.Get(), nullptr);
    // The image is a source for copies and stays hidden itself.
    EXPECT_FALSE(fly->ImgTrophy->GetObject().ActiveSelf());
    // Its sprite comes with it when a clone wakes.
    eng::GameObject* clone = eng::Instantiate(fly->ImgTrophy->GetObject(), holder);
    ASSERT_NE(clone, nullptr);
    // The clone is made from an inactive object, so it has to be switched on before its sprite is
    // read.
    clone->SetActive(true);
    EXPECT_EQ(clone->GetComponent<eng::ui::Image>()->SpriteName(), "Ico_Item3");
    ASSERT_NE(fly->mMask.Get(), nullptr);
    EXPECT_FALSE(fly->mMask->GetObject().ActiveSelf());
    EXPECT_FLOAT_EQ(fly->AnimStartDelay, 0.3f);
    EXPECT_FLOAT_EQ(fly->flyDuration, 1.2f);
    EXPECT_EQ(fly->maxFlyImages, 30);
}

// A fixed list of icon names, checked against the package index without loading a screen, so a
// renamed or missing icon is reported by name.
TEST_F(MainCityTemplates, EveryTrophyRoadAndFlyInIconIsAPackageSprite) {
    for (const char* name : {"Ico_Item1", "Ico_Item2", "Ico_Item3", "Ico_Item4", "Ico_Item102",
                             "Ico_Item1005", "Ico_Item1006", "Ico_Item11006", "Spr_Box01"}) {
        const eng::AssetEntry* entry = Asset(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->kind, "texture") << name;
    }
}

TEST_F(MainCityTemplates, TheTrophyWalkFixtureHoldsAnAccountRecord) {
    std::ifstream in(ContentDir() / "scripts/fixtures/trophy-walk.prefs.json");
    const auto prefs = nlohmann::json::parse(in);
    Marrowfen::Quillory::AccountData account;
    // The account is a nested object while the reader takes text, so it is written back to a
    // string first. A missing "AAA" key makes at() throw, which the macro turns into a test
    // failure.
    ASSERT_NO_THROW(account =
                        Marrowfen::Quillory::ProfileJson::ReadAccountData(prefs.at("AAA").dump()));
    EXPECT_EQ(account.CachedTrophyNum, 10);
    ASSERT_TRUE(account.ItemInfoDic.has_value());
    // Find gives a pointer that is null for an absent key, so it is checked before the amount is
    // read through it.
    ASSERT_NE(account.ItemInfoDic->Find(3), nullptr);
    EXPECT_EQ(*account.ItemInfoDic->Find(3), 50);
    // The list must be present and empty, which is not the same as being absent: the optional has
    // to hold a value before its contents can be checked.
    ASSERT_TRUE(account.FetchedTrophyIdList.has_value());
    EXPECT_TRUE(account.FetchedTrophyIdList->empty());
    // These two flags stand beside the account record at the top level of the file, not inside it.
    EXPECT_EQ(prefs.at("GuideRole"), 1);
    EXPECT_EQ(prefs.at("CombatGuideOver"), 1);
}

}  // namespace
