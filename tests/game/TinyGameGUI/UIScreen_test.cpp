/*
 * Checks the life cycle of UI screens, widget binding, button callbacks and the registry of screen
 * classes. A recording screen overrides the hooks to write their names into a list owned by the
 * fixture, which also notes the opened event, so one comparison covers the order of hooks and
 * event together. Screens are created inactive, then opened, closed and destroyed as in the game.
 * The registry test adds its own classes and removes them at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/UI/Base/UIEventDefine.h"
#include "TinyGameGUI/Runtime/UIScreen.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "TinyGameGUI/Runtime/UIScreenRegistry.h"
#include "engine/ui/canvas.h"
#include "tests/support/engine_fixture.h"

using KpTinyGameGUI::Runtime::UIScreen;
using KpTinyGameGUI::Runtime::UIScreenElementPropertyAttribute;

namespace {

// Points to the running test's list and is null between tests, so hooks that fire late write
// nothing.
std::vector<std::string>* g_steps = nullptr;

// Screens still alive at engine shutdown outlive the test's record.
void Note(std::string step) {
    if (g_steps)
        g_steps->push_back(std::move(step));
}

// Notes the name of each overridden hook. onOpen and onClose also call the base versions, so the
// base behaviour there stays part of the test.
class RecordingScreen : public UIScreen {
public:
    std::string lastParam;

protected:
    void onUIDestroy() override { Note("onUIDestroy"); }
    void onOpen(eng::AnyRef p) override {
        Note("onOpen");
        // The type is checked before the value is read, as a screen may be opened with an empty
        // parameter. "empty" marks that case.
        lastParam = p.Is<std::string>() ? *p.As<std::string>() : "empty";
        UIScreen::onOpen(p);
    }
    void onClose(bool shutdown, eng::AnyRef p) override {
        Note(shutdown ? "onClose(true)" : "onClose(false)");
        UIScreen::onClose(shutdown, p);
    }
    void registerGuideStep() override { Note("registerGuideStep"); }
    void initializeView() override { Note("initializeView"); }
    void registerEvents() override {
        // Records the object's state at this moment, which proves that events are registered
        // before the screen is shown.
        Note(GetObject().ActiveSelf() ? "registerEvents(active)" : "registerEvents(inactive)");
    }
    void removeEvents() override { Note("removeEvents"); }
};

class ScreenTest : public EngineTest {
public:
    ScreenTest() {
        // Set before a test creates a screen, so no early hook is lost.
        g_steps = &steps;
        engine().Types().Register<RecordingScreen>("Hotfix.UI.RecordingScreen");
        engine().Bus().Add<Marrowfen::Quillory::UIEventDefine::OnUIOpend>(
            eng::Delegate<void(const Marrowfen::Quillory::UIEventDefine::OnUIOpend&)>(
                this, "opened", [this](const Marrowfen::Quillory::UIEventDefine::OnUIOpend& m) {
                    // The event goes into the same list as the hooks, which fixes its place among
                    // them.
                    steps.push_back(std::string("OnUIOpend:") +
                                    (m.MUIType ? m.MUIType->shortName : "none"));
                }));
    }
    // Runs before the list and the base fixture are destroyed, so screens torn down later find a
    // null pointer instead of a dead list.
    ~ScreenTest() override { g_steps = nullptr; }

    // The world owns the object, so the returned reference must not be used after the object is
    // destroyed and a step has run.
    RecordingScreen& Instantiate() {
        eng::GameObject& o = world().CreateObject("UIRecording");
        o.SetActive(false);  // templates are instantiated, then opened
        return o.AddComponent<RecordingScreen>();
    }

    std::vector<std::string> steps;
};

}  // namespace

TEST_F(ScreenTest, OpenCloseAndOpenAgainRunTheHooksInOrderOnAFreshInstance) {
    RecordingScreen& first = Instantiate();
    first.OpenUI(eng::AnyRef::Empty());
    EXPECT_TRUE(first.Visible());
    EXPECT_EQ(first.self(), &first.GetObject());
    first.CloseUI(eng::AnyRef::Empty());
    EXPECT_FALSE(first.Visible());
    eng::Destroy(first.GetObject());
    // Destruction is completed by a step. Closing alone does not run onUIDestroy, which is why it
    // follows onClose(false) in the expected list.
    Step();
    RecordingScreen& second = Instantiate();
    second.OpenUI(eng::AnyRef::Empty());

    // OnUIOpend falls between onOpen and registerGuideStep, and on closing the events are removed
    // before onClose runs. The second instance starts again with initializeView, as that step is
    // done once per instance.
    const std::vector<std::string> expected = {"initializeView",
                                               "registerEvents(inactive)",
                                               "onOpen",
                                               "OnUIOpend:RecordingScreen",
                                               "registerGuideStep",
                                               "removeEvents",
                                               "onClose(false)",
                                               "onUIDestroy",
                                               "initializeView",
                                               "registerEvents(inactive)",
                                               "onOpen",
                                               "OnUIOpend:RecordingScreen",
                                               "registerGuideStep"};
    EXPECT_EQ(steps, expected);
}

TEST_F(ScreenTest, SecondOpenOfTheSameInstanceSkipsInitializeView) {
    RecordingScreen& s = Instantiate();
    s.OpenUI(eng::AnyRef::Empty());
    s.CloseUI(eng::AnyRef::Empty());
    // Drops the steps of the first round, so the front entry is the first hook of the second
    // opening.
    steps.clear();
    s.OpenUI(eng::AnyRef::Make<std::string>("p"));
    EXPECT_EQ(steps.front(), "registerEvents(inactive)");
    EXPECT_EQ(s.lastParam, "p");
}

TEST_F(ScreenTest, VisibleChangesOnlyOnDifferenceAndNothingOnceTheObjectIsGone) {
    RecordingScreen& s = Instantiate();
    EXPECT_FALSE(s.Visible());
    s.SetVisible(true);
    EXPECT_TRUE(s.Visible());
    eng::GameObject& child = world().CreateObject("Child", &s.GetObject().GetTransform());
    s.GetObject().GetTransform().SetParent(nullptr);
    (void)child;
    eng::Destroy(s.GetObject());
    // Visible is already false after Destroy although the object still reports itself active until
    // the step. The step comes last because the lines before it still use the object.
    EXPECT_FALSE(s.Visible());
    s.SetVisible(false);
    EXPECT_TRUE(s.GetObject().ActiveSelf());  // untouched once destroyed
    Step();
}

TEST_F(ScreenTest, BindWidgetNamesScreenFieldAndPathWhenMissingOrOfTheWrongKind) {
    RecordingScreen& s = Instantiate();
    eng::GameObject& root = world().CreateObject("AnimRoot", &s.GetObject().GetTransform());
    eng::GameObject& btn = world().CreateObject("BtnExit", &root.GetTransform());
    btn.AddComponent<eng::ui::Button>();
    struct Probe : RecordingScreen {
        using UIScreen::BindWidget;
    };
    auto& probe = static_cast<Probe&>(static_cast<RecordingScreen&>(s));
    // The result is the very component on the child object, not a copy.
    EXPECT_EQ(&probe.BindWidget<eng::ui::Button>("mBtnExit", {"AnimRoot/BtnExit"}),
              btn.GetComponent<eng::ui::Button>());
    try {
        probe.BindWidget<eng::ui::Button>("mBtnGone", {"AnimRoot/BtnGone"});
        FAIL();
    } catch (const eng::InvalidOperationError& e) {
        // The screen is identified by its object's name, which Instantiate sets. With the field
        // and the path, the message is enough to find a broken template.
        EXPECT_NE(std::string(e.what()).find("UIRecording"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("mBtnGone"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("AnimRoot/BtnGone"), std::string::npos);
    }
    // The path exists here but holds a button, so a wrong component type raises the same error as
    // a missing object.
    EXPECT_THROW(probe.BindWidget<eng::ui::Toggle>("mTogExit", {"AnimRoot/BtnExit"}),
                 eng::InvalidOperationError);
}

TEST_F(ScreenTest, ButtonExtensionAddsRemovesClearsAndSets) {
    eng::GameObject& o = world().CreateObject("B");
    auto& b = o.AddComponent<eng::ui::Button>();
    struct Counter {
        int n = 0;
        void Hit() { ++n; }
    } c1, c2;
    UIScreenButtonExtension::Add(b, ENG_METHOD(&c1, &Counter::Hit));
    UIScreenButtonExtension::Add(b, ENG_METHOD(&c2, &Counter::Hit));
    b.Click();
    // Removal works with a newly built delegate because object and method are compared. After two
    // clicks c1 has 1 hit and c2 has 2.
    UIScreenButtonExtension::Remove(b, ENG_METHOD(&c1, &Counter::Hit));
    b.Click();
    EXPECT_EQ(c1.n, 1);
    EXPECT_EQ(c2.n, 2);
    // Set replaces all earlier callbacks: the third click brings c1 to 2 while c2 stays at 2.
    UIScreenButtonExtension::Set(b, ENG_METHOD(&c1, &Counter::Hit));
    b.Click();
    EXPECT_EQ(c1.n, 2);
    EXPECT_EQ(c2.n, 2);
    std::string got;
    // This form stores a value with the callback and passes it on at each click. c1 staying at 2
    // shows that its callback was replaced.
    UIScreenButtonExtension::Set(
        b, [&](eng::AnyRef d) { got = *d.As<std::string>(); }, eng::AnyRef::Make<std::string>("x"));
    b.Click();
    EXPECT_EQ(got, "x");
    EXPECT_EQ(c1.n, 2);
    UIScreenButtonExtension::Clear(b);
    EXPECT_EQ(b.OnClick().Count(), 0);
}

namespace {
class OtherScreen : public UIScreen {};
// A separate class whose registered name shares its last part with the one of OtherScreen.
class SameShortName : public UIScreen {};
}  // namespace

TEST_F(ScreenTest, RegistryReachesOneClassByFullNameShortNameIdAndType) {
    using KpTinyGameGUI::Runtime::UIScreenRegistry;
    auto& reg = UIScreenRegistry::Instance();
    // The short name is what follows the last dot. The entry is held by reference and used after
    // another registration, so the registry must not move its entries when it grows.
    const auto& entry = reg.Register<OtherScreen>("Hotfix.UI.TestOtherScreen");
    EXPECT_EQ(entry.shortName, "TestOtherScreen");
    EXPECT_EQ(reg.ByFullName("Hotfix.UI.TestOtherScreen"), &entry);
    EXPECT_EQ(reg.ByShortName("TestOtherScreen"), &entry);
    EXPECT_EQ(reg.ById(entry.classId), &entry);
    EXPECT_EQ(reg.ByType(typeid(OtherScreen)), &entry);
    EXPECT_THROW(reg.Register<OtherScreen>("Hotfix.UI.TestOtherScreen"), eng::ArgumentError);
    // Two classes with one short name: the short name is ambiguous, full names still work.
    reg.Register<SameShortName>("Test.TestOtherScreen");
    // An ambiguous short name gives null rather than one of the two classes, so callers have to
    // check the result.
    EXPECT_EQ(reg.ByShortName("TestOtherScreen"), nullptr);
    eng::GameObject& o = world().CreateObject("Host");
    // The entry creates its class without the caller naming it, and the cast below confirms the
    // concrete type.
    UIScreen& made = entry.addTo(o);
    EXPECT_NE(dynamic_cast<OtherScreen*>(&made), nullptr);
    // The registry outlives the test, and a full name left in it would make the first registration
    // throw if the test ran again in the same process.
    EXPECT_TRUE(reg.Unregister("Hotfix.UI.TestOtherScreen"));
    EXPECT_TRUE(reg.Unregister("Test.TestOtherScreen"));
    EXPECT_EQ(reg.ByFullName("Hotfix.UI.TestOtherScreen"), nullptr);
}
