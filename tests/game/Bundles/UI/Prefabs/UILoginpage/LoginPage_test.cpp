/*
 * Builds the start page over simulated analytics services, clicks through it and checks which
 * panel is visible, whether the consent value is stored and how often analytics started. The
 * fixture resets process-wide state before and after each test, and MakePage assembles the widgets
 * by hand; the last test builds the same tree from a JSON template instead. What the page shows at
 * first depends on the stored consent, so a test for a returning player writes that value before
 * building the page. Clicks and visibility checks address widgets by their path from the page's
 * root.
 */
#include "Bundles/UI/Prefabs/UILoginpage/LoginPage.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/PlatformPrefs.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAssetsMgr.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "engine/assets/object_tree.h"
#include "engine/platform/device.h"
#include "register_game_types.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using Marrowfen::Quillory::GameAssetsMgr;
using Marrowfen::Quillory::LoginPage;
using Marrowfen::Quillory::OstrelAnalyticsBridge;

// The tests read this preference directly, so they check what was really stored and not only what
// the page or the bridge reports.
constexpr const char* kConsent = "LS_OstrelPrivacyGranted";

// The start page built from code the way its template lays it out, over the simulated
// analytics services.
class LoginPageTest : public UiTest {
protected:
    // The default settings, cleared bridge state and simulated service come before the agent
    // component is added, so anything the agent does on being added already meets them.
    LoginPageTest() {
        ChannelSdks::MutableSdkSettings() = ChannelSdks::SdkSettings{};
        OstrelAnalyticsBridge::ResetStateForTests();
        sim = ChannelSdks::Sim::SimService::Install({});
        GameAssetsMgr::isLogin = false;
        world().CreateObject("AnalyticsAgent").AddComponent<Marrowfen::Quillory::AnalyticsAgent>();
    }
    // The login flag and the bridge state are static and outlive the fixture. Without this, a test
    // that pressed start would leave isLogin true for whatever runs next in the process.
    ~LoginPageTest() override {
        GameAssetsMgr::isLogin = false;
        ChannelSdks::ResetSdks();
        OstrelAnalyticsBridge::ResetStateForTests();
    }

    // With consentWidgets false the policy references stay unset. prefixHasButton is read only
    // inside that branch, so it has no effect on its own.
    struct Parts {
        bool consentWidgets;
        bool prefixHasButton;
    };

    // The returned reference points at a component owned by the object tree, so it must not be
    // used once the page has been removed.
    LoginPage& MakePage(Parts parts = {true, false}) {
        eng::ui::Canvas& canvas = MakeCanvas("UILoginpage", 50);
        eng::GameObject& root = canvas.GetObject();
        // The root stays inactive until the references are assigned, so the page does not come
        // alive with fields still unset.
        root.SetActive(false);
        eng::GameObject& start = MakeBox(root, "NegoLoginPage", {0, 0}, {1920, 1080});
        eng::GameObject& prompt = MakeBox(root, "NegoPrompt", {0, 0}, {1920, 1080});
        auto& page = root.AddComponent<LoginPage>();
        page.ButStartGame = &MakeButton(start, "ButStartGame", {0, -200}, {300, 80});
        page.ButHint = &MakeButton(start, "ButHint", {0, 200}, {300, 80});
        // Hidden here so that a test which later finds the hint button shown proves that the page
        // turned it on.
        page.ButHint->GetObject().SetActive(false);
        page.BtnExit = &MakeButton(prompt, "BtnExit", {0, -200}, {300, 80});
        page.NegoLoginPage = &start;
        page.NegoPrompt = &prompt;
        if (parts.consentWidgets) {
            eng::GameObject& policy = MakeBox(root, "NegoPolicy", {0, 0}, {1920, 1080});
            page.NegoPolicy = &policy;
            eng::GameObject& box = MakeBox(policy, "TogglePolicyConsent", {-400, 0}, {60, 60});
            box.AddComponent<eng::ui::Image>();
            page.TogglePolicyConsent = &box.AddComponent<eng::ui::Toggle>();
            // Starts on, without raising the change event. The first-start test expects the box
            // off, so the page itself has to clear it.
            page.TogglePolicyConsent->SetIsOnWithoutNotify(true);
            eng::GameObject& prefix = MakeBox(policy, "TextPolicyPrefix", {-200, 0}, {300, 60});
            page.TextPolicyPrefix = &prefix.AddComponent<eng::ui::Label>();
            page.TextPolicyPrefix->SetText("我已阅读并同意");
            // Normally the label has no button, yet the first-start test clicks it, so the page
            // must add one. Passing true covers a label that already carries a button.
            if (parts.prefixHasButton)
                prefix.AddComponent<eng::ui::Button>();
            page.BtnPolicyLink = &MakeButton(policy, "BtnPolicyLink", {100, 0}, {200, 60});
            page.BtnPolicyAgree = &MakeButton(policy, "BtnPolicyAgree", {-200, -300}, {200, 80});
            page.BtnPolicyDisagree =
                &MakeButton(policy, "BtnPolicyDisagree", {200, -300}, {200, 80});
        }
        root.SetActive(true);
        return page;
    }

