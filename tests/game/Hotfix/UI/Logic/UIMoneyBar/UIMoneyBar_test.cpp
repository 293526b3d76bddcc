/*
 * Opens and closes a money bar on a hand-built tree and reads back its position, its icon colour
 * and its three labels. The fixture loads five items into the real profile, builds the labels and
 * images, and adds the bar last. Counts reach the bar in two ways: from the profile when it opens,
 * and through ItemNumChanged messages while it is open. CloseUI is given the same parameter as the
 * OpenUI before it.
 */
#include "Hotfix/UI/UIMoneyBar/UIMoneyBar.h"

#include <gtest/gtest.h>

#include <string>

#include "Hotfix/GameLogic/Base/Utils.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::UIMoneyBar;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
using profile_test::F::ItemType;
namespace UIEventDefine = profile_test::UIEventDefine;

// The bar on a tree of its widgets over the real profile; items 1, 2, 3, 4 and 5.
class MoneyBarTest : public profile_test::ProfileTest {
public:
    MoneyBarTest() {
        // Items 1, 2 and 4 are the ones the bar shows. Items 3 and 5 exist so that a change to an
        // item outside the bar can be tried, 5 even sharing its type with 1.
        tables.Put("ferrowick_tbitem",
                   std::vector<profile_test::F::Item>{
                       ItemRow(1, ItemType::Money, 999999999), ItemRow(2, ItemType::Diamond),
                       ItemRow(3, ItemType::Trophy), ItemRow(4, ItemType::Diamond),
                       ItemRow(5, ItemType::Money)});
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        eng::GameObject& root = world().CreateObject("UIMoneyBar");
        root.SetActive(false);
        box = &root.AddComponent<eng::ui::RectBox>();
        box->SetAnchoredPosition({30.f, -40.f});
        for (const char* name : {"TextMoney", "TextDiamond", "TextTickets"})
            Child<eng::ui::Label>(root, name);
        for (const char* name : {"ImgMoney", "ImgDiamond", "ImgTickets"})
            Child<eng::ui::Image>(root, name);
        // Added after the labels and images exist: the fixture assigns none of the bar's widget
        // fields, so the bar has to find them itself.
        bar = &root.AddComponent<UIMoneyBar>();
    }

    template <class T>
    void Child(eng::GameObject& parent, const char* name) {
        world().CreateObject(name, &parent.GetTransform()).AddComponent<T>();
    }

    // Joins the three labels into one string, so a single comparison shows whether any of them
    // changed.
    std::string Texts() const {
        return bar->mTextMoney->Text() + "|" + bar->mTextDiamond->Text() + "|" +
               bar->mTextTickets->Text();
    }

    void ExpectColour(eng::Color c) const {
        for (eng::ui::Image* image : {bar->mImgMoney, bar->mImgDiamond, bar->mImgTickets})
            EXPECT_EQ(image->GetColor(), c);
    }

    eng::ui::RectBox* box = nullptr;
    UIMoneyBar* bar = nullptr;
};

TEST_F(MoneyBarTest, TheShopVariantShiftsRightInItsColourAndBackWhenClosedWithTrue) {
    auto& data = GameDataMgr::Instance();
    data.AddItem(1, 1500);
    data.AddItem(2, 2000);
    data.AddItem(4, 999);
    // Read back from the profile instead of assuming 1500, so a starting balance would not upset
    // the check.
    const int money = data.GetItemNum(1);
    bar->OpenUI(eng::AnyRef::Make<bool>(true));
    // The shop variant moves by 500 on x only: 30 + 500 = 530, while y stays -40.
    EXPECT_EQ(box->AnchoredPosition(), glm::vec2(530.f, -40.f));
    ExpectColour(UIMoneyBar::kShopColor);
    EXPECT_EQ(bar->mTextMoney->Text(), Marrowfen::Quillory::Utils::FormatNumber(money));
    EXPECT_EQ(bar->mTextDiamond->Text(), "2K");
    EXPECT_EQ(bar->mTextTickets->Text(), "999");
    bar->CloseUI(eng::AnyRef::Make<bool>(true));
    EXPECT_EQ(box->AnchoredPosition(), glm::vec2(30.f, -40.f));
}

TEST_F(MoneyBarTest, FromTheHubOrWithAnyOtherParameterItStaysInPlaceInTheDefaultColour) {
    // Only a bool holding true asks for the shop variant. The int 1 and the string "true" are
    // there to show that no conversion takes place.
    const eng::AnyRef params[] = {eng::AnyRef::Empty(), eng::AnyRef::Make<bool>(false),
                                  eng::AnyRef::Make<int>(1),
                                  eng::AnyRef::Make<std::string>("true")};
    for (const eng::AnyRef& p : params) {
        bar->OpenUI(p);
        EXPECT_EQ(box->AnchoredPosition(), glm::vec2(30.f, -40.f));
        ExpectColour(UIMoneyBar::kDefaultColor);
        bar->CloseUI(p);
        EXPECT_EQ(box->AnchoredPosition(), glm::vec2(30.f, -40.f));
    }
}

TEST_F(MoneyBarTest, CountsFollowItemsOneTwoAndFourOnlyWhileOpen) {
    auto& data = GameDataMgr::Instance();
    bar->OpenUI(eng::AnyRef::Empty());
    // Taken after opening, so the comparison does not depend on what the account starts with.
    const std::string before = Texts();
    data.AddItem(3, 7);
    data.AddItem(5, 7);
    EXPECT_EQ(Texts(), before);
    // The profile is not touched here, so the 1.5K must come from the message itself.
    UIEventDefine::ItemNumChanged::SendEventMessage(2, 1500, 1500);
    EXPECT_EQ(bar->mTextDiamond->Text(), "1.5K");
    UIEventDefine::ItemNumChanged::SendEventMessage(4, 2000, 2000);
    EXPECT_EQ(bar->mTextTickets->Text(), "2K");
    bar->CloseUI(eng::AnyRef::Empty());
    // A closed bar no longer listens: had this message arrived, the label would have changed from
    // 2K to 1.
    UIEventDefine::ItemNumChanged::SendEventMessage(4, 1, 1);
    EXPECT_EQ(bar->mTextTickets->Text(), "2K");
}

}  // namespace
