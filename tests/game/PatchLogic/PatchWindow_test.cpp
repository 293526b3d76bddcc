/*
 * Drives a PatchWindow through a real object tree, event bus and simulated pointer. Each test
 * builds the window's hierarchy, sends patch messages, then reads labels and boxes by path through
 * the driver. Clicking OK makes the window publish a user event, and the fixture's listeners write
 * that event's name into a shared list, so an answer can be checked by name and by how often it
 * came. The fixture must register the UI and event types before a window is built or a message is
 * sent.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PatchLogic/PatchEventDefine.h"
#include "PatchLogic/PatchWindow.h"
#include "engine/ui/canvas.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"
#include "engine/ui/register_ui_types.h"
#include "tests/support/engine_fixture.h"

namespace {

// Derives straight from eng::Message under its own type name, so it matches none of the patch
// events the window handles and reaches the handler's fallback.
class StrangeMessage : public eng::Message {
public:
    StrangeMessage() : eng::Message("Test.StrangeMessage") {}
};

class PatchWindowTest : public EngineTest {
public:
    // Screen size and pointer state are set for each test, because clicks are resolved by screen
    // position and a press left over from an earlier test could change the result. The five
    // listeners cover the answers the window can give in these tests.
    PatchWindowTest() : driver(engine()) {
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::PointerInput::Instance().Reset();
        eng::ui::RegisterUiTypes(engine().Types());
        RegisterPatchEventTypes(engine().Types());
        Listen<UserEventDefine::UserTryInitialize>("UserTryInitialize");
        Listen<UserEventDefine::UserBeginDownloadWebFiles>("UserBeginDownloadWebFiles");
        Listen<UserEventDefine::UserTryRequestPackageVersion>("UserTryRequestPackageVersion");
        Listen<UserEventDefine::UserTryUpdatePackageManifest>("UserTryUpdatePackageManifest");
        Listen<UserEventDefine::UserTryDownloadWebFiles>("UserTryDownloadWebFiles");
    }

    // The window's template as the resource lays it out.
    PatchWindow& Build() {
        // The PatchWindow component is added last, once the children exist. Callers read the tip
        // and the hidden template straight after this returns, without running a frame, so the
        // tree has to be complete by then. The names and nesting are also the paths that the tests
        // pass to the driver.
        eng::GameObject& root = world().CreateObject("PatchWindow");
        root.AddComponent<eng::ui::Canvas>();
        root.AddComponent<eng::ui::CanvasHitTester>();
        eng::GameObject& win = Child(root, "UIWindow", {0, 0}, {1920, 1080});
        eng::GameObject& slider = Child(win, "Slider", {0, -400}, {1200, 30});
        slider.AddComponent<eng::ui::Slider>();
        Child(slider, "txt_tips", {0, 40}, {1200, 40}).AddComponent<eng::ui::Label>();
        eng::GameObject& box = Child(win, "MessgeBox", {0, 0}, {600, 300});
        box.AddComponent<eng::ui::Image>();
        Child(box, "txt_content", {0, 50}, {560, 120}).AddComponent<eng::ui::Label>();
        eng::GameObject& ok = Child(box, "btn_ok", {0, -100}, {200, 60});
        ok.AddComponent<eng::ui::Image>();
        ok.AddComponent<eng::ui::Button>();
        return root.AddComponent<PatchWindow>();
    }

    // The object is created under its parent first and sized afterwards, since the position is an
    // anchored offset within that parent rather than a screen coordinate.
    eng::GameObject& Child(eng::GameObject& parent, const char* name, glm::vec2 pos,
                           glm::vec2 size) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        auto& box = eng::ui::BoxOf(o);
        box.SetSizeDelta(size);
        box.SetAnchoredPosition(pos);
        return o;
    }

    // The callback records only the event's name and ignores its payload. It captures the raw name
    // pointer, so callers must pass text that outlives the subscription, as the string literals
    // here do.
    template <typename T>
    void Listen(const char* name) {
        engine().Bus().Add<T>(eng::Delegate<void(const T&)>(
            this, name, [this, name](const T&) { answers.push_back(name); }));
    }

    eng::ui::Driver driver;
    std::vector<std::string> answers;
};

}  // namespace

TEST_F(PatchWindowTest, StartsWithTheInitialTipAndTheBoxTemplateHidden) {
    Build();
    EXPECT_EQ(driver.Text("PatchWindow/UIWindow/Slider/txt_tips"), "Initializing the game world !");
    EXPECT_FALSE(driver.Shown("PatchWindow/UIWindow/MessgeBox"));
}

TEST_F(PatchWindowTest, ProgressMessagesSetTheTipAndTheBar) {
    PatchWindow& w = Build();
    PatchEventDefine::PatchStepsChange::SendEventMessage("Downloading patch files");
    EXPECT_EQ(driver.Text("PatchWindow/UIWindow/Slider/txt_tips"), "Downloading patch files");
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "Downloading patch files"));
    // The bar follows file counts, not bytes: 3 of 12 files gives 0.25, while 1.5MB of 10.0MB
    // would give 0.15. The byte argument 1048576 * 3 / 2 is 1572864, which is shown as 1.5MB.
    PatchEventDefine::DownloadUpdate::SendEventMessage(12, 3, 10 * 1048576, 1048576 * 3 / 2);
    EXPECT_FLOAT_EQ(w.ProgressBar()->Value(), 0.25f);
    EXPECT_EQ(driver.Text("PatchWindow/UIWindow/Slider/txt_tips"), "3/12 1.5MB/10.0MB");
    PatchEventDefine::FoundUpdateFiles::SendEventMessage(12, 10 * 1048576);
    // The suffix [1] picks the second object of that name, the shown copy; the plain path is the
    // hidden template.
    EXPECT_EQ(driver.Text("PatchWindow/UIWindow/MessgeBox[1]/txt_content"),
              "Found update patch files, Total count 12 Total szie 10.0MB");
}

TEST_F(PatchWindowTest, EachFailureShowsItsTextAndOkSendsTheMatchingAnswerOnce) {
    struct Case {
        std::function<void()> send;
        const char* text;
        const char* answer;
    };
    // Each row pairs a sender with the exact box text and the one event that OK must send. The
    // download row also passes "404", which does not appear in the expected text, and the last row
    // checks that zero bytes are written as 0.0MB.
    const Case cases[] = {
        {[] { PatchEventDefine::InitializeFailed::SendEventMessage(); },
         "Failed to initialize package !", "UserTryInitialize"},
        {[] { PatchEventDefine::PackageVersionRequestFailed::SendEventMessage(); },
         "Failed to request package version, please check the network status.",
         "UserTryRequestPackageVersion"},
        {[] { PatchEventDefine::PackageManifestUpdateFailed::SendEventMessage(); },
         "Failed to update patch manifest, please check the network status.",
         "UserTryUpdatePackageManifest"},
        {[] { PatchEventDefine::WebFileDownloadFailed::SendEventMessage("a/b.bundle", "404"); },
         "Failed to download file : a/b.bundle", "UserTryDownloadWebFiles"},
        {[] { PatchEventDefine::FoundUpdateFiles::SendEventMessage(1, 0); },
         "Found update patch files, Total count 1 Total szie 0.0MB", "UserBeginDownloadWebFiles"},
    };
    PatchWindow& w = Build();
    const char* box = "PatchWindow/UIWindow/MessgeBox[1]";
    // All cases share one window, so each message after the first must reuse the box that the
    // previous OK released. Clearing the answers isolates the cases: a callback left on the reused
    // box from an earlier case would add a second entry and fail the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        answers.clear();
        c.send();
        Step();
        EXPECT_EQ(driver.Text(std::string(box) + "/txt_content"), c.text);
        driver.Click(std::string(box) + "/btn_ok");
        EXPECT_EQ(answers, (std::vector<std::string>{c.answer}));
        EXPECT_FALSE(driver.Shown(box));
        EXPECT_EQ(driver.Text(std::string(box) + "/txt_content"), "");
        EXPECT_EQ(w.MsgBoxList().size(), 1u);  // reused after OK
    }
}

TEST_F(PatchWindowTest, UnansweredFailuresStackNewBoxesOnTop) {
    PatchWindow& w = Build();
    PatchEventDefine::InitializeFailed::SendEventMessage();
    PatchEventDefine::PackageVersionRequestFailed::SendEventMessage();
    Step();
    // The first box has not been answered, so it cannot be reused and the second failure needs a
    // box of its own.
    ASSERT_EQ(w.MsgBoxList().size(), 2u);
    eng::GameObject* newer = w.MsgBoxList()[1]->Object();
    // The last sibling is drawn over the others. Both boxes sit at the same place, so this order
    // decides which one receives the tap.
    EXPECT_EQ(newer->GetTransform().GetSiblingIndex(),
              newer->GetTransform().Parent()->ChildCount() - 1);
    // A tap in the middle reaches the newer box's OK button first.
    driver.Click(eng::ui::Driver::PathOf(*newer) + "/btn_ok");
    EXPECT_EQ(answers, (std::vector<std::string>{"UserTryRequestPackageVersion"}));
}

TEST_F(PatchWindowTest, UnknownMessageRaisesNotImplementedWithItsTypeName) {
    PatchWindow& w = Build();
    try {
        // The handler is called directly, so the exception reaches this test without passing
        // through the bus. If nothing is thrown, FAIL ends the test as failed.
        w.OnHandleEventMessage(StrangeMessage());
        FAIL();
    } catch (const eng::NotImplementedError& e) {
        EXPECT_NE(std::string(e.what()).find("Test.StrangeMessage"), std::string::npos);
    }
}

TEST_F(PatchWindowTest, DestroyingTheWindowRemovesItsListeners) {
    PatchWindow& w = Build();
    EXPECT_EQ(w.ListenerCount(), 7u);
    // A frame runs between the destroy and the message, so the window is gone by the time the
    // failure is sent. A listener left behind would then be called on a destroyed window.
    eng::Destroy(w.GetObject());
    Step();
    PatchEventDefine::InitializeFailed::SendEventMessage();  // nobody left to show a box
    Step();
    EXPECT_EQ(driver.Find("PatchWindow"), nullptr);
}
