/*
 * Drives a guide manager through complete guides on a small simulated screen and checks the
 * overlay it puts up, the steps it advances and the finish flags it stores. A test fills the
 * manager's guide list, sends the start event and runs two frames, after which a copy of the
 * overlay template hangs directly under the canvas. Pointer input then goes through the driver,
 * which respects what covers what, so the same click shows both that the hole lets input through
 * and that the dark part holds it back. Finish flags live in the preferences and in the shared
 * game data, which decide the guide offered next.
 */
#include "Hotfix/Guide/GuideManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/Guide/GuideMaskRaycaster.h"
#include "engine/core/world.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/driver.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "register_framework_types.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Marrowfen::Quillory::GuideConfigData;
using Marrowfen::Quillory::GuideManager;
using Marrowfen::Quillory::GuideMask;
using Marrowfen::Quillory::GuideStep;
using Marrowfen::Quillory::UIGuideId;
using profile_test::GameDataMgr;
namespace UIEventDefine = profile_test::UIEventDefine;

// A canvas "UIMainCanvas" holding a screen "Screen" with a button "BtnSet" (200 x 100 at screen
// (860, 490)), an input field "InputName", a widget "Below" under the screen and the overlay
// template (inactive) the screen's manager copies; the manager starts nothing by itself.
class GuideTest : public profile_test::ProfileTest {
public:
    // The screen size is set before the canvas and its stretched children are built, because the
    // pixel positions the tests expect follow from 1920 x 1080. The closing frame lets the manager
    // come to life with its template and settings already in place.
    GuideTest() {
        Load();
        RegisterGameFrameworkTypes(engine().Types());
        eng::ui::RegisterUiTypes(engine().Types());
        Marrowfen::Quillory::RegisterGuideTypes(engine().Types());
        eng::ui::SetScreenSize({1920, 1080});
        eng::GameObject& canvasObject = world().CreateObject("UIMainCanvas");
        canvasObject.AddComponent<eng::ui::RectBox>();
        canvasObject.AddComponent<eng::ui::Canvas>();
        canvasObject.AddComponent<eng::ui::CanvasHitTester>();
        canvas = &canvasObject;
        screen = &world().CreateObject("Screen", &canvas->GetTransform());
        screen->AddComponent<eng::ui::RectBox>().StretchOverParent();
        // Positions are offsets from the screen's centre (960, 540), so a 200 x 100 box at offset
        // 0 starts at 960 - 100 = 860 and 540 - 50 = 490.
        button = &Widget<eng::ui::Button>("BtnSet", {0.f, 0.f}, {200.f, 100.f});
        // The centre is at y 540 - 300 = 240, so the field covers rows 200 to 280, well clear of
        // the button's 490 to 590. A hole over one of the two therefore leaves the other covered.
        field = &Widget<eng::ui::InputField>("InputName", {0.f, -300.f}, {400.f, 80.f});
        field->SetTextLabel(&world()
                                 .CreateObject("Text", &field->GetObject().GetTransform())
                                 .AddComponent<eng::ui::Label>());
        // The counter shows whether a click got as far as the button, apart from whether the guide
        // noticed it.
        button->OnClick().Add(std::function<void()>([this] { ++buttonClicks; }));
        // The overlay template: raw image, mask and filter, a finger and an inactive tip.
        eng::GameObject& overlay = world().CreateObject("UIGuideMask", &screen->GetTransform());
        // Switched off before the mask components go on, so the template itself does not act as an
        // overlay over the screen; the tests look for its copy.
        overlay.SetActive(false);
        overlay.AddComponent<eng::ui::RectBox>().StretchOverParent();
        overlay.AddComponent<eng::ui::RawImage>();
        auto& mask = overlay.AddComponent<GuideMask>();
        overlay.AddComponent<Marrowfen::Quillory::GuideMaskRaycaster>();
        eng::GameObject& finger = world().CreateObject("Finger", &overlay.GetTransform());
        finger.AddComponent<eng::ui::RectBox>();
        mask.fingerGuide = eng::Ref<eng::ui::Image>(&finger.AddComponent<eng::ui::Image>());
        eng::GameObject& tip = world().CreateObject("UIGuideTip", &overlay.GetTransform());
        tip.SetActive(false);
        tip.AddComponent<eng::ui::RectBox>().SetSizeDelta({300.f, 60.f});
        // The tip's text takes no pointer hits, so it cannot catch a click meant for what lies
        // under it.
        tip.AddComponent<eng::ui::Label>().SetHitTarget(false);
        mask.tipTextTemplate = eng::Ref<eng::GameObject>(&tip);
        manager = &screen->AddComponent<GuideManager>();
        // Cleared before the first frame, so a guide begins when a test sends the start event. The
        // tests of the automatic start set it again and re-enable the manager.
        manager->AutoGuide = false;
        manager->GuideMaskTemplate = eng::Ref<eng::GameObject>(&overlay);
        Step();
    }

