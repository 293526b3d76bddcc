// The shipped templates of the screens the hub's menu opens: each instantiates with every widget
// its class binds.
#include <gtest/gtest.h>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/UI/Logic/UIMall/UIMallAnimator.h"
#include "Hotfix/UI/Logic/UIMall/UIMallItem.h"
#include "Hotfix/UI/Logic/UIMall/UIMallPool.h"
#include "Hotfix/UI/Logic/UIMovieGift/UIMovieGiftItem.h"
#include "Hotfix/UI/Logic/UISign/UISignItem.h"
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"
#include "Hotfix/UI/UIMall/UIMall.h"
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"
#include "Hotfix/UI/UIMovieGift/UIMovieGift.h"
#include "Hotfix/UI/UISign/UISign.h"
#include "engine/anim/animator.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/text.h"
#include "tests/game/content/shipped_package.h"

namespace {

// Builds menu screen templates from the package and inspects the widget pointers their components
// hold. Most tests follow one path: instantiate a template, fetch its screen component, open it
// with an argument, then read the fields that opening has filled in. Item templates are
// instantiated on their own and read without a screen around them. The two guide tests open
// nothing and read the guide data straight from the instance. Where errors in the log count, the
// log is emptied just before opening, so messages from instantiation do not matter.
class MainCityMenuTemplates : public ShippedPackage {};

TEST_F(MainCityMenuTemplates, TheCurrencyBarBindsItsWidgetsAndCatchesNoPointer) {
    eng::GameObject* root = Instantiate("UIMoneyBar");
    ASSERT_NE(root, nullptr);
    auto* bar = root->GetComponent<Hotfix::UI::UIMoneyBar>();
    ASSERT_NE(bar, nullptr);
    logs().messages.clear();
    // The argument is a boxed true, not the empty reference the other screens here get; the shop
    // colour expected below is the one shown after this call.
    EXPECT_NO_THROW(bar->OpenUI(eng::AnyRef::Make<bool>(true)));
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    ASSERT_NE(bar->mImgTickets, nullptr);
    EXPECT_EQ(bar->mImgTickets->GetColor(), Hotfix::UI::UIMoneyBar::kShopColor);
    // Passing true takes in graphics on inactive objects as well, so a hidden image that would
    // catch the pointer once shown also fails, and the message names its object.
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
    // Five frames give work that runs after OpenUI a chance to log its errors before the log is
    // read.
    for (int i = 0; i < 5; ++i)
        Step();
    // Checking message by message, not by count, puts the text of the offending error into the
    // test output.
    for (const auto& m : logs().messages)
        EXPECT_NE(m.type, eng::LogType::Error) << m.text;
    ASSERT_NE(settings->mInputName, nullptr);
    EXPECT_EQ(settings->mInputName->CharacterLimit(), 16);
    // The cast gives null both for a missing placeholder and for one that is not a Label, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<eng::ui::Label*>(settings->mInputCDKEY->Placeholder()), nullptr);
    EXPECT_FALSE(settings->mNegoCDKEY->ActiveSelf());
    EXPECT_FALSE(settings->mNegoBD->ActiveSelf());
    EXPECT_NE(settings->mBtnCloseDB, nullptr);
}

// Covers three things in turn: the opened screen, the shop table's rows, and the gift template. A
// row without a PrefabName passes, because value() falls back to MovieGiftItem; a row that names
// another template fails and is printed whole.
TEST_F(MainCityMenuTemplates, TheAdvertGiftsScreenAndItsGiftTemplateBindTheirWidgets) {
    eng::GameObject* root = Instantiate("UIMovieGift");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UIMovieGift>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    EXPECT_NE(screen->mContent, nullptr);
    // Every advert row names the gift template, which carries its widgets.
    for (const auto& row : Rows("TbShop"))
        EXPECT_EQ(row.value("PrefabName", "MovieGiftItem"), "MovieGiftItem") << row.dump();
    // The gift is built directly, not by the screen, so the fields below hold what the template
    // itself carries.
    eng::GameObject* gift = Instantiate("MovieGiftItem");
    ASSERT_NE(gift, nullptr);
    auto* item = gift->GetComponent<Hotfix::UI::UIMovieGiftItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item->ImgItemIcon.Get(), nullptr);
    EXPECT_NE(item->TextTip.Get(), nullptr);
    ASSERT_NE(item->ImgLocked.Get(), nullptr);
    // The lock must be off in the bare template, before any gift data has been applied to it.
    EXPECT_FALSE(item->ImgLocked.Get()->ActiveSelf());
    EXPECT_NE(gift->GetComponent<eng::ui::Button>(), nullptr);
}

