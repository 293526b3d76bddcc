// The boot scene and the built-in resources it instances, as the game loads them before any
// package is open.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/UI/Base/SpriteAtlasLoader.h"
#include "Hotfix/UI/Base/UIAttributeConfig.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Base/UIMgr.h"
#include "Hotfix/UI/Common/TipsManager.h"
#include "Hotfix/UI/Common/UICommonMgr.h"
#include "engine/assets/object_tree.h"
#include "engine/assets/resources.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/driver.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "tests/game/content/shipped_package.h"

namespace {

// Drives the boot scene through simulated input. Each test calls LoadBoot itself, so it can set
// static state or register callbacks before the scene wakes.
class BootScene : public ShippedPackage {
protected:
    // The base class is constructed before the driver member, so engine() already has an engine to
    // hand over here.
    BootScene() : driver(engine()) {
        // Screen size and pointer state are shared outside the fixture. Setting both for each test
        // keeps tap positions and held pointers from depending on the test that ran before.
        eng::ui::SetScreenSize({1920, 1080});
        eng::ui::PointerInput::Instance().Reset();
    }

    // Loads the first built-in scene, as the executable does at start.
    bool LoadBoot() {
        // The scene is loaded below by index 0, so the name at the front of the list is what
        // proves that index to be Boot.
        auto names = eng::Engine::Current()->Assets().BuiltInSceneNames();
        EXPECT_FALSE(names.empty());
        // The empty check has to come first, as front() on an empty list is undefined.
        if (names.empty() || names.front() != "Boot") {
            ADD_FAILURE() << "the first built-in scene is not Boot";
            return false;
        }
        auto handle = eng::Engine::Current()->Assets().LoadBuiltInSceneAsync(0);
        bool done = StepUntilDone(handle);
        // A load that did not finish and one that finished with an error both give false. The
        // result is returned rather than asserted because a fatal assertion needs a void function;
        // callers wrap the call in ASSERT_TRUE to stop there.
        EXPECT_TRUE(done && handle->Succeeded()) << handle->Error();
        return done && handle->Succeeded();
    }