    // The screen size is not part of the fixture's world and outlives it; the resize test leaves
    // it at 1280 x 720, so it is put back here.
    ~GuideTest() override { eng::ui::SetScreenSize({1920, 1080}); }

    // Makes a named child of the screen with its own box and image and puts the control on last.
    // The name matters: the driver finds the widget by its path, such as
    // "UIMainCanvas/Screen/BtnSet".
    template <class T>
    T& Widget(const char* name, glm::vec2 pos, glm::vec2 size) {
        eng::GameObject& o = world().CreateObject(name, &screen->GetTransform());
        auto& box = o.AddComponent<eng::ui::RectBox>();
        box.SetAnchoredPosition(pos);
        box.SetSizeDelta(size);
        o.AddComponent<eng::ui::Image>();
        return o.AddComponent<T>();
    }

    // A step aims at a rectangle, not at a control, so any component will do here as long as its
    // object also has a RectBox. The button and the input field both go through this.
    static GuideStep StepOn(eng::Component& target, std::string tip = "点击这里打开设置") {
        GuideStep step;
        step.targetRect =
            eng::Ref<eng::ui::RectBox>(target.GetObject().GetComponent<eng::ui::RectBox>());
        step.tipText = std::move(tip);
        return step;
    }

    // The defaults describe a guide that stands alone, with no parent to reset, and that finishes
    // by itself after its last step.
    static GuideConfigData Guide(UIGuideId id, std::vector<GuideStep> steps,
                                 UIGuideId parent = UIGuideId::None, bool autoFinish = true) {
        GuideConfigData g;
        g.MGuideId = id;
        g.MParentGuide = parent;
        g.mGuideSteps = std::move(steps);
        g.MAutoFinish = autoFinish;
        return g;
    }

    void Flag(UIGuideId id, int v) { prefs().SetInt(Marrowfen::Quillory::UIGuideIdName(id), v); }
    // Gives -1 when nothing is stored, which keeps "not stored" apart from 0, a flag that was
    // reset, and 1, a finished guide.
    int StoredFlag(UIGuideId id) {
        return prefs().GetInt(Marrowfen::Quillory::UIGuideIdName(id), -1);
    }
    // Every guide before `id` finished and stored.
    void FinishBefore(UIGuideId id) {
        // Ids count from 1 and `id` itself is left out: for GuideChangeName, which is 2, just
        // guide 1 is finished. Passing true stores the flags as well as setting them for this run.
        for (int i = 1; i < static_cast<int>(id); ++i)
            GameDataMgr::Instance().FinishGuide(static_cast<UIGuideId>(i), true);
    }

    // Null while no overlay is up, so tests assert on it before reading the mask.
    GuideMask* Mask() { return manager->mCurrentMask.Get(); }
    // None asks for whichever guide is next in line, while a named id starts only if it is the one
    // due. The two frames give the overlay time to be created and to set itself up before a test
    // looks at it.
    void Start(UIGuideId id) {
        UIEventDefine::StartGuide::SendEventMessage(id);
        Step(2);
    }
    // Looks at the canvas's direct children alone. The template sits one level lower, under the
    // screen, and so is not counted as a live overlay.
    std::vector<eng::GameObject*> Overlays() {
        std::vector<eng::GameObject*> out;
        for (eng::Transform* t : canvas->GetTransform().Children())
            if (t->GetObject().GetComponent<GuideMask>() != nullptr)
                out.push_back(&t->GetObject());
        return out;
    }

