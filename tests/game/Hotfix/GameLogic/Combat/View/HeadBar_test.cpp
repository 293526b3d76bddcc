/*
 * Exercises the head bar above a fighter: its health fill, the local player's marker and the row
 * of buff icons. The fixture writes a small content package, wires a bar by hand and lets the
 * tests call the bar directly. Icons arrive some frames after the add that asked for them, so the
 * tests check the count kept by the bar, let frames pass, then compare it with the icon objects
 * under the row. Buff rows and content files have to be in place before the tables and the package
 * are built from them.
 */
#include "Hotfix/GameLogic/Combat/View/HeadBar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/HeadBuffIcon.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/paint/png_io.h"
#include "engine/paint/render_target.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "tests/support/combat_fixture.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;

constexpr int kSpeed = 2001;   // sprite per camp
constexpr int kAttack = 2002;  // one sprite

// A bar built as the role template builds it, over a package whose icon template loads in a
// few frames (the offline package completes loads at counted frames), so a test decides
// whether something happens while an icon is still on its way.
class HeadBars : public CombatTest {
protected:
    // Borrowed pointers that SetUpBars fills in; the objects belong to the world. They are null
    // until a test calls SetUpBars, so that call comes first in every test here.
    HeadBar* bar = nullptr;
    eng::ui::Image* fill = nullptr;
    eng::ui::Image* me = nullptr;

    // The order matters: the buff rows go in before InstallTables, and the template and sprites
    // are on disk before BuildContent packs them and InitOffline opens the package. Passing false
    // yields a template that exists but lacks its icon component, which is how the failed load is
    // produced.
    void SetUpBars(bool iconTemplateWorks = true) {
        AddBuff(kSpeed, 1, 0, 1000).HeadIcon = "buff_speed";
        // With NeedCamp set the sprite name gets a camp suffix, so an add for Camp3 asks for
        // "buff_speed_03". The attack buff leaves the field alone and uses "buff_attack"
        // unchanged.
        buffs.back().NeedCamp = 1;
        AddBuff(kAttack, 2, 0, 1000).HeadIcon = "buff_attack";
        InstallTables();
        // The ref numbers point at component ids further down in the same template: 4 is the Image
        // on the Icon child and 6 is the Label on the Num child. Changing an id below means
        // changing it here too.
        const std::string component =
            iconTemplateWorks
                ? R"("components": [{"id": 2, "type": "Marrowfen.Quillory.HeadBuffIcon",
                        "fields": {"Icon": {"ref": 4}, "Num": {"ref": 6}}}],)"
                : "";
        content.Write("Bundles/Roles/HeadBuffIcon.template.json",
                      R"({"format": 1, "objects": [{"id": 1, "name": "HeadBuffIcon", )" +
                          component + R"( "children": [
                        {"id": 3, "name": "Icon", "components": [{"id": 4, "type": "eng.ui.Image"}]},
                        {"id": 5, "name": "Num", "components": [{"id": 6, "type": "eng.ui.Label"}]}]}]})");
        // Only the Camp3 variant of the speed sprite is written, which is why the tests add that
        // buff with Camp3.
        for (const char* sprite : {"buff_speed_03", "buff_attack"})
            WriteSprite(std::string("Bundles/Roles/BuffIcons/") + sprite + ".png");
        BuildContent();
        eng::Engine::Current()->Assets().SetDefaultPackage(InitOffline());

        eng::GameObject& root = world().CreateObject("HeadBar");
        bar = &root.AddComponent<HeadBar>();
        eng::GameObject& fillObject = world().CreateObject("imgFill", &root.GetTransform());
        fill = &fillObject.AddComponent<eng::ui::Image>();
        eng::GameObject& meObject = world().CreateObject("imgMe", &root.GetTransform());
        me = &meObject.AddComponent<eng::ui::Image>();
        eng::GameObject& name = world().CreateObject("textName", &root.GetTransform());
        // The references are set by hand after AddComponent, so they must all be in place before a
        // test calls InitBar or adds a buff.
        bar->imgFill = eng::Ref<eng::ui::Image>(fill);
        bar->imgMe = eng::Ref<eng::ui::Image>(me);
        bar->textName = eng::Ref<eng::ui::Label>(&name.AddComponent<eng::ui::Label>());
        bar->buffRoot =
            eng::Ref<eng::GameObject>(&world().CreateObject("buffRoot", &root.GetTransform()));
    }

    // Writes a 4 by 4 opaque white PNG under the content folder and creates its parent folders
    // first. The ASSERT leaves only this helper when writing fails; the caller goes on, with the
    // test already marked as failed.
    void WriteSprite(const std::string& rel) {
        eng::HostImage image(4, 4);
        const std::uint8_t white[4] = {255, 255, 255, 255};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                image.SetPixelBytes(i, j, white);
        std::filesystem::create_directories((content.Content() / rel).parent_path());
        std::string error;
        ASSERT_TRUE(eng::WritePng(image, (content.Content() / rel).string(), &error)) << error;
    }

    // The icons under the row that are not on their way out.
    std::vector<HeadBuffIcon*> Icons() const {
        // A destroyed icon can still hang under the row until a frame has passed. Filtering on the
        // pending flag lets a test check the row straight after a removal or a clear, without
        // stepping.
        std::vector<HeadBuffIcon*> out;
        for (HeadBuffIcon* icon : bar->buffRoot->GetComponentsInChildren<HeadBuffIcon>(true))
            if (!icon->GetObject().IsPendingDestroy())
                out.push_back(icon);
        return out;
    }
    // Null covers both a buff with no entry in the dictionary and an entry whose reference is
    // empty, so a test cannot tell the two apart through this helper.
    HeadBuffIcon* Icon(int buffId) const {
        const auto* ref = bar->buffIconDic.Find(buffId);
        return ref != nullptr ? ref->Get() : nullptr;
    }
    // Frames until nothing is on its way.
    void Settle() { Step(30); }
};

