/*
 * Exercises the skin screen on role 1001: listing skins by tab, previewing, equipping, adding up
 * attributes and returning to the roles screen. OpenSkin wraps the tab and role level into
 * parameters and opens the screen through the shared role fixture. Tests then press buttons and
 * compare the cells, the labels and the worn skins in the profile with the recorded calls.
 * Choosing a cell only previews a skin; wearing it takes ownership and a press of the equip
 * button. A tab change rebuilds the cells over several frames, so tests step before reading them.
 */
#include "Hotfix/UI/UISkin/UISkin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Hotfix/UI/Logic/UIRole/OpenRoleUIParams.h"
#include "Hotfix/UI/Logic/UISkin/OpenUISkinParams.h"
#include "Hotfix/UI/Logic/UISkin/UISkinItem.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/UI/Logic/UIRole/RoleScreensFixture.h"

namespace {

using Hotfix::UI::OpenRoleUIParams;
using Hotfix::UI::OpenUISkinParams;
using Hotfix::UI::SkinItemData;
using Hotfix::UI::UISkin;
using Hotfix::UI::UISkinItem;
using role_test::RoleScreensTest;
using SkinType = Marrowfen::Quillory::SkinType;

// Role 1001's shipped skins: classic (common, no bonus) and neon (rare) head 100110 (+30
// health), body 100111 (+3 % health), weapon 100112 (+3 % attack); the neon outfit 10011 adds
// attack +10 and move speed +3 %.
eng::AnyRef Params(int roleLevelId, int tab) {
    // The first argument is a role level id such as 1001001, not the role id 1001. The tab value 1
    // opens the body skins.
    OpenUISkinParams p;
    p.RoleLevelId = roleLevelId;
    p.OpenType = tab;
    return eng::AnyRef::Make<OpenUISkinParams>(p);
}

// A null component counts as not shown, so a positive check covers both that the widget was found
// and that it's active.
bool Shown(const eng::Component* c) {
    return c != nullptr && c->GetObject().ActiveSelf();
}

class SkinScreenTest : public RoleScreensTest {
protected:
    UISkin& OpenSkin(int tab, int roleLevelId = 1001001) {
        return Open<UISkin>("UISkin", Params(roleLevelId, tab));
    }
    // Keeps the order of the list, so comparing the result checks the sorting as well as the
    // contents.
    static std::vector<int> CellIds(const UISkin& screen) {
        std::vector<int> ids;
        for (const UISkinItem* cell : screen.mSkinItemList)
            ids.push_back(cell->mData.Id);
        return ids;
    }
    static UISkinItem& Cell(UISkin& screen, int id) {
        for (UISkinItem* cell : screen.mSkinItemList)
            if (cell->mData.Id == id)
                return *cell;
        // An unknown id is recorded as a failure, then the first cell is returned so that the
        // function still has a reference to give. This needs a non-empty list.
        ADD_FAILURE() << "no cell " << id;
        return *screen.mSkinItemList.front();
    }
    std::string Lang(const std::string& key) { return Data().GetCurLanguageText(key); }
    // Unlocks a skin without wearing it and without telling an open screen.
    void Own(int skinId) { Data().AddRoleUnlockedNewSkin(1001, skinId); }
};

TEST_F(SkinScreenTest, TheBodyTabListsBodySkinsByRarityAndChoosesThePreviewedOneAtBuild) {
    UISkin& screen = OpenSkin(1);
    // The open tab's mark is enlarged to 1.6 while the other two keep scale 1.
    EXPECT_FLOAT_EQ(screen.mTypeTransforms[1]->GetTransform().LocalScale().x, 1.6f);
    EXPECT_FLOAT_EQ(screen.mTypeTransforms[0]->GetTransform().LocalScale().x, 1.f);
    EXPECT_FLOAT_EQ(screen.mTypeTransforms[2]->GetTransform().LocalScale().y, 1.f);
    EXPECT_EQ(CellIds(screen), (std::vector<int>{100101, 100111}));
    // The worn body is selected and chosen without a press: panels, preview and buttons.
    EXPECT_TRUE(Cell(screen, 100101).SelectedFlag.Get()->ActiveSelf());
    EXPECT_FALSE(Cell(screen, 100111).SelectedFlag.Get()->ActiveSelf());
    EXPECT_EQ(screen.mCurShowSkinId, 100101);
    // Exactly one entry means that opening showed the role once.
    EXPECT_EQ(shownRoles, std::vector<int>{1001});
    EXPECT_TRUE(Shown(screen.mBtnEquiped));
    EXPECT_FALSE(Shown(screen.mBtnEquip));
    EXPECT_EQ(screen.mTextAttributeValue[0]->Text(), Lang("无属性"));
    EXPECT_FALSE(Shown(screen.mImgAttributesIcon[0]));
    EXPECT_EQ(screen.mTextDeployState->Text(), Lang("已登场"));
    // The worn classic skins carry no bonus, so the total is zero.
    EXPECT_EQ(screen.mTextTotalHp->Text(), "0");
}

TEST_F(SkinScreenTest, ALockedSkinIsPreviewedWithItsMarkAndEquipIsRefusedUntilOwned) {
    UISkin& screen = OpenSkin(1);
    UISkinItem& neon = Cell(screen, 100111);
    EXPECT_TRUE(neon.ImgLocked.Get()->ActiveSelf());
    EXPECT_FALSE(Cell(screen, 100101).ImgLocked.Get()->ActiveSelf());
    neon.Btn.Get()->Click();
    EXPECT_TRUE(neon.SelectedFlag.Get()->ActiveSelf());
    // One click sends one update holding the complete outfit: only the body changes to 100111,
    // while the head stays at the worn 100100.
    ASSERT_EQ(updatedSkins.size(), 1u);
    EXPECT_EQ(updatedSkins[0].at(SkinType::Body), 100111);
    EXPECT_EQ(updatedSkins[0].at(SkinType::Head), 100100);
    EXPECT_EQ(screen.mTextAttributeName[0]->Text(), Lang("生命"));
    EXPECT_EQ(screen.mTextAttributeValue[0]->Text(), "+3%");
    // Neon's body skin has a single attribute, so the second attribute row is hidden.
    EXPECT_FALSE(screen.mNegoAttribute[1]->ActiveSelf());
    // The outfit: its last shown triple is move speed.
    EXPECT_EQ(screen.mTextOutfitAttributeValue->Text(), Lang("移动速度") + "+3%");
    EXPECT_TRUE(Shown(screen.mBtnEquip));
    tips.clear();
    // The button is visible for a locked skin too. Ownership is tested at the press, which gives a
    // tip and leaves 100101 worn.
    screen.mBtnEquip->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"未获得该皮肤"});
    EXPECT_EQ(Data().GetRoleWornNewSkinDic(1001).Find(SkinType::Body)[0], 100101);

    // Ownership changes in the profile while the screen is open; the next press picks it up
    // without choosing the cell again.
    Own(100111);
    tips.clear();
    screen.mBtnEquip->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"已装备该皮肤"});
    EXPECT_FALSE(Shown(screen.mBtnEquip));
    EXPECT_TRUE(Shown(screen.mBtnEquiped));
    EXPECT_EQ(Data().GetRoleWornNewSkinDic(1001).Find(SkinType::Body)[0], 100111);
    tips.clear();
    // Pressing the equipped button changes nothing and repeats the same tip.
    screen.mBtnEquiped->Click();
    EXPECT_EQ(tips, std::vector<std::string>{"已装备该皮肤"});
    // The totals follow at the next tab change, not at a choice.
    EXPECT_EQ(screen.mTextTotalHp->Text(), "0");
    screen.mBtnHead->Click();
    // Lets the tab change finish before the totals are read.
    Step(4);
    EXPECT_EQ(screen.mTextTotalHp->Text(), "30");  // ⌈0.0001 × 1000 × 300⌉
}