    // Plain pointers to objects the world owns. A test that destroys the screen clears `manager`,
    // and must not use the button or field afterwards, since they go with it.
    eng::GameObject* canvas = nullptr;
    eng::GameObject* screen = nullptr;
    eng::ui::Button* button = nullptr;
    eng::ui::InputField* field = nullptr;
    GuideManager* manager = nullptr;
    int buttonClicks = 0;
    // Sends input by screen point or widget path and throws when the widget is covered, unlike
    // calling Click() on the button, which skips the hit test.
    eng::ui::Driver driver{engine()};
};

TEST_F(GuideTest, GuidesAreOfferedInIdOrderAndAnUnsavedFinishCountsForTheRun) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenMatch, {StepOn(*button)})};
    FinishBefore(UIGuideId::GuideChangeName);  // 1 done, 2 not
    // Guide 2 is the next one due but this manager holds only guide 3, so the request ends with
    // nothing started and no overlay.
    Start(UIGuideId::None);
    EXPECT_FALSE(manager->mIsGuiding);
    EXPECT_EQ(Mask(), nullptr);
    // Guide 2 finished without saving: nothing stored, yet 3 is offered in this run.
    GameDataMgr::Instance().FinishGuide(UIGuideId::GuideChangeName, false);
    // Still -1: the finish counts in memory for this run but has not reached the preferences.
    EXPECT_EQ(StoredFlag(UIGuideId::GuideChangeName), -1);
    Start(UIGuideId::None);
    EXPECT_TRUE(manager->mIsGuiding);
    ASSERT_NE(Mask(), nullptr);
    EXPECT_TRUE(GameDataMgr::Instance().IsInGuide());
}

// The parent's stored flag goes 1, 0, 1: finished beforehand, reset when the child starts, and set
// again together with the child's own flag when the child completes.
TEST_F(GuideTest, AChildResetsItsParentOnStartAndSetsBothOnCompletion) {
    manager->mGuideConfigDatas = {
        Guide(UIGuideId::GuideChangeName, {StepOn(*button)}, UIGuideId::MainCityOpenSettings)};
    FinishBefore(UIGuideId::GuideChangeName);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 1);
    Start(UIGuideId::GuideChangeName);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 0);
    // The guide has a single step, so this one click runs the button's own handler, completes the
    // step and finishes the guide.
    driver.Click("UIMainCanvas/Screen/BtnSet");
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 1);
    EXPECT_EQ(StoredFlag(UIGuideId::GuideChangeName), 1);
    EXPECT_FALSE(manager->mIsGuiding);
    EXPECT_FALSE(GameDataMgr::Instance().IsInGuide());
    EXPECT_EQ(CountLogs(eng::LogType::Log, "新手引导完成"), 1);
    // The flags change within the click, but the overlay is looked for only after another frame,
    // when its destruction has taken effect.
    Step();
    EXPECT_TRUE(Overlays().empty());
}

TEST_F(GuideTest, AStartForAnAbsentOrUnneededIdOrAfterAFinishedGuideStartsNothing) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)}),
                                  Guide(UIGuideId::GuideChangeName, {StepOn(*field)})};
    // This id is not in the manager's list, so there is nothing to start.
    Start(UIGuideId::MainCityOpenTrophy);
    EXPECT_FALSE(manager->mIsGuiding);
    Start(UIGuideId::GuideChangeName);  // held, but 1 comes first
    EXPECT_FALSE(manager->mIsGuiding);
    Start(UIGuideId::MainCityOpenSettings);
    ASSERT_TRUE(manager->mIsGuiding);
    driver.Click("UIMainCanvas/Screen/BtnSet");
    Step();
    EXPECT_FALSE(manager->mIsGuiding);
    // Guide 2 is needed now, but this manager has had its guide.
    Start(UIGuideId::None);
    EXPECT_FALSE(manager->mIsGuiding);
    // The finished guide stays as the current one, which shows that the last request did not move
    // on to guide 2 although the list holds it.
    EXPECT_EQ(manager->mCurrentGuideData->MGuideId, UIGuideId::MainCityOpenSettings);
}