    eng::ui::Driver driver;
};

TEST_F(BootScene, LoadsWithEveryStartUpPartWiredAndNoErrors) {
    ASSERT_TRUE(LoadBoot());
    Step(2);
    // Paths are object names joined by slashes, starting at a root object. Find has to reach
    // hidden objects too: ButStartGame is looked up here although its page opens only after the
    // policy is agreed to.
    for (const char* path :
         {"GameAssetsMgr", "AnalyticsAgent", "GameAdMgr", "GameAudioMgr",
          "UICommon/OverlayCanvas/HealthyGameAdv", "UICommon/OverlayCanvas/TipsRoot",
          "UILoginpage/NegoPolicy/TogglePolicyConsent", "UILoginpage/NegoPolicy/BtnPolicyAgree",
          "UILoginpage/NegoLoginPage/ButStartGame", "PatchWindow/UIWindow/Slider/txt_tips"}) {
        EXPECT_NE(driver.Find(path), nullptr) << path;
    }
    // Pairs of object name and component name. They can differ, as UILoginpage carries LoginPage.
    for (const auto& [object, component] :
         std::vector<std::pair<std::string, std::string>>{{"GameAssetsMgr", "GameAssetsMgr"},
                                                          {"AnalyticsAgent", "AnalyticsAgent"},
                                                          {"GameAdMgr", "GameAdMgr"},
                                                          {"GameAudioMgr", "GameAudioMgr"},
                                                          {"UILoginpage", "LoginPage"},
                                                          {"PatchWindow", "PatchWindow"}}) {
        eng::GameObject* o = world().Find(object);
        // Fatal because the next line dereferences the object.
        ASSERT_NE(o, nullptr) << object;
        EXPECT_TRUE(HasComponentNamed(*o, component)) << object;
    }
    ASSERT_NE(eng::ui::Camera::Main(), nullptr);
    EXPECT_EQ(eng::ui::Camera::Main()->GetObject().Name(), "Main Camera");

    // The overlay's references all point at its own parts.
    UICommonMgr* common = UICommonMgr::Instance;
    ASSERT_NE(common, nullptr);
    EXPECT_NE(common->UICamera.Get(), nullptr);
    EXPECT_FALSE(common->UICamera->GetObject().ActiveSelf()) << "the UI camera starts off";
    EXPECT_NE(common->UIBG.Get(), nullptr);
    EXPECT_NE(common->TextShowFPS.Get(), nullptr);
    // Compared by identity, since a reference wired to some other canvas would pass a plain null
    // check.
    EXPECT_EQ(common->ScreenSpace_OverlayCanvas.Get(),
              driver.Find("UICommon/OverlayCanvas")->GetComponent<eng::ui::Canvas>());
    EXPECT_EQ(common->GlobalLoadingGO.Get(), driver.Find("UICommon/OverlayCanvas/GlobalLoadingGO"));
    EXPECT_NE(common->ProgRoot.Get(), nullptr);
    EXPECT_NE(common->TxtLoadingTip.Get(), nullptr);
    EXPECT_NE(common->ImgLoadingProg.Get(), nullptr);
    EXPECT_EQ(common->HealthyGameAdv.Get(), driver.Find("UICommon/OverlayCanvas/HealthyGameAdv"));
    EXPECT_FALSE(common->MShowFps);
    EXPECT_FALSE(driver.Shown("UICommon/OverlayCanvas/GlobalLoadingGO"));
    // The background lies behind the screens on the UI camera; the bar fills from the left.
    auto* bgCanvas = driver.Find("UICommon/UIBGCanvas")->GetComponent<eng::ui::Canvas>();
    ASSERT_NE(bgCanvas, nullptr);
    EXPECT_EQ(bgCanvas->GetRenderMode(), eng::ui::Canvas::RenderMode::Camera);
    EXPECT_EQ(bgCanvas->GetCamera(), common->UICamera.Get());
    EXPECT_EQ(bgCanvas->PlaneDistance(), 50.f);
    // The negative order puts the background canvas behind canvases on the same camera with a
    // higher order.
    EXPECT_EQ(bgCanvas->SortOrder(), -100);
    EXPECT_EQ(common->ImgLoadingProg->GetKind(), eng::ui::Image::Kind::Filled);
    EXPECT_EQ(common->ImgLoadingProg->GetFillMethod(), eng::ui::Image::FillMethod::Horizontal);
    // The fill starts empty, so no stale progress can flash up when the loading panel is first
    // shown.
    EXPECT_EQ(common->ImgLoadingProg->FillAmount(), 0.f);
    // The consent box starts off, its check mark hidden.
    auto* consent =
        driver.Find("UILoginpage/NegoPolicy/TogglePolicyConsent")->GetComponent<eng::ui::Toggle>();
    ASSERT_NE(consent, nullptr);
    ASSERT_NE(consent->Checkmark(), nullptr);
    // The mark is hidden by disabling the graphic itself, so its enabled flag is checked and not
    // the active flag of its object.
    EXPECT_FALSE(consent->Checkmark()->Enabled());

    // Tips: two templates kept out of sight, and nothing under the host until a tip shows.
    TipsManager* tips = TipsManager::Instance;
    ASSERT_NE(tips, nullptr);
    ASSERT_NE(tips->tipPrefab.Get(), nullptr);
    ASSERT_NE(tips->tipPrefabTwo.Get(), nullptr);
    EXPECT_EQ(tips->tipPrefab->Name(), "UITips_1");
    EXPECT_EQ(tips->tipPrefabTwo->Name(), "UITips_2");
    // ActiveInHierarchy is also false when only a parent is off, so a template may be hidden by
    // itself or by whatever holds it.
    EXPECT_FALSE(tips->tipPrefab->ActiveInHierarchy());
    EXPECT_EQ(tips->GetTransform().ChildCount(), 0);
    // The tip host draws over everything else of the overlay.
    auto& overlay = driver.Find("UICommon/OverlayCanvas")->GetTransform();
    // The last child is compared, so adding any object after the tip host in the overlay breaks
    // this.
    EXPECT_EQ(overlay.Children().back(), &tips->GetTransform());

    // The patch window found its parts.
    EXPECT_EQ(driver.Text("PatchWindow/UIWindow/Slider/txt_tips"), "Initializing the game world !");
    EXPECT_FALSE(driver.Shown("PatchWindow/UIWindow/MessgeBox"));

    // The healthy-gaming notice covers the start page while it shows.
    EXPECT_TRUE(driver.Shown("UICommon/OverlayCanvas/HealthyGameAdv"));
    // Counted at the end, so errors logged during the load and both steps are included.
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// A scene's screen manager finds the overlay's UI camera: the camera-mode message shows it, puts
// it in the main camera's stack once and moves every canvas onto it; false undoes all of it.
TEST_F(BootScene, CameraModeMessagePutsTheScreensOnTheOverlaysCamera) {
    namespace Q = Marrowfen::Quillory;
    ASSERT_TRUE(LoadBoot());
    Step();
    UICommonMgr* common = UICommonMgr::Instance;
    ASSERT_NE(common, nullptr);
    eng::ui::Camera* camera = common->UICamera.Get();
    ASSERT_NE(camera, nullptr);

    eng::GameObject& sceneUi = world().CreateObject("SceneUI");
    // The object is switched off before the component is added, so the manager wakes only at
    // SetActive(true) below, when its type and distances are already in place. Adding it to an
    // active object would let it wake with default fields.
    sceneUi.SetActive(false);
    auto& mgr = sceneUi.AddComponent<Q::UIMgr>();
    mgr._managedUIType = Q::EUIType::MainCity;
    // Only the main canvas gets a distance of its own. The popup canvas has no entry, so the
    // checks below expect 12 for the first and DefaultPlaneDistance for the second.
    mgr.DistAry = {{"UIMainCanvas", 12.f}};
    sceneUi.SetActive(true);
    auto* screens = mgr.GetOrCreateCanvas("UIMainCanvas");
    auto* popups = mgr.GetOrCreateCanvas("UIPopupCanvas");
    auto* overlay = common->ScreenSpace_OverlayCanvas.Get();
    auto& stack = engine().MainCameraStack();
    using Mode = eng::ui::Canvas::RenderMode;

    // The message is sent twice on purpose: the second one must leave the camera in the stack
    // once, so Count() stays 1 and not 2.
    for (int i = 0; i < 2; ++i)
        Q::UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(true);
    EXPECT_TRUE(camera->GetObject().ActiveSelf());
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.IndexOf(*camera), 0);
    // The overlay canvas was not created by this manager, yet it has to move to the camera along
    // with the two that were.
    for (auto* canvas : {screens, popups, overlay}) {
        EXPECT_EQ(canvas->GetRenderMode(), Mode::Camera);
        EXPECT_EQ(canvas->GetCamera(), camera);
        EXPECT_TRUE(canvas->DrawsWithCamera());
    }
    EXPECT_EQ(screens->PlaneDistance(), 12.f);
    EXPECT_EQ(popups->PlaneDistance(), Q::UIMgr::DefaultPlaneDistance);

    // One false must undo two trues. The mode is a switch and not a counter, so senders need not
    // balance their messages.
    Q::UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(false);
    EXPECT_FALSE(camera->GetObject().ActiveSelf());
    EXPECT_FALSE(stack.Contains(*camera));
    for (auto* canvas : {screens, popups, overlay})
        EXPECT_EQ(canvas->GetRenderMode(), Mode::Overlay);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Every widget the start page binds is reachable by a tap where it is drawn: nothing of the
// page, the overlay or the patch window covers it.
TEST_F(BootScene, StartPageWidgetsTakeTheirTapsOnceTheNoticeIsGone) {
    using Marrowfen::Quillory::GameAssetsMgr;
    // The flag is static and outlives the scene, so it is cleared before the load and again at the
    // end to keep a login from leaking into other tests.
    GameAssetsMgr::isLogin = false;
    ASSERT_TRUE(LoadBoot());
    Step();
    const std::string policy = "UILoginpage/NegoPolicy/";
    // Click throws when something else covers the target at the tapped point, so the exception
    // itself is the proof that the notice is in front.
    EXPECT_THROW(driver.Click(policy + "TogglePolicyConsent"), eng::ui::DriverError)
        << "the healthy-gaming notice blocks taps while it shows";
    // The notice is switched off directly; how it goes away in the game is not part of this test.
    driver.Find("UICommon/OverlayCanvas/HealthyGameAdv")->SetActive(false);

    EXPECT_FALSE(driver.ToggleState(policy + "TogglePolicyConsent"));
    // The agree button follows the toggle: it is dead until the box is ticked and comes alive with
    // the tap below.
    EXPECT_FALSE(driver.Interactable(policy + "BtnPolicyAgree"));
    driver.Click(policy + "TogglePolicyConsent");
    EXPECT_TRUE(driver.ToggleState(policy + "TogglePolicyConsent"));
    EXPECT_TRUE(driver.Interactable(policy + "BtnPolicyAgree"));
    EXPECT_TRUE(driver.Find(policy + "TogglePolicyConsent")
                    ->GetComponent<eng::ui::Toggle>()
                    ->Checkmark()
                    ->Enabled());
    // The text beside the box acts as part of the toggle. The first tap clears the consent and the
    // second sets it again, which the agree button further down depends on.
    driver.Click(policy + "TextPolicyPrefix");
    EXPECT_FALSE(driver.ToggleState(policy + "TogglePolicyConsent"));
    driver.Click(policy + "TextPolicyPrefix");
    EXPECT_TRUE(driver.ToggleState(policy + "TogglePolicyConsent"));
    // Nothing is asserted about the link itself beyond its taking the tap; the agree button after
    // it must still be reachable.
    driver.Click(policy + "BtnPolicyLink");
    // Agreeing closes the policy panel and opens the login page, which makes the following taps
    // possible.
    driver.Click(policy + "BtnPolicyAgree");
    EXPECT_FALSE(driver.Shown("UILoginpage/NegoPolicy"));
    EXPECT_TRUE(driver.Shown("UILoginpage/NegoLoginPage"));

    driver.Click("UILoginpage/NegoLoginPage/ButHint");
    EXPECT_TRUE(driver.Shown("UILoginpage/NegoPrompt"));
    EXPECT_FALSE(driver.Shown("UILoginpage/NegoLoginPage"));
    // Closing the prompt has to bring the login page back. That is checked by the next tap, since
    // clicking a button on a hidden page would throw.
    driver.Click("UILoginpage/NegoPrompt/BtnExit");
    EXPECT_FALSE(driver.Shown("UILoginpage/NegoPrompt"));

    // The login flag is set during the tap itself, while the page is looked for only after a step,
    // when its removal has taken effect.
    driver.Click("UILoginpage/NegoLoginPage/ButStartGame");
    EXPECT_TRUE(GameAssetsMgr::isLogin);
    Step();
    EXPECT_EQ(driver.Find("UILoginpage"), nullptr);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
    GameAssetsMgr::isLogin = false;
}

// The start page, the overlay and the tips wake before any package or atlas exists: each image
// shows the built-in sprite it names and none asks for an atlas, which could only be answered
// with a warning.
TEST_F(BootScene, EveryImageOfTheStartPageOverlayAndTipsShowsItsBuiltInSprite) {
    // Registered before the load, so a request for an atlas made while the scene wakes is already
    // answered, and its warning is caught by the count at the end.
    SpriteAtlasLoader::RegisterAtlasCallbackEarly();
    ASSERT_TRUE(LoadBoot());
    Step();
    // Images of hidden panels wake when their panel shows.
    for (const char* panel : {"UILoginpage/NegoLoginPage", "UILoginpage/NegoPrompt",
                              "UICommon/OverlayCanvas/GlobalLoadingGO",
                              "UICommon/OverlayCanvas/GlobalLoadingGO/ProgRoot"})
        driver.Find(panel)->SetActive(true);
    TipsManager* tips = TipsManager::Instance;
    ASSERT_NE(tips, nullptr);
    for (eng::GameObject* prefab : {tips->tipPrefab.Get(), tips->tipPrefabTwo.Get()}) {
        ASSERT_NE(prefab, nullptr);
        // The copies go under the tip host, which starts without children. The table finds them as
        // TipsRoot/UITips_1 and TipsRoot/UITips_2, so a copy has to keep its template's name
        // unchanged.
        eng::Instantiate(*prefab, &tips->GetTransform())->SetActive(true);
    }
    // Gives the panels and copies just switched on a frame before their images are inspected.
    Step();

    // Object path and the name of the sprite its image must show. Several widgets share one
    // sprite, so a renamed sprite can break more than one row.
    const std::pair<const char*, const char*> cases[] = {
        {"UILoginpage/NegoPolicy", "Login_Panel"},
        {"UILoginpage/NegoPolicy/TogglePolicyConsent", "Login_CheckBox"},
        {"UILoginpage/NegoPolicy/TogglePolicyConsent/Checkmark", "Login_CheckMark"},
        {"UILoginpage/NegoPolicy/BtnPolicyAgree", "Login_Button"},
        {"UILoginpage/NegoPolicy/BtnPolicyDisagree", "Login_Button"},
        {"UILoginpage/NegoLoginPage/ButStartGame", "Login_Button"},
        {"UILoginpage/NegoLoginPage/ButHint", "Login_Button"},
        {"UILoginpage/NegoPrompt", "Login_Panel"},
        {"UILoginpage/NegoPrompt/BtnExit", "Login_Button"},
        {"UICommon/OverlayCanvas/GlobalLoadingGO", "Common_Panel"},
        {"UICommon/OverlayCanvas/GlobalLoadingGO/ProgRoot/ImgLoadingBg", "Common_ProgressBg"},
        {"UICommon/OverlayCanvas/GlobalLoadingGO/ProgRoot/ImgLoadingProg", "Common_ProgressFill"},
        {"UICommon/OverlayCanvas/TipsRoot/UITips_1", "Common_TipBg"},
        {"UICommon/OverlayCanvas/TipsRoot/UITips_2", "Common_TipBg"},
    };
    for (const auto& [path, sprite] : cases) {
        SCOPED_TRACE(path);
        eng::GameObject* object = driver.Find(path);
        ASSERT_NE(object, nullptr);
        auto* image = object->GetComponent<eng::ui::Image>();
        ASSERT_NE(image, nullptr);
        // Fatal because the texture and the rectangle are read through this pointer.
        ASSERT_NE(image->GetSprite(), nullptr);
        EXPECT_EQ(image->SpriteName(), sprite);
        // A sprite can carry the right name and still have nothing to draw, so the texture and a
        // width above zero are checked as well.
        ASSERT_NE(image->GetSprite()->texture, nullptr);
        EXPECT_GT(image->GetSprite()->rect.width, 0.f);
        EXPECT_EQ(image->AtlasName(), "");
    }
    // Warnings count as failures here, because an atlas request that cannot be served shows up as
    // a warning and not as an error.
    EXPECT_EQ(logs().Count(eng::LogType::Warning), 0);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 0);
}

// Samples each curve slot from 0 to 7 on the manager the boot scene creates, so the curve data
// tested is what the scene file holds.
TEST_F(BootScene, BulletCurvesGiveTheirShapesSlotBySlot) {
    ASSERT_TRUE(LoadBoot());
    using Marrowfen::Quillory::GameAssetsMgr;
    ASSERT_NE(GameAssetsMgr::Instance, nullptr);
    struct Case {
        int slot;
        float time, value;
    };
    // Slots 0, 4, 5 and 7 are flat at their one sample. Slot 1 falls from 1 to 0, slot 2 climbs
    // from 1 to 1.6 at time 0.4 and then drops to 0, and slot 3 falls from 1 to 0.4. Slot 6 is an
    // arch matching 4t(1 - t): at 0.25 that is 4 * 0.25 * 0.75 = 0.75, and at 0.5 it is 1.
    const Case cases[] = {
        {0, 0.5f, 0.f},    {1, 0.f, 1.f},  {1, 0.5f, 0.5f}, {1, 1.f, 0.f},     {2, 0.f, 1.f},
        {2, 0.4f, 1.6f},   {2, 1.f, 0.f},  {3, 0.f, 1.f},   {3, 0.5f, 0.7f},   {3, 1.f, 0.4f},
        {4, 0.5f, 0.f},    {5, 0.5f, 0.f}, {6, 0.f, 0.f},   {6, 0.25f, 0.75f}, {6, 0.5f, 1.f},
        {6, 0.75f, 0.75f}, {6, 1.f, 0.f},  {7, 0.5f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " at " << c.time);
        // The tolerance allows for float rounding in the curve evaluation, so the samples need not
        // match bit for bit.
        EXPECT_NEAR(GameAssetsMgr::Instance->GetBulletCurveValue(c.slot, c.time), c.value, 1e-4f);
    }
    // The upward curve rises to its peak and falls without overshooting either end.
    for (float t = 0.f; t <= 1.f; t += 0.05f) {
        float v = GameAssetsMgr::Instance->GetBulletCurveValue(2, t);
        EXPECT_GE(v, -1e-4f) << t;
        // The upper bound is the slot's peak from the table, so changing the peak there means
        // changing it here too.
        EXPECT_LE(v, 1.6f + 1e-4f) << t;
    }
}

// Paths are resolved against the freshly loaded scene before any command of the script has run, so
// an object that appears only later would fail.
TEST_F(BootScene, EveryPathOfTheDefaultScriptResolves) {
    ASSERT_TRUE(LoadBoot());
    Step();
    std::ifstream in(ContentDir() / "scripts" / "start.script");
    ASSERT_TRUE(in) << "content/scripts/start.script";
    std::string line;
    int paths = 0;
    while (std::getline(in, line)) {
        // Only the first two words of a line matter here; whatever follows the path is ignored.
        std::istringstream words(line);
        std::string verb, path;
        words >> verb >> path;
        // Blank lines, lines starting with # and commands without an argument are skipped. An
        // argument counts as a path only when it contains a slash, so a number or the bare name of
        // a root object is passed over.
        if (verb.empty() || verb[0] == '#' || path.empty() || path.find('/') == std::string::npos)
            continue;
        EXPECT_NE(driver.Find(path), nullptr) << line;
        ++paths;
    }
    // The exact count keeps the test from passing on a script in which no path was recognised. A
    // path added to or removed from the script needs this number changed too.
    EXPECT_EQ(paths, 4);
}

// Needs neither the boot scene nor a driver: the resources are loaded by name straight from the
// built-in set.
class BuiltInResources : public ShippedPackage {};

TEST_F(BuiltInResources, ScreenDeclarationsListTheTwentyEightScreens) {
    // One expected declaration, compared in this order with TypeName, CanvasName, UIType as a
    // number, and DisplayOrder.
    struct Row {
        const char* name;
        const char* canvas;
        int category;
        int order;
    };
    // Sorted by canvas, then by display order, then by name: the two main-canvas screens at 90 are
    // UICombatSettings before UIMainCitySettings. Rows are compared by position, so a new screen
    // must go in the same place here and in the asset.
    const Row expected[] = {
        {"UIMoneyBar", "UIMainCanvas", 1, 50},
        {"UIGacha", "UIMainCanvas", 1, 67},
        {"UIMall", "UIMainCanvas", 1, 68},
        {"UISkin", "UIMainCanvas", 1, 79},
        {"UIBrawlMatch", "UIMainCanvas", 1, 80},
        {"UICombatArena", "UIMainCanvas", 2, 88},
        {"UISettlement", "UIMainCanvas", 2, 89},
        {"UICombatSettings", "UIMainCanvas", 2, 90},
        {"UIMainCitySettings", "UIMainCanvas", 1, 90},
        {"UIAutoMatch", "UIMainCanvas", 1, 93},
        {"UISelectCombatMode", "UIMainCanvas", 1, 94},
        {"UICombatGuide", "UIMainCanvas", 2, 98},
        {"UIRole", "UIMainCanvas", 1, 98},
        {"UICombatBrawl", "UIMainCanvas", 2, 99},
        {"UICombatMain", "UIMainCanvas", 2, 99},
        {"UIMainCityMain", "UIMainCanvas", 1, 99},
        {"UIGain", "UIPopupCanvas", 0, 30},
        {"UIObtainRole", "UIPopupCanvas", 1, 30},
        {"UIMainCityReward", "UIPopupCanvas", 1, 31},
        {"UIMainCityRewardCollection", "UIPopupCanvas", 0, 31},
        {"UISign", "UIPopupCanvas", 1, 32},
        {"UISignDaily", "UIPopupCanvas", 1, 32},
        {"UIMainCityObtainCountdownReward", "UIPopupCanvas", 1, 33},
        {"UIMovieGift", "UIPopupCanvas", 1, 33},
        {"UIADS", "UIPopupCanvas", 1, 35},
        {"UIRoleStory", "UIPopupCanvas", 1, 35},
        {"UITrophy", "UIPopupCanvas", 1, 35},
        {"UITryUse", "UIPopupCanvas", 0, 35},
    };
    auto config = eng::Resources::Load<Marrowfen::Quillory::UIAttributeConfig>("UIAttributeConfig");
    ASSERT_NE(config, nullptr);
    // Fatal because the loop indexes dataList by the length of the expected table; a shorter list
    // would be read past its end.
    ASSERT_EQ(config->dataList.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& d = config->dataList[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(d.TypeName, expected[i].name);
        // The full name is derived from the short one: UIGain must be stored as Hotfix.UI.UIGain.
        EXPECT_EQ(d.FullTypeName, std::string("Hotfix.UI.") + expected[i].name);
        EXPECT_EQ(d.CanvasName, expected[i].canvas);
        // Compared as the underlying number, so renumbering the enum shows up here even if the
        // asset is untouched.
        EXPECT_EQ(static_cast<int>(d.UIType), expected[i].category);
        EXPECT_EQ(d.DisplayOrder, expected[i].order);
    }
}

TEST_F(BuiltInResources, PhysicsLayersNameTheGamesLayersAndKeepBulletsApart) {
    using Marrowfen::Quillory::StaticValue;
    auto layers = eng::Resources::Load<eng::PhysicsLayers>("PhysicsLayers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->Check(), "");
    for (int layer :
         {StaticValue::LAYER_BULLET, StaticValue::LAYER_PAINTABLE, StaticValue::LAYER_FRIENDPLAYER,
          StaticValue::LAYER_ENEMYPLAYER, StaticValue::LAYER_COMBATBOX,
          StaticValue::LAYER_COMBATDROPITEM, StaticValue::LAYER_GUIDETRIGGER,
          StaticValue::LAYER_MOVEBLOCK, StaticValue::LAYER_MAINPLAYER})
        EXPECT_NE(layers->NameOf(layer), "") << layer;
    eng::PhysicsWorld& world = engine().Physics();
    // Switched off first so that applying the asset has something to undo. The loop below expects
    // this pair to meet, so ApplyTo has to write the pairs that collide as well as those that do
    // not.
    world.SetLayerCollision(StaticValue::LAYER_BULLET, StaticValue::LAYER_PAINTABLE, false);
    EXPECT_EQ(layers->ApplyTo(world), "");
    // Bullets never meet each other; the beginner match's zones and the traps' volumes meet only
    // the fighters; every other pair meets.
    const int bullet = StaticValue::LAYER_BULLET;
    const int zone = StaticValue::LAYER_GUIDETRIGGER;
    // Written as a plain number, so the name check below ties 13 to the layer in the asset.
    const int trap = 13;
    EXPECT_EQ(layers->NameOf(trap), "TrapVolume");
    auto fighter = [](int layer) {
        return layer == StaticValue::LAYER_ENEMYPLAYER || layer == StaticValue::LAYER_MAINPLAYER;
    };
    auto fightersOnly = [&](int layer) { return layer == zone || layer == trap; };
    // Runs over all 32 * 32 = 1024 ordered pairs, so each pair is tried both ways round and the
    // collision table must be symmetric.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b) {
            // Both sides are tested because either may be the restricted one. Zone against
            // fighter: the zone's partner is a fighter and the fighter is not restricted, so they
            // meet. Zone against trap, or zone against itself: the partner is no fighter, so they
            // stay apart.
            const bool apart = (fightersOnly(a) && !fighter(b)) || (fightersOnly(b) && !fighter(a));
            EXPECT_EQ(world.LayersCollide(a, b), !(a == bullet && b == bullet) && !apart)
                << a << "/" << b;
        }
}

}  // namespace