TEST_F(HeadBars, TheMarkerIsTheLocalPlayersOutsideTheBrawlAndTheFillIsHealthOverMaximum) {
    SetUpBars();
    struct Case {
        GamePlayStateType mode;
        bool local;
        bool marker;
    };
    const Case cases[] = {{GamePlayStateType::Combat, true, true},
                          {GamePlayStateType::Combat, false, false},
                          {GamePlayStateType::Brawl, true, false}};
    for (const Case& c : cases) {
        // The controller for the mode is set up before InitBar, because the marker depends on the
        // mode as well as on the local flag: a local player in Brawl gets no marker.
        Controller(c.mode);
        bar->InitBar(1000, eng::Color{0.f, 1.f, 0.f, 1.f}, c.local);
        EXPECT_EQ(me->GetObject().ActiveSelf(), c.marker)
            << static_cast<int>(c.mode) << " local " << c.local;
        EXPECT_EQ(fill->GetColor(), (eng::Color{0.f, 1.f, 0.f, 1.f}));
    }
    struct Fill {
        int health, maxHp;
        float amount;
    };
    // An empty maximum shows an empty bar instead of dividing by it.
    const Fill fills[] = {
        {30, 120, 0.25f}, {120, 120, 1.f}, {0, 120, 0.f}, {50, 0, 0.f}, {50, -5, 0.f}};
    // The first row gives 30 / 120 = 0.25. The rows with a maximum of 0 and -5 must both give 0
    // although health is 50.
    for (const Fill& f : fills) {
        bar->SetHealth(f.health, f.maxHp);
        EXPECT_FLOAT_EQ(fill->FillAmount(), f.amount) << f.health << "/" << f.maxHp;
    }
}

TEST_F(HeadBars, AddsBeforeTheIconArrivesShowOneIconWithTheirSumAndRemovalsCountDown) {
    SetUpBars();
    bar->InitBar(1000, eng::Color{}, false);
    // Both adds land before any frame has run, so the template cannot have arrived. They have to
    // share one load: the pending count goes 1, 2, and the single icon starts at 2 instead of two
    // icons showing 1 each.
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    EXPECT_TRUE(Icons().empty()) << "still loading";
    EXPECT_EQ(bar->GetBuffNum(kSpeed), 2);
    Settle();
    ASSERT_EQ(Icons().size(), 1u);
    // The same pointer is checked through the next add and removals, which shows that the bar
    // updates the existing icon rather than replacing it.
    HeadBuffIcon* icon = Icon(kSpeed);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->MBuffNum(), 2);
    EXPECT_EQ(icon->Num->Text(), "2");
    // The camp's own sprite: "buff_speed" then "_03".
    ASSERT_NE(icon->Icon->GetSprite(), nullptr);
    EXPECT_EQ(icon->Icon->GetSprite()->name, "buff_speed_03");
    EXPECT_TRUE(icon->Icon->GetObject().ActiveSelf());

    // Once the icon is there, changes apply at once and need no frames. The count runs 2, 1, 2, 1,
    // 0, and reaching 0 destroys the icon, so the pointer must not be used after the last removal.
    bar->OnRemoveBuff(kSpeed, 1);
    EXPECT_EQ(icon->MBuffNum(), 1);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    EXPECT_EQ(icon->MBuffNum(), 2);
    bar->OnRemoveBuff(kSpeed, 1);
    bar->OnRemoveBuff(kSpeed, 1);
    EXPECT_TRUE(Icons().empty()) << "the last removal destroys the icon";
    EXPECT_EQ(bar->GetBuffNum(kSpeed), 0);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    Settle();
    ASSERT_NE(Icon(kSpeed), nullptr) << "a further add loads a new icon";
    EXPECT_EQ(Icon(kSpeed)->MBuffNum(), 1);
    EXPECT_EQ(Icons().size(), 1u);

    // A buff without camp sprites takes its head icon as it stands.
    bar->OnAddBuff(kAttack, CombatCamp::Camp3, 1);
    Settle();
    ASSERT_NE(Icon(kAttack), nullptr);
    ASSERT_NE(Icon(kAttack)->Icon->GetSprite(), nullptr);
    EXPECT_EQ(Icon(kAttack)->Icon->GetSprite()->name, "buff_attack");
}