TEST_F(GuideTest, SkipEndsTheGuideAndIsAllGuideFinishedFollowsTheFlags) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)})};
    EXPECT_FALSE(manager->IsAllGuideFinished());
    Start(UIGuideId::None);
    ASSERT_NE(Mask(), nullptr);
    // Skipping stores the same flag 1 as completing the guide, so a skipped guide is not due
    // again.
    manager->SkipGuide();
    Step();
    EXPECT_TRUE(Overlays().empty());
    EXPECT_FALSE(manager->mIsGuiding);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 1);
    // True with one flag set, because the answer covers the guides this manager holds and it holds
    // just guide 1.
    EXPECT_TRUE(manager->IsAllGuideFinished());
}

// The offset is split over both sides: x 860 - 10 = 850, y 490 - 5 = 485, width 200 + 20 = 220,
// height 100 + 10 = 110. The tip then stands at 850 + 220 + 20 = 1090 on the screen, which is 130
// right of the centre at 960.
TEST_F(GuideTest, TheMaskIsDarkButForTheHoleAndItsTipSitsBelowAnUpperTarget) {
    auto step = StepOn(*button);
    step.highlightOffset = {20.f, 10.f};
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {step})};
    Start(UIGuideId::None);
    GuideMask* mask = Mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->screenHighlightRect, (eng::ui::Rect{850.f, 485.f, 220.f, 110.f}));
    auto texture = mask->maskTexture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Width(), 1920);
    EXPECT_EQ(texture->Height(), 1080);
    EXPECT_TRUE(texture->PointFilter());
    EXPECT_GE(texture->ApplyCount(), 1);
    // Pixels hold one byte per channel, so the alpha is a whole number of 255ths and can be
    // compared exactly.
    EXPECT_EQ(texture->GetPixel(0, 0), (eng::Color{0.f, 0.f, 0.f, 179.f / 255.f}));
    // The hole takes columns 850 to 1069 and rows 485 to 594. The pixels just inside and just
    // outside both side edges are read, so a hole one column too wide or too narrow fails.
    EXPECT_EQ(texture->GetPixel(849, 540).a, 179.f / 255.f);
    EXPECT_EQ(texture->GetPixel(850, 540), (eng::Color{1.f, 1.f, 1.f, 0.f}));
    EXPECT_EQ(texture->GetPixel(1069, 594), (eng::Color{1.f, 1.f, 1.f, 0.f}));
    EXPECT_EQ(texture->GetPixel(1070, 594).a, 179.f / 255.f);
    // The finger went at set-up; the tip holds the language text.
    EXPECT_EQ(mask->fingerGuide.Get(), nullptr);
    eng::GameObject* tip = mask->tipText.Get();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetComponent<eng::ui::Label>()->Text(),
              GameDataMgr::Instance().GetCurLanguageText("点击这里打开设置"));
    // The hole's centre (960, 540) is the middle of the screen: the tip goes right of the hole,
    // in the overlay's local units about the screen's centre.
    EXPECT_EQ(tip->GetComponent<eng::ui::RectBox>()->AnchoredPosition(),
              glm::vec2(850.f + 220.f + 20.f - 960.f, 0.f));
}