TEST_F(SkinScreenTest, OneOutfitShowsItsLastCountingTripleAndMixedOutfitsTheNoOutfitNode) {
    // Wearing the neon head, body and weapon together completes outfit 10011. The skins are
    // unlocked before they are worn.
    for (int id : {100110, 100111, 100112}) {
        Own(id);
        Data().SetRoleWearNewSkin(1001, id);
    }
    {
        UISkin& screen = OpenSkin(0);
        EXPECT_TRUE(screen.mNegoCurSet->ActiveSelf());
        EXPECT_FALSE(screen.mNegoNoOutfit->ActiveSelf());
        EXPECT_EQ(screen.mTextCurSetAttrName->Text(), Lang("移动速度"));
        // 4.8 × 300 × 0.0001 is about 0.144. The expected text is formatted from the same float
        // expression, so its digits match the screen's.
        EXPECT_EQ(screen.mTextCurSetAttrValue->Text(), fmt::format("{}", 4.8f * 300 * 0.0001f));
        // Head +30, body ⌈0.03 × 1000⌉, weapon ⌈0.03 × 110⌉.
        EXPECT_EQ(screen.mTextTotalHp->Text(), "60");
        // 3 % of 110 is 3.3, rounded up to 4. The health total of 60 is likewise 30 from the head
        // plus 30 from the body. The outfit's own attack bonus isn't part of this figure.
        EXPECT_EQ(screen.mTextTotalAtk->Text(), "4");
        // The first screen is closed before the worn skins change and a second one opens.
        Close(screen);
    }
    // Only the body returns to classic. Head and weapon remain neon, and two of three pieces don't
    // make an outfit.
    Data().SetRoleWearNewSkin(1001, 100101);
    UISkin& screen = OpenSkin(0);
    EXPECT_FALSE(screen.mNegoCurSet->ActiveSelf());
    EXPECT_TRUE(screen.mNegoNoOutfit->ActiveSelf());
}