// While an icon loads its pending count is the truth: what arrives at zero or less is dropped,
// a clear drops every pending count, and each later add starts afresh.
TEST_F(HeadBars, NoIconOutlivesItsBuffWhileItLoads) {
    SetUpBars();
    bar->InitBar(1000, eng::Color{}, false);
    struct Case {
        const char* what;
        int adds;
        int removals;
        bool clear;
        int shown;  // the count of the icon that stays, 0 for none
    };
    // The expected count is adds minus removals, with anything at zero or below shown as none: 1 -
    // 2 = -1 leaves no icon, 2 - 1 leaves an icon of 1. The clear drops both pending adds whatever
    // their sum.
    const Case cases[] = {
        {"ended while loading", 1, 1, false, 0},
        {"ended more often than added", 1, 2, false, 0},
        {"one of two ended while loading", 2, 1, false, 1},
        {"cleared while loading", 2, 0, true, 0},
    };
    // All cases run on one bar, so each ends with a clear and a frame to leave the row empty for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.adds; ++i)
            bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
        for (int i = 0; i < c.removals; ++i)
            bar->OnRemoveBuff(kSpeed, 1);
        if (c.clear)
            bar->ClearAllBuff();
        Settle();
        if (c.shown == 0) {
            EXPECT_TRUE(Icons().empty());
            EXPECT_EQ(Icon(kSpeed), nullptr);
        } else {
            ASSERT_EQ(Icons().size(), 1u);
            ASSERT_NE(Icon(kSpeed), nullptr);
            EXPECT_EQ(Icon(kSpeed)->MBuffNum(), c.shown);
        }
        EXPECT_EQ(bar->GetBuffNum(kSpeed), c.shown);
        // Nothing blocks the buff afterwards: the next add shows a fresh icon of 1.
        bar->ClearAllBuff();
        // One frame lets a destroyed icon really go before the next add, so the size check below
        // counts just the new one.
        Step();
        bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
        Settle();
        ASSERT_EQ(Icons().size(), 1u);
        ASSERT_NE(Icon(kSpeed), nullptr);
        EXPECT_EQ(Icon(kSpeed)->MBuffNum(), 1);
        bar->ClearAllBuff();
        Step();
        EXPECT_TRUE(Icons().empty());
    }
}

TEST_F(HeadBars, AClearThenAnAddShowsTheIconAgain) {
    SetUpBars();
    bar->InitBar(1000, eng::Color{}, false);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    bar->OnAddBuff(kAttack, CombatCamp::Camp3, 1);
    Settle();
    EXPECT_EQ(Icons().size(), 2u);
    bar->ClearAllBuff();
    // No frame has passed since the clear, so the old icons may still exist here as objects marked
    // for destruction.
    EXPECT_TRUE(Icons().empty());
    EXPECT_EQ(bar->GetBuffNum(kSpeed), 0);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    Settle();
    ASSERT_NE(Icon(kSpeed), nullptr);
    EXPECT_EQ(Icon(kSpeed)->MBuffNum(), 1);
}

TEST_F(HeadBars, AFailedIconLoadLogsAndALaterAddLoadsAgain) {
    // The template loads but carries no icon component, so the failure shows only after the load
    // has finished.
    SetUpBars(/*iconTemplateWorks=*/false);
    bar->InitBar(1000, eng::Color{}, false);
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    Settle();
    // Logged counts over the whole test, so one failure gives 1 here and the second attempt gives
    // 2 below. A count that stayed at 1 would mean a leftover pending entry had swallowed the
    // later add.
    EXPECT_EQ(Logged(eng::LogType::Error, "--LoadHeadBuffIconComponent failed--"), 1);
    EXPECT_TRUE(bar->buffRoot->GetTransform().ChildCount() == 0 || Icons().empty());
    EXPECT_EQ(bar->GetBuffNum(kSpeed), 0) << "the failed load keeps no pending count";
    bar->OnAddBuff(kSpeed, CombatCamp::Camp3, 1);
    Settle();
    EXPECT_EQ(Logged(eng::LogType::Error, "--LoadHeadBuffIconComponent failed--"), 2)
        << "the add tried again";
    // The extra frame lets the object made by the failed load leave the row, so the raw child
    // count can be compared with 0 rather than just the live icons.
    Step();
    EXPECT_EQ(bar->buffRoot->GetTransform().ChildCount(), 0) << "nothing is left on the row";
}

}  // namespace