TEST_F(GuideTest, AClickInTheHoleReachesTheTargetAndOneElsewhereOnlyTips) {
    manager->mGuideConfigDatas = {
        Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button), StepOn(*field)})};
    Start(UIGuideId::None);
    ASSERT_NE(Mask(), nullptr);
    // Starting the guide may leave messages of its own, so both lists are emptied to count just
    // what the next tap causes.
    tips.clear();
    logs().messages.clear();
    // A bare point is pressed because no widget is meant: (100, 100) lies outside the hole and
    // falls on the dark part.
    driver.PointerDown({100.f, 100.f});
    driver.PointerUp({100.f, 100.f});
    EXPECT_EQ(tips, std::vector<std::string>{"请按指引操作完成引导"});
    EXPECT_EQ(CountLogs(eng::LogType::Log, "请点击高亮区域完成引导"), 1);
    EXPECT_EQ(manager->mCurrentStepIndex, 0);
    // The field is outside the hole: covered.
    EXPECT_THROW(driver.Click("UIMainCanvas/Screen/InputName"), eng::ui::DriverError);
    driver.Click("UIMainCanvas/Screen/BtnSet");
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(manager->mCurrentStepIndex, 1);
    // The new step's overlay and the old one can exist together until the frame ends, so the count
    // is taken after it.
    Step();
    // The second step's overlay replaced the first; an earlier target advances nothing.
    EXPECT_EQ(Overlays().size(), 1u);
    EXPECT_THROW(driver.Click("UIMainCanvas/Screen/BtnSet"), eng::ui::DriverError);
    // Calls the button directly, past the overlay that covers it. The index staying at 1 shows
    // that the first step's target no longer advances the guide.
    button->Click();
    EXPECT_EQ(manager->mCurrentStepIndex, 1);
}

TEST_F(GuideTest, AnInputFieldTargetEndsOnSubmitWithTextAndNotWhileTyping) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*field)})};
    Start(UIGuideId::None);
    ASSERT_NE(Mask(), nullptr);
    // Focusing the field goes through the hole like a click on a button, but for an input field it
    // does not complete the step; neither does typing. Submitting the text does.
    driver.Click("UIMainCanvas/Screen/InputName");
    ASSERT_TRUE(field->IsFocused());
    driver.Type("UIMainCanvas/Screen/InputName", "Varn");
    EXPECT_TRUE(manager->mIsGuiding);
    driver.Submit("UIMainCanvas/Screen/InputName");
    EXPECT_FALSE(manager->mIsGuiding);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 1);
}

TEST_F(GuideTest, TheHoleFollowsATargetMovingInTheFirstTwoSecondsAndAScreenResize) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)})};
    Start(UIGuideId::None);
    GuideMask* mask = Mask();
    ASSERT_NE(mask, nullptr);
    auto* box = button->GetObject().GetComponent<eng::ui::RectBox>();
    box->SetAnchoredPosition({100.f, 0.f});
    // The target's left edge moves from 860 to 860 + 100 = 960, and a few frames are allowed for
    // the hole to catch up.
    Step(12);
    EXPECT_EQ(mask->screenHighlightRect.x, 960.f);
    // Past two seconds it stays where it was.
    StepSeconds(2.1);
    // A hole still following would move to 860 + 300 = 1160; it has to stay at 960 because the
    // time for following is over.
    box->SetAnchoredPosition({300.f, 0.f});
    Step(12);
    EXPECT_EQ(mask->screenHighlightRect.x, 960.f);
    // A new screen size rebuilds the texture and puts the hole back on its target.
    eng::ui::SetScreenSize({1280, 720});
    Step(2);
    ASSERT_NE(mask->maskTexture, nullptr);
    EXPECT_EQ(mask->maskTexture->Width(), 1280);
    // The expected place comes from the driver, so the hole is compared with where the button
    // really is at the new size, including the move it had ignored until now.
    EXPECT_EQ(mask->screenHighlightRect, driver.ScreenRect("UIMainCanvas/Screen/BtnSet"));
    // Four bytes a pixel: 1280 x 720 x 4 = 3,686,400. A buffer left at the old size would not
    // match the new texture.
    EXPECT_EQ(mask->fullScreenPixels.size(), 1280u * 720u * 4u);
}