TEST_F(SkinScreenTest, ShownValuesOfTriples) {
    const struct {
        int value, rate;
        // A fixed value wins over a rate: 40 with 300 shows +40. A rate alone is in hundredths of
        // a percent, so 250 becomes +2.5% and 300 becomes +3% without decimals. When both are zero
        // there is nothing to show.
        std::optional<std::string> shown;
    } cases[] = {{0, 250, "+2.5%"}, {40, 300, "+40"}, {0, 300, "+3%"}, {0, 0, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(UISkin::TryGetPropShowValue(c.value, c.rate), c.shown)
            << c.value << "/" << c.rate;
}

TEST_F(SkinScreenTest, QuickTabPressesEndWithTheLastTabsCellsOnly) {
    UISkin& screen = OpenSkin(0, 1001001);
    // Four presses follow without a frame between them, so the earlier tabs' cells may not be
    // finished when the next press comes.
    screen.mBtnBody->Click();
    screen.mBtnWeapon->Click();
    screen.mBtnHead->Click();
    screen.mBtnWeapon->Click();
    Step(10);
    EXPECT_EQ(CellIds(screen), (std::vector<int>{100102, 100112}));
    // Counts the active children of the container itself. Cells left over from an earlier tab
    // would show up here even when mSkinItemList holds the right two.
    int active = 0;
    for (eng::Transform* child : screen.mNegoSkinList->GetTransform().Children())
        active += child->GetObject().ActiveSelf();
    EXPECT_EQ(active, 2);
    EXPECT_FLOAT_EQ(screen.mTypeTransforms[2]->GetTransform().LocalScale().x, 1.6f);
}

TEST_F(SkinScreenTest, ColoursThatDoNotExistAreLeftAsTheyAre) {
    UISkin& screen = OpenSkin(1);
    UISkinItem& cell = Cell(screen, 100101);
    const eng::Color before{0.1f, 0.2f, 0.3f, 1.f};
    cell.BG.Get()->SetColor(before);
    cell.BG2.Get()->SetColor(before);
    // Rarity counts from 1. After this cut, rarity 3 still finds index 2 in Color1 but not in
    // Color2, so one background changes and the other keeps its colour.
    cell.Color2.resize(2);
    SkinItemData data;
    data.Id = 100101;
    // Rarity 0 has no colour index, so the background must stay as it was.
    data.Rare = 0;
    cell.SetData(data, nullptr);
    EXPECT_EQ(cell.BG.Get()->GetColor(), before);
    data.Rare = 3;
    cell.SetData(data, nullptr);
    EXPECT_EQ(cell.BG.Get()->GetColor(), cell.Color1[2]);
    EXPECT_EQ(cell.BG2.Get()->GetColor(), before);
}

TEST_F(SkinScreenTest, ReturnSelectsTheRoleOnTheRolesScreen) {
    UISkin& screen = OpenSkin(2);
    // Drops what opening the screen may have recorded, so the lists hold only the effects of the
    // return press.
    opened.clear();
    openedParams.clear();
    screen.mBtnReturn->Click();
    ASSERT_EQ(opened, std::vector<std::string>{"UIRole"});
    const auto* p = openedParams[0].As<OpenRoleUIParams>();
    ASSERT_NE(p, nullptr);
    // The index is left at -1 and the role is passed by its level id.
    EXPECT_EQ(p->ShowRoleIndex, -1);
    EXPECT_EQ(p->ShowRoleLevelId, 1001001);
    EXPECT_EQ(closed.back(), "UISkin");
}

TEST_F(SkinScreenTest, AMissingRecordOrAnUnknownRoleLevelClosesAndOpensTheRolesScreen) {
    // The first pass opens without parameters, the second with level id 4242, which no role has.
    // Both must end the same way.
    for (eng::AnyRef param : {eng::AnyRef::Empty(), Params(4242, 0)}) {
        opened.clear();
        closed.clear();
        Open<UISkin>("UISkin", param);
        EXPECT_EQ(closed, std::vector<std::string>{"UISkin"});
        EXPECT_EQ(opened, std::vector<std::string>{"UIRole"});
    }
    // One error per opening. Neither this log count nor shadows is cleared inside the loop, so
    // both checks cover the two passes.
    EXPECT_EQ(CountLogs(eng::LogType::Error, "UISkin:"), 2);
    EXPECT_TRUE(shadows.empty());
}

}  // namespace