    // A missing key and a stored 0 both read as 0; tests that must prove nothing was written use
    // HasKey instead.
    int Consent() { return engine().Prefs().GetInt(kConsent, 0); }
    // Counts the Init calls the simulator recorded for attribution, so a second start would show
    // up as 2.
    std::size_t AnalyticsStarts() { return sim->CallsOf("attribution", "Init").size(); }

    std::shared_ptr<ChannelSdks::Sim::SimService> sim;
};

TEST_F(LoginPageTest, FirstStartShowsTheConsentPanelWithTheBoxOffAndAgreeLocked) {
    MakePage();
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoPolicy"));
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoLoginPage"));
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoPrompt"));
    EXPECT_FALSE(driver().ToggleState("UILoginpage/NegoPolicy/TogglePolicyConsent"));
    EXPECT_FALSE(driver().Interactable("UILoginpage/NegoPolicy/BtnPolicyAgree"));

    // Agree while the box is off does nothing.
    driver().Click("UILoginpage/NegoPolicy/BtnPolicyAgree");
    // The value is still 0 although the click was sent, so the locked button did not run its
    // handler.
    EXPECT_EQ(Consent(), 0);

    // The label acts as a second handle for the box: this click turns it on and unlocks agree, and
    // the click on the box itself then turns it off and locks agree again.
    driver().Click("UILoginpage/NegoPolicy/TextPolicyPrefix");
    EXPECT_TRUE(driver().ToggleState("UILoginpage/NegoPolicy/TogglePolicyConsent"));
    EXPECT_TRUE(driver().Interactable("UILoginpage/NegoPolicy/BtnPolicyAgree"));
    driver().Click("UILoginpage/NegoPolicy/TogglePolicyConsent");
    EXPECT_FALSE(driver().Interactable("UILoginpage/NegoPolicy/BtnPolicyAgree"));
}

TEST_F(LoginPageTest, AgreeStoresConsentStartsAnalyticsOnceAndSwapsThePanels) {
    MakePage();
    driver().Click("UILoginpage/NegoPolicy/TogglePolicyConsent");
    driver().Click("UILoginpage/NegoPolicy/BtnPolicyAgree");
    EXPECT_EQ(Consent(), 1);
    EXPECT_TRUE(OstrelAnalyticsBridge::HasPrivacyConsent());
    // An exact count, because the agent in the scene and the agree handler must not both start
    // analytics.
    EXPECT_EQ(AnalyticsStarts(), 1u);
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoPolicy"));
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage"));
    // Agreeing only swaps the panels; the login flag waits for the start button.
    EXPECT_FALSE(GameAssetsMgr::isLogin);
}

TEST_F(LoginPageTest, DisagreeAsksToQuitAndStoresNothing) {
    MakePage();
    // The box is ticked first to show that refusing wins over a ticked box: the key is absent, not
    // merely 0, and no Init call is made.
    driver().Click("UILoginpage/NegoPolicy/TogglePolicyConsent");
    driver().Click("UILoginpage/NegoPolicy/BtnPolicyDisagree");
    EXPECT_TRUE(engine().IsQuitRequested());
    EXPECT_FALSE(engine().Prefs().HasKey(kConsent));
    EXPECT_EQ(AnalyticsStarts(), 0u);
}