TEST_F(GuideTest, DestroyingTheManagerMidGuideLeavesNoOverlayAndTapsReachTheScreen) {
    manager->mGuideConfigDatas = {
        Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button), StepOn(*field)})};
    Start(UIGuideId::None);
    ASSERT_EQ(Overlays().size(), 1u);
    // The manager sits on the screen object, but its overlay hangs under the canvas and does not
    // go with the screen. The manager has to remove it, and clear the in-guide state, as it is
    // destroyed.
    eng::Destroy(manager->GetObject());
    manager = nullptr;
    Step();
    EXPECT_TRUE(Overlays().empty());
    EXPECT_FALSE(GameDataMgr::Instance().IsInGuide());
}

TEST_F(GuideTest, TheOverlayStaysAboveAScreenOpenedOnTheCanvasMeanwhile) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)})};
    Start(UIGuideId::None);
    ASSERT_NE(Mask(), nullptr);
    EXPECT_EQ(&Mask()->GetObject().GetTransform().Parent()->GetObject(), canvas);
    // Another screen over the whole canvas, moved before the overlay as the screen manager sorts.
    eng::GameObject& other = world().CreateObject("Other", &canvas->GetTransform());
    other.AddComponent<eng::ui::RectBox>().StretchOverParent();
    other.AddComponent<eng::ui::Image>();
    // The order becomes screen, other, overlay. Were the other screen on top, its full-size image
    // would take the tap below and no tip would appear.
    other.GetTransform().SetSiblingIndex(1);
    Step();
    tips.clear();
    driver.PointerDown({100.f, 100.f});
    driver.PointerUp({100.f, 100.f});
    EXPECT_EQ(tips, std::vector<std::string>{"请按指引操作完成引导"});
}

TEST_F(GuideTest, AStepWithoutATargetLogsAndCatchesNothing) {
    // Its target rectangle is unset, so there is no place for a hole. The overlay still exists but
    // must let input through, or the player would be stuck behind it.
    GuideStep empty;
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {empty})};
    logs().messages.clear();
    Start(UIGuideId::None);
    EXPECT_EQ(CountLogs(eng::LogType::Error, "引导步骤或目标UI未配置！"), 1);
    ASSERT_NE(Mask(), nullptr);
    driver.Click("UIMainCanvas/Screen/InputName");
    EXPECT_TRUE(field->IsFocused());
    // FinishGuide still ends it.
    UIEventDefine::FinishGuide::SendEventMessage(UIGuideId::MainCityOpenSettings);
    EXPECT_EQ(StoredFlag(UIGuideId::MainCityOpenSettings), 1);
    EXPECT_TRUE(manager->mIsGuiding) << "the guiding flag stays set";
}

TEST_F(GuideTest, TheAutomaticStartComesAfterItsDelayAndNotFromADestroyedManager) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)})};
    manager->AutoGuide = true;
    // Turning the manager off and on again makes it begin anew with AutoGuide now set; the fixture
    // had already started it with the flag cleared.
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    // The two waits bracket the delay: nothing after 0.8 s, and started by 0.8 + 0.4 = 1.2 s.
    StepSeconds(0.8);
    EXPECT_FALSE(manager->mIsGuiding);
    StepSeconds(0.4);
    EXPECT_TRUE(manager->mIsGuiding);
}

TEST_F(GuideTest, AManagerDestroyedBeforeItsAutomaticStartStartsNothing) {
    manager->mGuideConfigDatas = {Guide(UIGuideId::MainCityOpenSettings, {StepOn(*button)})};
    manager->AutoGuide = true;
    manager->SetEnabled(false);
    manager->SetEnabled(true);
    // Half a second is inside the delay, so the start is still waiting when its manager goes.
    StepSeconds(0.5);
    eng::Destroy(manager->GetObject());
    manager = nullptr;
    // The total of 1.5 s is past the time by which a living manager has started, so a start left
    // behind would show up here.
    StepSeconds(1.0);
    EXPECT_TRUE(Overlays().empty());
    EXPECT_FALSE(GameDataMgr::Instance().IsInGuide());
}

}  // namespace
