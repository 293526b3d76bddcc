/*
 * Drives the screen manager through its open, close and camera-mode messages and checks which
 * screens exist, how they are stacked and when their assets are let go. The fixture registers test
 * screen classes, writes matching declarations and templates, builds them into a package and makes
 * that the default. Opening a screen takes a template load that can last several frames, so the
 * tests step the engine until it is done. Screens report their open and close calls to a shared
 * journal, which tests compare along with the log. The resource manager and camera hooks are
 * global state, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Hotfix/UI/Base/ResMgr.h"
#include "Hotfix/UI/Base/UIAttributeConfig.h"
#include "Hotfix/UI/Base/UIChangeCounters.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Base/UIResourceHolder.h"
#include "engine/assets/package.h"
#include "engine/core/world.h"
#include "tests/engine/assets/package_fixture.h"

namespace {

using KpTinyGameGUI::Runtime::UIScreen;
using Marrowfen::Quillory::EUIType;
using Marrowfen::Quillory::ResMgr;
using Marrowfen::Quillory::UICameraHooks;
using Marrowfen::Quillory::UIMgr;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// Screens are created from templates and cannot be handed the fixture's list, so they reach it
// through this pointer. It is null outside a test, and Note then drops the line.
std::vector<std::string>* g_journal = nullptr;

void Note(std::string line) {
    if (g_journal)
        g_journal->push_back(std::move(line));
}

// Text parameters appear as themselves; otherwise a null reference reads as "null" and any other
// value as "empty", so the journal tells a missing parameter from the empty object.
std::string Describe(const eng::AnyRef& p) {
    if (p.Is<std::string>())
        return *p.As<std::string>();
    return p.IsNull() ? "null" : "empty";
}

// The number serves just to make distinct C++ types, because the type registry and GetUIInstance
// tell screens apart by class.
template <int N>
class Rec : public UIScreen {
protected:
    void onOpen(eng::AnyRef p) override {
        Note(GetObject().Name() + " open " + Describe(p));
        UIScreen::onOpen(p);
    }
    void onClose(bool shutdown, eng::AnyRef p) override {
        Note(GetObject().Name() + " close " + Describe(p));
        UIScreen::onClose(shutdown, p);
    }
};
using Gain = Rec<0>;
using Collection = Rec<1>;
using MoneyBar = Rec<2>;
using CityMain = Rec<3>;
using CombatMain = Rec<4>;
using Bare = Rec<5>;        // declared, but its template lacks the component
using NoTemplate = Rec<6>;  // declared, but no template exists

class Throwing : public UIScreen {
protected:
    void onOpen(eng::AnyRef) override { throw std::runtime_error("boom"); }
};

// Asks for a second copy of itself, then closes itself, all from its own onOpen.
class SelfClosing : public UIScreen {
protected:
    void onOpen(eng::AnyRef p) override {
        Note("open " + Describe(p));
        // typeid on *this gives the run-time class, which the registry turns into the TypeInfo
        // that the messages need.
        const eng::TypeInfo* me = eng::Engine::Current()->Types().ByType(typeid(*this));
        Ev::OpenUI::SendEventMessage(me, eng::AnyRef::Make<std::string>("again"));
        Ev::CloseUI::SendEventMessage(me, eng::AnyRef::Make<std::string>("bye"));
        // A second request while the first is still waiting; the journal expects just "close bye",
        // so this one has no effect.
        Ev::CloseUI::SendEventMessage(me, eng::AnyRef::Make<std::string>("twice"));
        // Shows that the close is put off: the object is still active while onOpen runs.
        Note(GetObject().ActiveSelf() ? "still shown" : "hidden");
    }
    void onClose(bool, eng::AnyRef p) override { Note("close " + Describe(p)); }
    void onUIDestroy() override { Note("destroyed"); }
};

struct Decl {
    const char* name;
    const char* canvas;
    // Written to the declaration as UIType: 0 is Common, 1 MainCity, 2 Combat.
    int type;
    // Within a canvas, the screen with the lower number is drawn on top.
    int order;
};
// Three entries are incomplete in different ways: UIGhost has a declaration and a template but no
// registered class, UIBare a template without its component, UINoTemplate no template at all. The
// constructor picks the last two out by name, so renaming them here changes what gets written.
constexpr Decl kDecls[] = {
    {"UIGain", "UIPopupCanvas", 0, 30},
    {"UIMainCityRewardCollection", "UIPopupCanvas", 0, 31},
    {"UIMoneyBar", "UIMainCanvas", 1, 50},
    {"UIMainCityMain", "UIMainCanvas", 1, 99},
    {"UICombatMain", "UIMainCanvas", 2, 99},
    {"UIThrowing", "UIPopupCanvas", 0, 40},
    {"UIBare", "UIPopupCanvas", 0, 41},
    {"UIGhost", "UIPopupCanvas", 0, 42},
    {"UINoTemplate", "UIPopupCanvas", 0, 43},
    {"UISelfClosing", "UIPopupCanvas", 0, 44},
};

class UIMgrTest : public PackageTest {
protected:
    UIMgrTest() {
        g_journal = &journal;
        auto& types = engine().Types();
        Marrowfen::Quillory::RegisterUIMgrTypes(types);
        Marrowfen::Quillory::RegisterUIMgrTypes(types);  // a second call changes nothing
        types.Register<Gain>("Hotfix.UI.UIGain");
        types.Register<Collection>("Hotfix.UI.UIMainCityRewardCollection");
        types.Register<MoneyBar>("Hotfix.UI.UIMoneyBar");
        types.Register<CityMain>("Hotfix.UI.UIMainCityMain");
        types.Register<CombatMain>("Hotfix.UI.UICombatMain");
        types.Register<Throwing>("Hotfix.UI.UIThrowing");
        types.Register<Bare>("Hotfix.UI.UIBare");
        types.Register<NoTemplate>("Hotfix.UI.UINoTemplate");
        types.Register<SelfClosing>("Hotfix.UI.UISelfClosing");
        std::string list;
        for (const Decl& d : kDecls) {
            list += std::string(list.empty() ? "" : ",") + R"({"TypeName": ")" + d.name +
                    R"(", "FullTypeName": "Hotfix.UI.)" + d.name + R"(", "CanvasName": ")" +
                    d.canvas + R"(", "UIType": )" + std::to_string(d.type) +
                    R"(, "DisplayOrder": )" + std::to_string(d.order) + "}";
            std::string component = std::string(d.name) == "UIBare"
                                        ? ""
                                        : R"(, "components": [{"id": 2, "type": "Hotfix.UI.)" +
                                              std::string(d.name) + R"("}])";
            // Skipped after the declaration was added, so the manager knows the screen and fails
            // at loading it.
            if (std::string(d.name) == "UINoTemplate")
                continue;
            content.Write(std::string("Bundles/UI/Prefabs/") + d.name + ".template.json",
                          R"({"format": 1, "objects": [{"id": 1, "name": ")" + std::string(d.name) +
                              "\"" + component + "}]}");
        }
        // Here the manager itself is a component in a template, so its category and canvas
        // distances come from JSON instead of MakeMgr.
        content.Write("Bundles/SceneUI.template.json", R"({"format": 1, "objects": [
          {"id": 1, "name": "SceneUI", "components": [
            {"id": 2, "type": "Marrowfen.Quillory.UIMgr", "fields": {"_managedUIType": "Combat",
             "DistAry": [{"CanvasName": "UIMainCanvas", "PlaneDistance": 30}]}}]}]})");
        content.Write("Resources/UIAttributeConfig.asset.json",
                      R"({"type": "UIAttributeConfig", "fields": {"dataList": [)" + list + "]}}");
        // Has to follow all the writes, since the package is built from what the content folder
        // holds at this point.
        BuildContent();
        package = &InitOffline();
        eng::Engine::Current()->Assets().SetDefaultPackage(*package);
        // ResMgr outlives a single test, so handles and the awake flag left by an earlier one are
        // cleared here.
        ResMgr::Instance().weightedLoadHandle.clear();
        ResMgr::Instance().isUIMgrAwake = false;
    }
    ~UIMgrTest() override {
        // The hooks can hold references to locals of a finished test, so they are dropped before
        // the base class takes down the world.
        UICameraHooks::camera = nullptr;
        UICameraHooks::setCameraVisible = nullptr;
        ResMgr::Instance().weightedLoadHandle.clear();
        // journal is destroyed right after this body; screens that close during the later teardown
        // of the base class must not write to it.
        g_journal = nullptr;
    }

    UIMgr& MakeMgr(EUIType managed, std::vector<Marrowfen::Quillory::CanvasDistance> dist = {}) {
        eng::GameObject& o = world().CreateObject("UIRoot");
        // The fields have to be filled before the manager sets itself up, which happens on
        // activation; with the object active, AddComponent would run that set-up with default
        // values.
        o.SetActive(false);
        UIMgr& mgr = o.AddComponent<UIMgr>();
        mgr._managedUIType = managed;
        mgr.DistAry = std::move(dist);
        o.SetActive(true);
        return mgr;
    }

    // Gives null for a class that was not registered, such as UIGhost, so callers with such names
    // check before use.
    const eng::TypeInfo* Type(const std::string& shortName) {
        return engine().Types().ByFullName("Hotfix.UI." + shortName);
    }

    // Steps until the manager holds the screen (or 60 frames pass).
    bool StepUntilOpen(UIMgr& mgr, const std::string& shortName) {
        // Asks before each step, so a screen that is already open costs no frame.
        for (int i = 0; i < 60 && !mgr.IsUIOpen(Type(shortName)); ++i)
            Step();
        return mgr.IsUIOpen(Type(shortName));
    }

    int Count(const std::string& line) const {
        return static_cast<int>(std::count(journal.begin(), journal.end(), line));
    }

    std::vector<std::string> journal;
    eng::Package* package = nullptr;
};

TEST_F(UIMgrTest, OpeningByClassOrNameGivesOneScreenAndRefusesRepeats) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    EXPECT_TRUE(ResMgr::Instance().isUIMgrAwake);
    // Two opens in one frame, by class and by name: the second waits on the same template.
    Ev::OpenUI::SendEventMessage(Type("UIGain"), eng::AnyRef::Make<std::string>("first"));
    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef::Make<std::string>("second"));
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    // The first request has opened the screen; these frames let the second one finish its wait and
    // be refused.
    Step(3);
    EXPECT_EQ(journal, std::vector<std::string>{"UIGain open first"});
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "UI UIGain 已存在"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "成功打开UI: UIGain"));

    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef::Make<std::string>("third"));
    Step(3);
    EXPECT_EQ(Count("UIGain open third"), 0);
    ASSERT_NE(mgr.GetUIInstance<Gain>(), nullptr);
    EXPECT_EQ(mgr.GetUIInstance<MoneyBar>(), nullptr);
    EXPECT_EQ(mgr.GetUIInstance<Gain>()->GetObject().GetTransform().Parent(),
              &world().Find("UIPopupCanvas")->GetTransform());
}

TEST_F(UIMgrTest, EachManagerTakesCommonScreensAndItsOwnCategoryOnly) {
    struct Case {
        EUIType managed;
        const char* screen;
        bool opens;
        const char* managedName;
    };
    const Case cases[] = {
        {EUIType::MainCity, "UICombatMain", false, "MainCity"},
        {EUIType::Combat, "UIMoneyBar", false, "Combat"},
        {EUIType::MainCity, "UIMoneyBar", true, "MainCity"},
        {EUIType::Combat, "UICombatMain", true, "Combat"},
        {EUIType::MainCity, "UIGain", true, "MainCity"},
        {EUIType::Combat, "UIGain", true, "Combat"},
        {EUIType::MainCity, "UIUndeclared", false, "MainCity"},
        {EUIType::MainCity, "UIGhost", false, "MainCity"},  // no such class: skipped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        logs().messages.clear();
        UIMgr& mgr = MakeMgr(c.managed);
        Ev::OpenUI::SendEventMessage(std::string(c.screen), eng::AnyRef::Empty());
        // A refused screen gives no event to wait for, so a fixed number of frames stands in for
        // StepUntilOpen.
        Step(10);
        const eng::TypeInfo* type = Type(c.screen);
        // UIUndeclared and UIGhost have no TypeInfo; the null test keeps them away from IsUIOpen
        // and counts them as not open.
        EXPECT_EQ(type != nullptr && mgr.IsUIOpen(type), c.opens);
        const std::string warning = std::string("UI类型 ") + c.screen + " 不属于当前管理器(" +
                                    c.managedName + ")管理的类型";
        // The warning appears exactly when the screen stays shut, be it for a foreign category, a
        // missing declaration or a missing class.
        EXPECT_EQ(logs().Contains(eng::LogType::Warning, warning), !c.opens);
        // Otherwise the next case would have two managers answering the same message.
        eng::Destroy(mgr.GetObject());
        Step();
    }
}

TEST_F(UIMgrTest, CloseRunsCloseUIWithTheParameterOrAnEmptyObjectAndDestroysTheScreen) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    // A null parameter goes in, yet the journal below shows "open empty": it has been replaced
    // with the empty object before onOpen.
    Ev::OpenUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef::Make<std::string>("bye"));
    // The manager forgets the screen at once, while the object itself is looked for after the next
    // step.
    EXPECT_FALSE(mgr.IsUIOpen(Type("UIGain")));
    Step();
    EXPECT_EQ(world().Find("UIPopupCanvas/UIGain"), nullptr);

    Ev::OpenUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    // A second close of a screen that is not open is ignored.
    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    EXPECT_EQ(journal, (std::vector<std::string>{"UIGain open empty", "UIGain close bye",
                                                 "UIGain open empty", "UIGain close empty"}));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "成功关闭UI: UIGain"));

    // A class of another category is refused on close too.
    Ev::CloseUI::SendEventMessage(Type("UICombatMain"), eng::AnyRef());
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning,
                                "UI类型 UICombatMain 不属于当前管理器(MainCity)管理的类型"));
    // Without a class there is nothing to look up, so this is reported as an error, not as a
    // category warning.
    Ev::CloseUI::SendEventMessage(nullptr, eng::AnyRef());
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "无效的关闭UI事件或UI类型为空"));
}

TEST_F(UIMgrTest, TheScreenCounterMovesOnOpenAndCloseAndNotForOtherObjects) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    // Reads the counter anew on each call. Changes are checked with greater-than, so one open or
    // close may raise it by more than one.
    auto screens = [] { return Marrowfen::Quillory::UIChangesOf(eng::Engine::Current())->screens; };
    const std::uint64_t start = screens();
    // Objects coming and going elsewhere are no screen change.
    eng::GameObject& other = world().CreateObject("Bullet");
    other.SetActive(false);
    other.SetActive(true);
    eng::Destroy(other);
    Step();
    EXPECT_EQ(screens(), start);

    Ev::OpenUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    const std::uint64_t opened = screens();
    EXPECT_GT(opened, start);
    Step(3);
    EXPECT_EQ(screens(), opened);
    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    Step();
    EXPECT_GT(screens(), opened);

    // A screen that goes down with its scene's tree counts too.
    Ev::OpenUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    const std::uint64_t reopened = screens();
    // Destroyed directly, with no close message, so the count cannot depend on CloseUI being
    // handled.
    eng::Destroy(mgr.GetUIInstance<Gain>()->GetObject());
    Step();
    EXPECT_GT(screens(), reopened);
}

TEST_F(UIMgrTest, AScreenThatClosesItselfInOnOpenIsClosedOnceItsOpenReturns) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    Ev::OpenUI::SendEventMessage(std::string("UISelfClosing"), eng::AnyRef());
    // Waits for the journal, not for IsUIOpen: the screen opens and closes within one step, so it
    // would never be seen open between steps.
    for (int i = 0; i < 60 && journal.empty(); ++i)
        Step();
    // The same frame: closed once its open returned (a second open refused meanwhile), then
    // destroyed at the frame's end.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"open empty", "still shown", "close bye", "destroyed"}));
    EXPECT_FALSE(mgr.IsUIOpen(Type("UISelfClosing")));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "UI UISelfClosing 已存在"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "成功关闭UI: UISelfClosing"));
    EXPECT_EQ(world().Find("UIPopupCanvas/UISelfClosing"), nullptr);
    // It can be opened again afterwards.
    Ev::OpenUI::SendEventMessage(std::string("UISelfClosing"), eng::AnyRef());
    Step(5);
    // One from each opening; a second copy made from inside onOpen would have left "open again"
    // instead.
    EXPECT_EQ(Count("open empty"), 2);
}

TEST_F(UIMgrTest, LowerDisplayOrderIsDrawnOnTopWhateverTheOpeningOrder) {
    struct Case {
        const char* first;
        const char* second;
        const char* top;
        const char* below;
    };
    const Case cases[] = {
        {"UIGain", "UIMainCityRewardCollection", "UIGain", "UIMainCityRewardCollection"},
        {"UIMainCityRewardCollection", "UIGain", "UIGain", "UIMainCityRewardCollection"},
        {"UIMoneyBar", "UIMainCityMain", "UIMoneyBar", "UIMainCityMain"},
        {"UIMainCityMain", "UIMoneyBar", "UIMoneyBar", "UIMainCityMain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        UIMgr& mgr = MakeMgr(EUIType::MainCity);
        for (const char* name : {c.first, c.second}) {
            Ev::OpenUI::SendEventMessage(std::string(name), eng::AnyRef());
            ASSERT_TRUE(StepUntilOpen(mgr, name));
        }
        // The pairs live on different canvases, so the popup canvas is tried first and the main
        // canvas next.
        auto* top = world().Find(std::string("UIRoot/") + "UIPopupCanvas/" + c.top);
        if (!top)
            top = world().Find(std::string("UIRoot/UIMainCanvas/") + c.top);
        auto* below = world().Find(std::string("UIRoot/UIPopupCanvas/") + c.below);
        if (!below)
            below = world().Find(std::string("UIRoot/UIMainCanvas/") + c.below);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(below, nullptr);
        // A later sibling is drawn over an earlier one. UIGain with order 30 must come after
        // UIMainCityRewardCollection with 31, whichever was opened first.
        EXPECT_GT(top->GetTransform().GetSiblingIndex(), below->GetTransform().GetSiblingIndex());
        eng::Destroy(mgr.GetObject());
        Step();
    }
}

TEST_F(UIMgrTest, CanvasesTakeTheirDistancesAndFollowTheCameraModeMessage) {
    eng::GameObject& camObject = world().CreateObject("UICamera");
    auto& camera = camObject.AddComponent<eng::ui::Camera>();
    std::vector<bool> shown;
    UICameraHooks::camera = [&camera] { return &camera; };
    UICameraHooks::setCameraVisible = [&shown](bool v) { shown.push_back(v); };

    UIMgr& mgr = MakeMgr(EUIType::MainCity, {{"UIMainCanvas", 5.f}, {"UIMainCanvas", 20.f}});
    auto* main = world().Find("UIRoot/UIMainCanvas");
    ASSERT_NE(main, nullptr) << "made at set-up";
    EXPECT_EQ(main->GetComponent<eng::ui::Canvas>()->PlaneDistance(), 20.f) << "last value wins";
    EXPECT_NE(main->GetComponent<eng::ui::CanvasHitTester>(), nullptr);
    // A canvas that is not in the distance list is made when the first screen needs it, and then
    // gets the default distance.
    EXPECT_EQ(world().Find("UIRoot/UIPopupCanvas"), nullptr);

    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    auto* popup = world().Find("UIRoot/UIPopupCanvas")->GetComponent<eng::ui::Canvas>();
    EXPECT_EQ(popup->PlaneDistance(), UIMgr::DefaultPlaneDistance);

    using Mode = eng::ui::Canvas::RenderMode;
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(false);
    for (auto* c : {popup, main->GetComponent<eng::ui::Canvas>()})
        EXPECT_EQ(c->GetRenderMode(), Mode::Overlay);
    Ev::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    for (auto* c : {popup, main->GetComponent<eng::ui::Canvas>()}) {
        EXPECT_EQ(c->GetRenderMode(), Mode::Camera);
        EXPECT_EQ(c->GetCamera(), &camera);
    }
    // One call for each mode message and none from making the manager or opening the screen.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

TEST_F(UIMgrTest, DestroyingTheManagerClosesEveryOpenScreenOnce) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    for (const char* name : {"UIGain", "UIMoneyBar"}) {
        Ev::OpenUI::SendEventMessage(std::string(name), eng::AnyRef());
        ASSERT_TRUE(StepUntilOpen(mgr, name));
    }
    eng::Destroy(mgr.GetObject());
    Step(2);
    EXPECT_EQ(Count("UIGain close empty"), 1);
    EXPECT_EQ(Count("UIMoneyBar close empty"), 1);
    // No listener is left behind.
    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef());
    Step(5);
    // Still the one line from the first opening; a listener left on the bus could have opened a
    // second screen.
    EXPECT_EQ(Count("UIGain open empty"), 1);
}

TEST_F(UIMgrTest, CloseUIsOfTypesClosesOnlyTheNamedCategories) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    for (const char* name : {"UIGain", "UIMoneyBar"}) {
        Ev::OpenUI::SendEventMessage(std::string(name), eng::AnyRef());
        ASSERT_TRUE(StepUntilOpen(mgr, name));
    }
    // Neither a null pointer nor an empty set means "all": both close nothing.
    mgr.CloseUIsOfTypes(nullptr);
    const std::set<EUIType> none;
    mgr.CloseUIsOfTypes(&none);
    EXPECT_TRUE(mgr.IsUIOpen(Type("UIGain")));
    const std::set<EUIType> city{EUIType::MainCity};
    mgr.CloseUIsOfTypes(&city);
    EXPECT_TRUE(mgr.IsUIOpen(Type("UIGain")));
    EXPECT_FALSE(mgr.IsUIOpen(Type("UIMoneyBar")));
    EXPECT_TRUE(logs().Contains(eng::LogType::Log, "[UIMgr] 切换清理关闭UI: UIMoneyBar"));
    EXPECT_EQ(Count("UIMoneyBar close empty"), 1);
}

TEST_F(UIMgrTest, AThrowingOpenIsLoggedAndTheScreenStillCounts) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    Ev::OpenUI::SendEventMessage(std::string("UIThrowing"), eng::AnyRef());
    // The exception is caught and logged, and the screen stays registered as open, as if onOpen
    // had returned.
    EXPECT_TRUE(StepUntilOpen(mgr, "UIThrowing"));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "OpenUI 失败: boom"));
}

TEST_F(UIMgrTest, AnInstanceWithoutTheScreenComponentIsDestroyedWithAnError) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    Ev::OpenUI::SendEventMessage(std::string("UIBare"), eng::AnyRef());
    Step(10);
    EXPECT_FALSE(mgr.IsUIOpen(Type("UIBare")));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "UI UIBare: template has no"));
    // The instance was made before the component was found missing, so it has to be removed as
    // well.
    EXPECT_EQ(world().Find("UIRoot/UIPopupCanvas/UIBare"), nullptr);
}

TEST_F(UIMgrTest, APreloadedHandleIsTakenOnceAndReleasedWhenTheScreenCloses) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    auto preloaded = package->LoadAssetAsync("UIGain");
    ASSERT_TRUE(StepUntilDone(preloaded));
    // The entry is matched by its name. The second one belongs to another screen and has to
    // survive the open.
    ResMgr::Instance().weightedLoadHandle.push_back({preloaded, 0.1f, "UIGain"});
    ResMgr::Instance().weightedLoadHandle.push_back({nullptr, 0.1f, "Other"});

    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    auto* holder = mgr.GetUIInstance<Gain>()
                       ->GetObject()
                       .GetComponent<Marrowfen::Quillory::UIResourceHolder>();
    ASSERT_NE(holder, nullptr);
    // The same handle, so the screen was built from the preloaded asset without a second load.
    EXPECT_EQ(holder->Handle(), preloaded);
    ASSERT_EQ(ResMgr::Instance().weightedLoadHandle.size(), 1u);
    EXPECT_EQ(ResMgr::Instance().weightedLoadHandle[0].name, "Other");

    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    Step();
    // The test still holds the handle, so it is a release on closing that makes it invalid, not
    // the loss of the last owner.
    EXPECT_FALSE(preloaded->IsValid());
    EXPECT_FALSE(package->IsLoaded("UIGain"));

    // The second open loads on its own and its handle goes with the screen as well.
    Ev::OpenUI::SendEventMessage(std::string("UIGain"), eng::AnyRef());
    ASSERT_TRUE(StepUntilOpen(mgr, "UIGain"));
    // Kept in a local, so its state can be read after the holder has gone with the screen.
    auto own = mgr.GetUIInstance<Gain>()
                   ->GetObject()
                   .GetComponent<Marrowfen::Quillory::UIResourceHolder>()
                   ->Handle();
    EXPECT_NE(own, preloaded);
    Ev::CloseUI::SendEventMessage(Type("UIGain"), eng::AnyRef());
    Step();
    EXPECT_FALSE(own->IsValid());
    EXPECT_FALSE(package->IsLoaded("UIGain"));
}

TEST_F(UIMgrTest, AMissingTemplateIsLoggedAndOpensNothing) {
    UIMgr& mgr = MakeMgr(EUIType::MainCity);
    Ev::OpenUI::SendEventMessage(std::string("UINoTemplate"), eng::AnyRef());
    Step(10);
    EXPECT_FALSE(mgr.IsUIOpen(Type("UINoTemplate")));
    EXPECT_TRUE(logs().Contains(eng::LogType::Error, "--加载UI UINoTemplate 失败--"));
    // The failed load does not block a later open of the same class.
    logs().messages.clear();
    Ev::OpenUI::SendEventMessage(std::string("UINoTemplate"), eng::AnyRef());
    Step(10);
    // The log was cleared, so this looks at the second attempt alone; the refusal text would mean
    // that the failed load still counted as pending or open.
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "已存在"));
}

}  // namespace

namespace {

// Starts the load and reports through pointers, which must stay good until done is set. The name
// is taken by value because the coroutine needs it beyond the caller's statement. done tells a
// finished load with a null result from one that is still running.
eng::Task<> Capture(std::string name, eng::GameObject** out, bool* done) {
    eng::GameObject* result = co_await ResMgr::Instance().GetUIObjectAsync(std::move(name));
    *out = result;
    *done = true;
}

TEST_F(UIMgrTest, ALoaderThatWaitedLeavesAnotherScreensRefilledEntryInPlace) {
    auto preloaded = package->LoadAssetAsync("UIGain");
    ASSERT_TRUE(StepUntilDone(preloaded));
    auto& list = ResMgr::Instance().weightedLoadHandle;
    list.push_back({preloaded, 0.1f, "UIGain"});

    eng::GameObject* instance = nullptr;
    bool done = false;
    Capture("UIGain", &instance, &done).Forget();
    ASSERT_FALSE(done) << "the instance is made in a later frame";
    // A scene switch empties and refills the list meanwhile.
    auto other = package->LoadAssetAsync("UIMoneyBar");
    list.clear();
    // The new entry sits at index 0, where the loader's own entry was; a loader that erased by
    // remembered position would remove the wrong one.
    list.push_back({other, 0.1f, "UIMoneyBar"});
    for (int i = 0; i < 60 && !done; ++i)
        Step();
    ASSERT_TRUE(done);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->ActiveSelf());
    EXPECT_EQ(instance->Name(), "UIGain");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].handle, other);
    // No screen took this handle over, so the test releases it itself.
    other->Release();
    eng::Destroy(*instance);
    Step();
    // The loader tied the preloaded handle to the instance, so destroying that releases it.
    EXPECT_FALSE(preloaded->IsValid());
}

TEST_F(UIMgrTest, AnUnknownTemplateGivesNoInstanceAndKeepsNothingLoaded) {
    eng::GameObject* instance = nullptr;
    bool done = false;
    Capture("NoSuchTemplate", &instance, &done).Forget();
    // A failed load has to finish too, or awaiting code would hang; the loop ends on done, not on
    // the instance.
    for (int i = 0; i < 60 && !done; ++i)
        Step();
    ASSERT_TRUE(done);
    EXPECT_EQ(instance, nullptr);
    EXPECT_FALSE(package->IsLoaded("NoSuchTemplate"));
}

TEST_F(UIMgrTest, AManagerPlacedInATemplateTakesItsSettingsFromData) {
    auto handle = package->LoadAssetAsync("SceneUI");
    ASSERT_TRUE(StepUntilDone(handle));
    // Instantiating also runs the manager's set-up: the canvas is found below without a step in
    // between.
    eng::GameObject* scene = handle->Instantiate();
    ASSERT_NE(scene, nullptr);
    auto* mgr = scene->GetComponent<UIMgr>();
    ASSERT_NE(mgr, nullptr);
    EXPECT_EQ(mgr->_managedUIType, EUIType::Combat);
    auto* canvas = world().Find("SceneUI/UIMainCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->GetComponent<eng::ui::Canvas>()->PlaneDistance(), 30.f);
    Ev::OpenUI::SendEventMessage(std::string("UICombatMain"), eng::AnyRef());
    EXPECT_TRUE(StepUntilOpen(*mgr, "UICombatMain"));
    eng::Destroy(*scene);
    Step();
    handle->Release();
    EXPECT_EQ(Count("UICombatMain close empty"), 1);
}

}  // namespace