TEST_F(LoginPageTest, LaterStartsShowTheStartPanelAtOnceAndStartRemovesThePage) {
    // Must come before MakePage, because the panel is expected to be right as soon as the page is
    // active.
    engine().Prefs().SetInt(kConsent, 1);
    MakePage();
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoPolicy"));
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage"));
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage/ButHint"));

    driver().Click("UILoginpage/NegoLoginPage/ButHint");
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoLoginPage"));
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoPrompt"));
    driver().Click("UILoginpage/NegoPrompt/BtnExit");
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage"));
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoPrompt"));

    driver().Click("UILoginpage/NegoLoginPage/ButStartGame");
    EXPECT_TRUE(GameAssetsMgr::isLogin);
    // Gives a deferred removal one frame to take place before the lookup expects null.
    Step();
    EXPECT_EQ(driver().Find("UILoginpage"), nullptr);
}

// With the policy references unset the page goes straight to the start panel although no consent
// is stored. Starting the game then neither writes the key nor starts analytics.
TEST_F(LoginPageTest, APageWithoutConsentWidgetsIsAPlainStartPage) {
    MakePage({false, false});
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage"));
    driver().Click("UILoginpage/NegoLoginPage/ButStartGame");
    EXPECT_TRUE(GameAssetsMgr::isLogin);
    EXPECT_FALSE(engine().Prefs().HasKey(kConsent));
    EXPECT_EQ(AnalyticsStarts(), 0u);
}

TEST_F(LoginPageTest, TheLinkOpensTheConfiguredPolicyPage) {
    std::vector<std::string> opened;
    engine().Device().SetUrlOpenedObserver(
        [&opened](const std::string& url) { opened.push_back(url); });
    MakePage();
    driver().Click("UILoginpage/NegoPolicy/BtnPolicyLink");
    // Changed between two clicks on the same page, so the address has to be read at click time and
    // not kept from when the page was built.
    ChannelSdks::MutableSdkSettings().privacyPolicyUrl = "https://example.org/privacy";
    driver().Click("UILoginpage/NegoPolicy/BtnPolicyLink");
    // By default the page installed beside the executable.
    const std::string installed =
        "file://" + eng::DeviceServices::InstalledDataPath() + "/privacy/index.html";
    EXPECT_EQ(opened, (std::vector<std::string>{installed, "https://example.org/privacy"}));
    // The observer holds a reference to the local vector, so it is removed while the vector still
    // exists.
    engine().Device().SetUrlOpenedObserver(nullptr);
}

TEST_F(LoginPageTest, DestroyingThePageRemovesEveryHandlerItBound) {
    LoginPage& page = MakePage({true, true});
    // Taken before the handlers are unbound, so the counts can still be read whatever the page
    // does with its own references.
    auto* start = page.ButStartGame.Get();
    auto* toggle = page.TogglePolicyConsent.Get();
    auto* link = page.BtnPolicyLink.Get();
    auto* prefix = page.TextPolicyPrefix->GetObject().GetComponent<eng::ui::Button>();
    ASSERT_NE(prefix, nullptr);
    // MakePage left this button as it was created, so the page is expected to set up an existing
    // button too: no transition, and the label as its graphic.
    EXPECT_EQ(prefix->GetTransition(), eng::ui::Button::Transition::None);
    EXPECT_EQ(prefix->TargetGraphic(), page.TextPolicyPrefix.Get());
    EXPECT_EQ(start->OnClick().Count(), 1);
    EXPECT_EQ(prefix->OnClick().Count(), 1);
    EXPECT_EQ(toggle->OnValueChanged().Count(), 1);
    // Calls the handler directly and destroys no object, so the widgets stay alive for their
    // listeners to be counted.
    page.OnDestroyed();
    EXPECT_EQ(start->OnClick().Count(), 0);
    EXPECT_EQ(prefix->OnClick().Count(), 0);
    EXPECT_EQ(toggle->OnValueChanged().Count(), 0);
    EXPECT_EQ(link->OnClick().Count(), 0);
}