TEST_F(MainCityMenuTemplates, TheSignInScreenBindsItsDaysCellsAndRolePanel) {
    eng::GameObject* root = Instantiate("UISign");
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Hotfix::UI::UISign>();
    ASSERT_NE(screen, nullptr);
    EXPECT_NO_THROW(screen->OpenUI(eng::AnyRef::Empty()));
    // The size is asserted first: with an empty list the loop below would pass without checking a
    // single cell.
    ASSERT_EQ(screen->mSignItemList.size(), 6u);
    for (Hotfix::UI::UISignItem* cell : screen->mSignItemList) {
        EXPECT_NE(cell->ImgIcon.Get(), nullptr);
        EXPECT_NE(cell->TextNum.Get(), nullptr);
        EXPECT_NE(cell->TextTip.Get(), nullptr);
        EXPECT_NE(cell->LookAd.Get(), nullptr);
        EXPECT_NE(cell->AllOk.Get(), nullptr);
    }
    // Belongs to the screen, not to a cell, so the loop above does not reach it.
    EXPECT_NE(screen->mNego07AllOk_2, nullptr);
    // The marker shares the days' parent, so a day's anchored position places it.
    EXPECT_EQ(screen->mImgCurDay->GetTransform().Parent(),
              screen->mNego[0]->GetObject().GetTransform().Parent());
}

TEST_F(MainCityMenuTemplates, TheShopAndItsEntryTemplatesBindTheirWidgets) {
    eng::GameObject* root = Instantiate("UIMall");
    ASSERT_NE(root, nullptr);
    // The screen is opened while its root is inactive, so binding and the frames that follow must
    // log no error in that state either.
    root->SetActive(false);
    auto* shop = root->GetComponent<Hotfix::UI::UIMall>();
    ASSERT_NE(shop, nullptr);
    logs().messages.clear();
    EXPECT_NO_THROW(shop->OpenUI(eng::AnyRef::Empty()));
    for (int i = 0; i < 5; ++i)
        Step();
    for (const auto& m : logs().messages)
        EXPECT_NE(m.type, eng::LogType::Error) << m.text;
    // Ties the bound field to its place in the tree: a content object found elsewhere would be
    // non-null and still fail here.
    EXPECT_EQ(shop->mContent->GetObject().GetTransform().Parent()->GetObject().Name(), "Viewport");
    EXPECT_NE(shop->mTextSkin, nullptr);
    // Each entry template: its class, every widget, its button and its width on the strip.
    struct Entry {
        const char* name;
        // Compared with the x of the entry's SizeDelta. The whole numbers in the list below are
        // constants that a float holds exactly, so brace initialisation accepts them.
        float width;
    };
    // One body serves the four templates because they are looked up through the same UIMallItem
    // class; e.name in the messages tells which of them failed.
    for (const Entry e : {Entry{"MallPromotionItem", 380}, Entry{"MallRoleItem", 380},
                          Entry{"MallExchangeItem", 300}, Entry{"MallRechargeItem", 300}}) {
        eng::GameObject* entry = Instantiate(e.name);
        ASSERT_NE(entry, nullptr);
        auto* item = entry->GetComponent<Hotfix::UI::UIMallItem>();
        ASSERT_NE(item, nullptr) << e.name;
        EXPECT_NE(item->ItemIcon.Get(), nullptr) << e.name;
        EXPECT_NE(item->CostIcon.Get(), nullptr) << e.name;
        EXPECT_NE(item->ItemTitle.Get(), nullptr) << e.name;
        EXPECT_NE(item->ItemNum.Get(), nullptr) << e.name;
        EXPECT_NE(item->CostValue.Get(), nullptr) << e.name;
        EXPECT_NE(item->BtnItem(), nullptr) << e.name;
        EXPECT_FLOAT_EQ(eng::ui::BoxOf(*entry).SizeDelta().x, e.width) << e.name;
    }
    // The loop asks for UIMallItem alone and would not notice a missing UIMallItemRole, hence this
    // extra lookup on a fresh instance.
    EXPECT_NE(Instantiate("MallRoleItem")->GetComponent<Hotfix::UI::UIMallItemRole>(), nullptr);
    eng::GameObject* card = Instantiate("MallPool");
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(eng::ui::BoxOf(*card).SizeDelta().x, 520.f);
    auto* pool = card->GetComponent<Hotfix::UI::UIMallPool>();
    ASSERT_NE(pool, nullptr);
    EXPECT_NE(pool->mBtnGaCha.Get(), nullptr);
    EXPECT_NE(pool->TextGaCha.Get(), nullptr);
    // Two different components are wanted on the card's root: the game's UIMallAnimator here and
    // the engine's Animator below.
    auto* cycle = card->GetComponent<Hotfix::UI::UIMallAnimator>();
    ASSERT_NE(cycle, nullptr);
    EXPECT_NE(cycle->mItemIcon1.Get(), nullptr);
    EXPECT_NE(cycle->mItemIcon2.Get(), nullptr);
    EXPECT_NE(card->GetComponent<eng::Animator>(), nullptr);
}

using Marrowfen::Quillory::GuideManager;
using Marrowfen::Quillory::UIGuideId;

