/*
 * Checks pop-up tips end to end: a ShowTipMsg event goes in, and the FloatingTip that TipsManager
 * creates under its host object is inspected. The fixture builds a canvas with two inactive
 * templates and one host, and the tests read the host's children to see what was made. Stepping
 * frames moves time to either side of the 2 s automatic close. A closed tip stays a child until
 * the frame ends, so checks for an empty host follow a step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/UI/Base/UIChangeCounters.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Common/TipsManager.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::GameAudioMgr;
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::UIEventDefine::ShowTipMsg;

class TipsManagerTest : public EngineTest {
public:
    TipsManagerTest() : driver(engine()) {
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::PointerInput::Instance().Reset();
        eng::ui::RegisterUiTypes(engine().Types());
        audio = &world().CreateObject("GameAudioMgr").AddComponent<GameAudioMgr>();

        eng::GameObject& canvas = world().CreateObject("UICommon");
        canvas.AddComponent<eng::ui::Canvas>();
        canvas.AddComponent<eng::ui::CanvasHitTester>();
        eng::ui::BoxOf(canvas).SetSizeDelta({1920, 1080});
        eng::GameObject& templates = world().CreateObject("Templates", &canvas.GetTransform());
        first = &Template(templates, "UITips_1");
        second = &Template(templates, "UITips_2");
        eng::GameObject& root = world().CreateObject("TipsRoot", &canvas.GetTransform());
        // The host stays inactive while the manager is added and its two prefabs are assigned, so
        // the manager first wakes with both set.
        root.SetActive(false);
        manager = &root.AddComponent<TipsManager>();
        manager->tipPrefab = first;
        manager->tipPrefabTwo = second;
        root.SetActive(true);
    }

    // A tip template: image on the root, a text, a full-screen button over everything.
    eng::GameObject& Template(eng::GameObject& parent, const char* name) {
        // The 300 by 80 size differs from the 50-high background a shown tip must have, so the
        // size check cannot pass on an unresized copy.
        eng::GameObject& t = world().CreateObject(name, &parent.GetTransform());
        t.AddComponent<eng::ui::Image>();
        eng::ui::BoxOf(t).SetSizeDelta({300, 80});
        eng::GameObject& text = world().CreateObject("Text", &t.GetTransform());
        text.AddComponent<eng::ui::Label>().SetFontSize(32);
        eng::GameObject& button = world().CreateObject("FullScreen", &t.GetTransform());
        eng::ui::BoxOf(button).SetSizeDelta({1920, 1080});
        button.AddComponent<eng::ui::Image>().SetColor({0, 0, 0, 0});
        button.AddComponent<eng::ui::Button>();
        t.SetActive(false);
        return t;
    }

    eng::Transform& Host() { return manager->GetObject().GetTransform(); }
    // Finds the first child of the host that is not waiting to be destroyed. A tip closed in this
    // frame is skipped here although Host().ChildCount() still counts it. Gives null when no live
    // child is left.
    FloatingTip* Shown() {
        for (int i = 0; i < Host().ChildCount(); ++i) {
            eng::GameObject& o = Host().GetChild(i)->GetObject();
            if (!o.IsPendingDestroy())
                return o.GetComponent<FloatingTip>();
        }
        return nullptr;
    }
    // Counts over the whole life of the audio manager, so the sounds of one message are the
    // difference between two calls.
    int UiSounds() const {
        int n = 0;
        for (const auto& s : audio->Played())
            n += s.key == "error_popup_001" && s.type == GameAudioMgr::SoundType::UI;
        return n;
    }

    eng::ui::Driver driver;
    // These pointers own nothing: the world holds the objects, and a pointer dangles once its
    // object is destroyed.
    GameAudioMgr* audio = nullptr;
    TipsManager* manager = nullptr;
    eng::GameObject* first = nullptr;
    eng::GameObject* second = nullptr;
};

}  // namespace

TEST_F(TipsManagerTest, ShowsTheTranslatedTextOnABackgroundSizedToIt) {
    EXPECT_EQ(TipsManager::Instance, manager);
    EXPECT_FLOAT_EQ(manager->CanvasHeight(), 1080.f);
    ShowTipMsg::SendEventMessage("碎片不足", false, false);
    FloatingTip* tip = Shown();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetObject().Name(), "UITips_1");
    const std::string expected = GameDataMgr::Instance().GetCurLanguageText("碎片不足");
    EXPECT_EQ(tip->MessageText()->Text(), expected);
    const float width = tip->MessageText()->PreferredWidth();
    EXPECT_GT(width, 0.f);
    // The background is the text's preferred width plus 20, at a fixed height of 50: a text 200
    // wide gives 220 by 50.
    EXPECT_EQ(eng::ui::BoxOf(tip->GetObject()).SizeDelta(), glm::vec2(width + 20.f, 50.f));
    EXPECT_EQ(tip->FullScreenButton()->OnClick().Count(), 1);
    EXPECT_NE(tip->GetObject().GetComponent<eng::ui::CanvasGroup>(), nullptr);
}

TEST_F(TipsManagerTest, TemplateAndSoundFollowTheFlags) {
    struct Case {
        bool isAudio;
        bool isTwo;
        const char* name;
    };
    const Case cases[] = {
        {false, false, "UITips_1"},
        {true, false, "UITips_1"},
        {false, true, "UITips_2"},
        {true, true, "UITips_2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.isAudio ? " with sound" : ""));
        const int before = UiSounds();
        ShowTipMsg::SendEventMessage("奖励不存在", c.isAudio, c.isTwo);
        FloatingTip* tip = Shown();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetObject().Name(), c.name);
        EXPECT_EQ(UiSounds() - before, c.isAudio ? 1 : 0);
        // The next case needs an empty host, because a message sent while a tip is still there is
        // dropped. The step lets the destruction finish.
        tip->CloseImmediately();
        Step();
        EXPECT_EQ(Host().ChildCount(), 0);
    }
}

TEST_F(TipsManagerTest, OnlyOneTipAtATime) {
    ShowTipMsg::SendEventMessage("first", false, false);
    ShowTipMsg::SendEventMessage("second", false, false);  // same frame: dropped
    ASSERT_EQ(Host().ChildCount(), 1);
    EXPECT_EQ(Shown()->MessageText()->Text(), GameDataMgr::Instance().GetCurLanguageText("first"));
    StepSeconds(1.0);
    ShowTipMsg::SendEventMessage("third", false, false);  // one second later: dropped
    EXPECT_EQ(Host().ChildCount(), 1);
    // This makes 2.1 s since the first message. Had the dropped third message restarted the wait,
    // the tip would last until 3 s and still be counted below.
    StepSeconds(1.1);
    EXPECT_EQ(Host().ChildCount(), 0);  // closed by itself after 2 s
    ShowTipMsg::SendEventMessage("fourth", false, false);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->MessageText()->Text(), GameDataMgr::Instance().GetCurLanguageText("fourth"));
}

TEST_F(TipsManagerTest, TheTipCounterMovesWhenATipShowsAndNotOtherwise) {
    auto tips = [] { return Marrowfen::Quillory::UIChangesOf(eng::Engine::Current())->tips; };
    const std::uint64_t start = tips();
    world().CreateObject("Bullet").SetActive(false);
    Step();
    EXPECT_EQ(tips(), start);
    ShowTipMsg::SendEventMessage("first", false, false);
    // Read before any step, because the counter has to move within the send itself.
    const std::uint64_t shown = tips();
    EXPECT_GT(shown, start);
    // A dropped message shows nothing.
    ShowTipMsg::SendEventMessage("second", false, false);
    Step();
    EXPECT_EQ(tips(), shown);
}

TEST_F(TipsManagerTest, AClosingTipStillDropsMessagesUntilTheFrameEnds) {
    ShowTipMsg::SendEventMessage("first", false, false);
    // Only marks the tip for destruction. Without a step it remains a child of the host, and that
    // is enough to block the next message.
    Shown()->CloseImmediately();
    ShowTipMsg::SendEventMessage("second", false, false);
    EXPECT_EQ(Host().ChildCount(), 1);
    EXPECT_EQ(Shown(), nullptr);
    Step();
    EXPECT_EQ(Host().ChildCount(), 0);
}

TEST_F(TipsManagerTest, ATapClosesAtOnceAndTheAutomaticCloseNeverFires) {
    ShowTipMsg::SendEventMessage("first", false, false);
    Step();
    driver.Click("UICommon/TipsRoot/UITips_1/FullScreen");
    Step();
    EXPECT_EQ(Host().ChildCount(), 0);
    // A new tip shown before the old wait would have ended lives its own full 2 s.
    StepSeconds(1.0);
    ShowTipMsg::SendEventMessage("second", false, false);
    FloatingTip* tip = Shown();
    ASSERT_NE(tip, nullptr);
    // Now about 2.5 s after the first message but 1.5 s after the second. A wait left over from
    // the tapped tip would have ended by now, so this catches one that closes the wrong tip.
    StepSeconds(1.5);
    EXPECT_EQ(Shown(), tip);
    StepSeconds(0.6);
    EXPECT_EQ(Host().ChildCount(), 0);
}

TEST_F(TipsManagerTest, PausedGameTimeKeepsTheTipUntilTapped) {
    ShowTipMsg::SendEventMessage("paused", false, false);
    // The automatic close counts scaled time, so at scale 0 five seconds of steps add nothing to
    // its 2 s. A tap does not depend on that clock.
    clock().SetTimeScale(0.0);
    StepSeconds(5.0);
    ASSERT_NE(Shown(), nullptr);
    driver.Click("UICommon/TipsRoot/UITips_1/FullScreen");
    Step();
    EXPECT_EQ(Host().ChildCount(), 0);
}

TEST_F(TipsManagerTest, InitializeAgainKeepsOneListenerAndRestartsTheWait) {
    ShowTipMsg::SendEventMessage("first", false, false);
    FloatingTip* tip = Shown();
    // Raises the count to two, so finding one after Initialize shows that the old listeners were
    // cleared.
    tip->FullScreenButton()->OnClick().Add(std::function<void()>([] {}));
    StepSeconds(1.5);
    tip->Initialize("again", 1080.f, false);
    EXPECT_EQ(tip->FullScreenButton()->OnClick().Count(), 1);
    // Now 2.5 s after the message, past the end of the first wait, but only 1 s into the second.
    StepSeconds(1.0);
    EXPECT_EQ(Shown(), tip);  // the first wait was cancelled
    StepSeconds(1.1);
    EXPECT_EQ(Host().ChildCount(), 0);
}

TEST_F(TipsManagerTest, TipsKeepWorkingAfterASceneChange) {
    // Marks the canvas rather than the host alone, so the templates under it survive too and the
    // last message still has something to copy.
    eng::MarkSurvivor(manager->GetObject().GetTransform().Parent()->GetObject());
    ShowTipMsg::SendEventMessage("before", false, false);
    world().ReplaceScenes("Next");
    Step();
    ASSERT_NE(Shown(), nullptr);  // the tip survived with its host
    ShowTipMsg::SendEventMessage("dropped", false, false);
    StepSeconds(2.1);
    EXPECT_EQ(Host().ChildCount(), 0);
    ShowTipMsg::SendEventMessage("after", false, false);
    ASSERT_NE(Shown(), nullptr);
    EXPECT_EQ(Shown()->MessageText()->Text(), GameDataMgr::Instance().GetCurLanguageText("after"));
}

TEST_F(TipsManagerTest, DestroyedManagerStopsListening) {
    EXPECT_EQ(manager->ListenerCount(), 1u);
    // Once the step has finished the destruction, manager dangles, so the checks after it use only
    // the static pointer and the event.
    eng::Destroy(manager->GetObject());
    Step();
    EXPECT_EQ(TipsManager::Instance, nullptr);
    ShowTipMsg::SendEventMessage("nobody", false, false);  // no crash, nothing made
    Step();
}