TEST_F(LoginPageTest, ATemplateBindsTheElevenReferencesByName) {
    // The template names the page by its type string, which has to be registered before the tree
    // is built.
    RegisterGameTypes(engine().Types());
    // Each button takes three ids in a row: the object, its image and its button component.
    // button(21, "ButStartGame") gives the component id 23, which is what the page's ButStartGame
    // field refers to.
    auto button = [](int id, const char* name) {
        return fmt::format(R"({{"id": {}, "name": "{}", "components": [
            {{"id": {}, "type": "eng.ui.Image"}}, {{"id": {}, "type": "eng.ui.Button"}}]}})",
                           id, name, id + 1, id + 2);
    };
    // Doubled braces are literal JSON braces; the six single pairs are filled in order by the
    // button calls below. Panel fields refer to object ids (10, 20, 30), widget fields to
    // component ids such as 42 for the toggle. Changing a button's first id means changing the
    // matching reference.
    const std::string json = fmt::format(
        R"({{"format": 1, "objects": [
      {{"id": 1, "name": "UILoginpage", "components": [
        {{"id": 2, "type": "eng.ui.Canvas"}},
        {{"id": 3, "type": "Marrowfen.Quillory.LoginPage", "fields": {{
          "ButStartGame": {{"ref": 23}}, "ButHint": {{"ref": 26}}, "BtnExit": {{"ref": 33}},
          "NegoLoginPage": {{"ref": 20}}, "NegoPrompt": {{"ref": 30}},
          "NegoPolicy": {{"ref": 10}}, "BtnPolicyAgree": {{"ref": 13}},
          "BtnPolicyDisagree": {{"ref": 16}}, "TogglePolicyConsent": {{"ref": 42}},
          "TextPolicyPrefix": {{"ref": 45}}, "BtnPolicyLink": {{"ref": 48}}}}}}],
       "children": [
        {{"id": 10, "name": "NegoPolicy", "children": [{}, {},
          {{"id": 40, "name": "TogglePolicyConsent", "components": [
            {{"id": 41, "type": "eng.ui.Image"}}, {{"id": 42, "type": "eng.ui.Toggle"}}]}},
          {{"id": 44, "name": "TextPolicyPrefix", "components": [
            {{"id": 45, "type": "eng.ui.Label", "fields": {{"text": "我已阅读并同意"}}}}]}},
          {}]}},
        {{"id": 20, "name": "NegoLoginPage", "children": [{}, {}]}},
        {{"id": 30, "name": "NegoPrompt", "children": [{}]}}]}}]}})",
        button(11, "BtnPolicyAgree"), button(14, "BtnPolicyDisagree"), button(46, "BtnPolicyLink"),
        button(21, "ButStartGame"), button(24, "ButHint"), button(31, "BtnExit"));
    const eng::ObjectTreeAsset tree("UILoginpage.template.json", eng::OrderedJson::parse(json));
    const auto built = eng::BuildObjectTree(tree, nullptr, true, {});
    ASSERT_TRUE(built.ok) << built.error;
    auto* page = built.roots.at(0)->GetComponent<LoginPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ButHint->GetObject().Name(), "ButHint");
    EXPECT_EQ(page->NegoPrompt->Name(), "NegoPrompt");
    EXPECT_EQ(page->TextPolicyPrefix->Text(), "我已阅读并同意");
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoPolicy"));
    EXPECT_FALSE(driver().Shown("UILoginpage/NegoPrompt"));
    EXPECT_FALSE(page->BtnPolicyAgree->Interactable());
    // Called directly rather than through a click; it must tick the box and so unlock agree, which
    // was locked a line earlier.
    page->onPolicyPrefixClicked();
    EXPECT_TRUE(page->BtnPolicyAgree->Interactable());
    page->BtnPolicyAgree->Click();
    EXPECT_EQ(Consent(), 1);
    EXPECT_TRUE(driver().Shown("UILoginpage/NegoLoginPage"));
}

}  // namespace