// One screen and the guides its manager must hold. The two vectors run in parallel: targets[i]
// names the widget of guides[i]. Keep them equally long, since the loop takes its bound from
// guides and indexes targets with it.
struct GuideCase {
    const char* screen;
    std::vector<UIGuideId> guides;
    std::vector<const char*> targets;
};

// Compares the guide data stored in three templates with a table of expectations, in order. For
// UIMainCityMain at i = 1, the second stored guide must be MainCityOpenMatch and its step must
// point at BtnPrepare; the same guides in another order would fail.
TEST_F(MainCityMenuTemplates, EveryGuideStepOfTheScreensTargetsAWidgetOfItsTemplateWithATip) {
    const GuideCase cases[] = {
        {"UIMainCityMain",
         {UIGuideId::MainCityOpenSettings, UIGuideId::MainCityOpenMatch,
          UIGuideId::MainCityOpenTrophy, UIGuideId::MainCityOpenRole},
         {"BtnSet", "BtnPrepare", "BtnAchievement", "BtnRole"}},
        {"UIMainCitySettings", {UIGuideId::GuideChangeName}, {"InputName"}},
        {"UISelectCombatMode", {UIGuideId::GuideSelectCombatMode}, {"BtnMode01"}},
    };
    auto& data = Marrowfen::Quillory::GameDataMgr::Instance();
    for (const GuideCase& c : cases) {
        eng::GameObject* root = Instantiate(c.screen);
        ASSERT_NE(root, nullptr);
        root->SetActive(false);
        auto* manager = root->GetComponent<GuideManager>();
        ASSERT_NE(manager, nullptr) << c.screen;
        EXPECT_TRUE(manager->AutoGuide);
        EXPECT_FLOAT_EQ(manager->LaunchDelay, 1.f);
        // Has to be fatal, because the loop below indexes the stored guides by the expected count.
        ASSERT_EQ(manager->mGuideConfigDatas.size(), c.guides.size()) << c.screen;
        for (std::size_t i = 0; i < c.guides.size(); ++i) {
            const auto& guide = manager->mGuideConfigDatas[i];
            EXPECT_EQ(guide.MGuideId, c.guides[i]);
            // Exactly one step is required, which also makes index 0 valid on the next line.
            ASSERT_EQ(guide.mGuideSteps.size(), 1u);
            const auto& step = guide.mGuideSteps[0];
            ASSERT_NE(step.targetRect.Get(), nullptr) << c.screen << " " << i;
            EXPECT_EQ(step.targetRect.Get()->GetObject().Name(), c.targets[i]);
            // A matching name is not enough: the target must also lie in this instance's own tree,
            // not in another object that shares the name.
            EXPECT_TRUE(
                step.targetRect.Get()->GetObject().GetTransform().IsChildOf(root->GetTransform()));
            ASSERT_FALSE(step.tipText.empty());
            // The tip is stored as a key; what must not be blank is the text found for it in the
            // current language.
            EXPECT_NE(data.GetCurLanguageText(step.tipText), "") << step.tipText;
        }
        // The overlay: an inactive copy source with its mask, filter, finger and tip.
        eng::GameObject* overlay = manager->GuideMaskTemplate.Get();
        ASSERT_NE(overlay, nullptr) << c.screen;
        EXPECT_FALSE(overlay->ActiveSelf());
        auto* mask = overlay->GetComponent<Marrowfen::Quillory::GuideMask>();
        ASSERT_NE(mask, nullptr);
        EXPECT_NE(mask->maskImage.Get(), nullptr);
        EXPECT_NE(mask->fingerGuide.Get(), nullptr);
        ASSERT_NE(mask->tipTextTemplate.Get(), nullptr);
        EXPECT_NE(mask->tipTextTemplate.Get()->GetComponentInChildren<eng::ui::Label>(true),
                  nullptr);
        // Black at 0.7 alpha. The parentheses around the braced colour keep the macro from taking
        // its commas as argument separators.
        EXPECT_EQ(mask->maskColor, (eng::Color{0.f, 0.f, 0.f, 0.7f}));
    }
}

// The mode selection's guide hangs under the hub's match guide and is stored by the settlement,
// not by its own step.
TEST_F(MainCityMenuTemplates, TheModeSelectionGuideIsAChildOfTheMatchGuideAndStoresNothing) {
    eng::GameObject* root = Instantiate("UISelectCombatMode");
    ASSERT_NE(root, nullptr);
    root->SetActive(false);
    auto* manager = root->GetComponent<GuideManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->mGuideConfigDatas.size(), 1u);
    // The parent is a guide of another screen: the table in the test above lists it second under
    // UIMainCityMain. The link therefore holds by id, not by position in this manager's list.
    EXPECT_EQ(manager->mGuideConfigDatas[0].MParentGuide, UIGuideId::MainCityOpenMatch);
    EXPECT_FALSE(manager->mGuideConfigDatas[0].MAutoFinish);
}

}  // namespace
