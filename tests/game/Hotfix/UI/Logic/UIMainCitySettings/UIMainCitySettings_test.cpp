/*
 * Drives the settings screen through its widgets and checks what reaches the profile, the
 * preferences, the recorded messages and the log. The fixture fills the item and gift tables and
 * loads the profile; opening then builds a widget tree by name, adds the screen component last and
 * calls OpenUI. Tests click buttons or set values on the screen's own widget members and read back
 * the outcome. The word filter, the SDK settings and the UI error sink are shared by the whole
 * process, so changes to them are undone before the next test.
 */
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChannelSdks/Api/SdkHub.h"
#include "ChannelSdks/SdkSettings.h"
#include "ChannelSdks/Sim/SimService.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "Hotfix/UI/Logic/register_main_city_menu_types.h"
#include "engine/core/world.h"
#include "engine/platform/device.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/text.h"
#include "tests/game/Hotfix/GameLogic/Base/ProfileFixture.h"

namespace {

using Hotfix::UI::UIGainData;
using Hotfix::UI::UIMainCitySettings;
using Marrowfen::Quillory::SensitiveWordFilter;
using profile_test::GameDataMgr;
using profile_test::ItemRow;
using profile_test::F::ItemType;
namespace UIEventDefine = profile_test::UIEventDefine;

// Reward numbers are a flat list read in twos, item id then count. {1, 100, 2, 5} therefore means
// 100 of item 1 and 5 of item 2.
profile_test::F::Gift GiftRow(std::string id, std::vector<int> nums) {
    auto row = profile_test::Blank<profile_test::F::Gift>();
    row.Id = std::move(id);
    row.RewardItemNums = std::move(nums);
    return row;
}

// The settings screen on a tree of its widgets over the real profile: items 1, 2 and 101,
// gifts "TWO" (two pairs and a stray number) and "NONE" (no pair).
class SettingsTest : public profile_test::ProfileTest {
public:
    // The tables have to be filled before Load, because the profile is loaded over them.
    SettingsTest() {
        tables.Put("ferrowick_tbitem",
                   std::vector<profile_test::F::Item>{ItemRow(1, ItemType::Money, 999999999),
                                                      ItemRow(2, ItemType::Diamond),
                                                      ItemRow(101, ItemType::Money)});
        tables.Put("ferrowick_tbgift",
                   std::vector<profile_test::F::Gift>{GiftRow("TWO", {1, 100, 2, 5, 7}),
                                                      GiftRow("NONE", {1})});
        Load();
        eng::ui::RegisterUiTypes(engine().Types());
        Hotfix::UI::RegisterMainCityMenuTypes(engine().Types());
        SensitiveWordFilter::ResetForTests();
        // A line break separates the entries, so this adds two banned words, one Chinese and one
        // Latin.
        SensitiveWordFilter::AddWords("官方\nadmin");
        SensitiveWordFilter::SetIsInited(true);
        // Tests overwrite the access code in the process-wide settings. The value found here is
        // put back by the destructor, so it has to be read before a test body runs.
        savedCode = ChannelSdks::CurrentSdkSettings().debugAccessCode;
        Listen<UIEventDefine::SetAudioMixerVolume>(
            [this](const auto& m) { volumes.emplace_back(m.MParamName, m.MParamValue); });
        // A message without a UI type is recorded as "?", which avoids a null dereference and
        // still shows up as a mismatch in the comparison.
        Listen<UIEventDefine::CloseUI>(
            [this](const auto& m) { closed.push_back(m.MUIType ? m.MUIType->shortName : "?"); });
    }

    ~SettingsTest() override {
        ChannelSdks::MutableSdkSettings().debugAccessCode = savedCode;
        SensitiveWordFilter::ResetForTests();
    }

    // Returns the object and not the component, so that further children can be hung beneath it,
    // as an input field needs for its labels.
    template <class T>
    eng::GameObject& Child(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = world().CreateObject(name, &parent.GetTransform());
        o.AddComponent<T>();
        return o;
    }

    // Wires the two labels by hand, since a bare InputField has neither. The gift panel test later
    // reads the placeholder back through this link.
    eng::ui::InputField& Field(eng::GameObject& parent, const char* name) {
        eng::GameObject& o = Child<eng::ui::InputField>(parent, name);
        auto& field = *o.GetComponent<eng::ui::InputField>();
        field.SetTextLabel(Child<eng::ui::Label>(o, "Text").GetComponent<eng::ui::Label>());
        field.SetPlaceholder(
            Child<eng::ui::Label>(o, "Placeholder").GetComponent<eng::ui::Label>());
        return field;
    }

    // A new screen object over the same profile, opened as the screen manager opens it.
    UIMainCitySettings& Open() {
        // A test may open the screen twice. The former one is destroyed and a frame is stepped,
        // because destruction is deferred and the old screen would otherwise still be there beside
        // the new one.
        if (screen != nullptr) {
            eng::Destroy(screen->GetObject());
            Step();
        }
        eng::GameObject& root = world().CreateObject("UIMainCitySettings");
        // Nothing in this fixture activates the root again, so showing it is left to OpenUI.
        root.SetActive(false);
        Child<eng::ui::Image>(root, "ImgRoleIcon");
        for (const char* name : {"SldMainAudio", "SldBGMAudio", "SldSFXAudio"})
            Child<eng::ui::Slider>(root, name);
        // "Varn Shooter官方", the longest name the tests enter, has 14 characters and so fits the
        // limit of 16. Its UTF-8 form takes 18 bytes, so the limit has to count characters for
        // that test to pass.
        Field(root, "InputName").SetCharacterLimit(16);
        Child<eng::ui::Toggle>(root, "TogShowFps");
        for (const char* name : {"BtnPolicy", "BtnCDKEY", "BtnBackDoor", "BtnClose"})
            Child<eng::ui::Button>(root, name);
        // This panel is left active on purpose for the checks: when a test finds it hidden after
        // opening, the screen must have hidden it. The debug panel below is hidden by the fixture
        // instead.
        eng::GameObject& gift = world().CreateObject("NegoCDKEY", &root.GetTransform());
        Child<eng::ui::Label>(gift, "TextCDKEY");
        Field(gift, "InputCDKEY");
        for (const char* name : {"BtnConfirm", "BtnCloseCDKEY"})
            Child<eng::ui::Button>(gift, name);
        eng::GameObject& debug = world().CreateObject("NegoBD", &root.GetTransform());
        debug.SetActive(false);
        Field(debug, "InputDB");
        for (const char* name : {"BtnExeDB", "BtnTestCrash", "BtnCloseDB"})
            Child<eng::ui::Button>(debug, name);
        // The component comes after the whole tree, so its widgets exist whenever it looks for
        // them. The fixture assigns no widget member itself; the names given above are what ties
        // the tree to the screen.
        screen = &root.AddComponent<UIMainCitySettings>();
        screen->OpenUI(eng::AnyRef::Empty());
        return *screen;
    }

    // Six taps on the hidden opener: the panel's buttons answer only while it is shown.
    UIMainCitySettings& OpenWithDebugPanel() {
        UIMainCitySettings& s = Open();
        for (int i = 0; i < 6; ++i)
            s.mBtnBackDoor->Click();
        return s;
    }

    int Num(int id) const { return GameDataMgr::Instance().GetItemNum(id); }
    // Gives an empty string when there is no account data or no name yet, so a failed store shows
    // as a mismatch and not as a crash.
    std::string Name() const {
        auto& data = GameDataMgr::Instance();
        return data.MAccountData && data.MAccountData->AccountName ? *data.MAccountData->AccountName
                                                                   : "";
    }
    // Searches messages of every level for a substring. The cast is needed because logs() is not
    // callable on a const fixture; the search changes nothing.
    bool LogsHold(const std::string& text) const {
        for (const auto& m : const_cast<SettingsTest*>(this)->logs().messages)
            if (m.text.find(text) != std::string::npos)
                return true;
        return false;
    }

    UIMainCitySettings* screen = nullptr;
    std::string savedCode;
    std::vector<std::pair<std::string, float>> volumes;
    std::vector<std::string> closed;
};

TEST_F(SettingsTest, ReopeningRestoresTheToggleAndTheSlidersAndRestoringStoresNothing) {
    auto& data = GameDataMgr::Instance();
    data.SetInt("LS_ShowFps", 1);
    // One volume is stored and the other two are left absent, so the expected 0.8 on those sliders
    // is the value shown when no preference exists.
    prefs().SetFloat("BGM_Volume", 0.25f);
    UIMainCitySettings& s = Open();
    EXPECT_TRUE(s.mTogShowFps->IsOn());
    EXPECT_FLOAT_EQ(s.mSldMainAudio->Value(), 0.8f);
    EXPECT_FLOAT_EQ(s.mSldBGMAudio->Value(), 0.25f);
    EXPECT_FLOAT_EQ(s.mSldSFXAudio->Value(), 0.8f);
    // Setting the sliders sends their volumes; restoring the toggle sends nothing.
    prefs().DeleteKey("LS_ShowFps");
    // The toggle is on here, so switching it off is a real change. With the key deleted just
    // before, the fallback of -1 would come back if the handler wrote nothing.
    s.mTogShowFps->SetIsOn(false);
    EXPECT_EQ(data.GetInt("LS_ShowFps", -1), 0);
    s.mTogShowFps->SetIsOn(true);
    EXPECT_EQ(data.GetInt("LS_ShowFps", -1), 1);
    // Opening has already sent volume messages. Clearing them leaves exactly the one caused by the
    // next change, so the comparison also proves that moving one slider does not send the others.
    volumes.clear();
    s.mSldSFXAudio->SetValue(0.5f);
    EXPECT_EQ(volumes, (std::vector<std::pair<std::string, float>>{{"SFX_Volume", 0.5f}}));
    data.SetInt("LS_ShowFps", 0);
    // With the key gone the toggle comes up off. Reading the fallback -1 after reopening shows
    // that setting the toggle during the restore did not write a 0 back.
    prefs().DeleteKey("LS_ShowFps");
    UIMainCitySettings& again = Open();
    EXPECT_FALSE(again.mTogShowFps->IsOn());
    EXPECT_EQ(data.GetInt("LS_ShowFps", -1), -1);
}

TEST_F(SettingsTest, ABannedWordIsMaskedAtOnceAndTheCleanedNameStoredButAnEmptyFieldStoresNothing) {
    UIMainCitySettings& s = Open();
    // A known name is stored first, so the later checks tell a replaced name from one that was
    // left alone.
    GameDataMgr::Instance().UpdateAccountName("Varn Shooter");
    s.mInputName->SetText("Varn Shooter官方");
    // Masking puts one asterisk for each character and not for each byte: the two Chinese
    // characters become "**". The field and the profile have to hold the same masked text.
    EXPECT_EQ(s.mInputName->Text(), "Varn Shooter**");
    EXPECT_EQ(Name(), "Varn Shooter**");
    // Clearing the field is not a rename, so the previously stored name stays.
    s.mInputName->SetText("");
    EXPECT_EQ(Name(), "Varn Shooter**");
    // Dots between the letters do not hide the word, and they are masked along with it: five
    // letters and four dots give nine asterisks.
    s.mInputName->SetText("a.d.m.i.n");
    EXPECT_EQ(s.mInputName->Text(), "*********");
    EXPECT_EQ(Name(), "*********");
}

TEST_F(SettingsTest, TheSixthTapOnTheHiddenOpenerShowsTheDebugPanelAndEveryLaterOne) {
    UIMainCitySettings& s = Open();
    for (int i = 0; i < 5; ++i)
        s.mBtnBackDoor->Click();
    EXPECT_FALSE(s.mNegoBD->ActiveSelf());
    s.mBtnBackDoor->Click();
    EXPECT_TRUE(s.mNegoBD->ActiveSelf());
    // Closing the panel does not reset the tap count, which is why the single tap that follows,
    // the seventh, shows it again.
    s.mBtnCloseDB->Click();
    EXPECT_FALSE(s.mNegoBD->ActiveSelf());
    s.mBtnBackDoor->Click();
    EXPECT_TRUE(s.mNegoBD->ActiveSelf());
    // A new screen counts from zero.
    UIMainCitySettings& again = Open();
    // One tap on the new screen is not enough, so the count belongs to the screen object and not
    // to the profile or a static.
    again.mBtnBackDoor->Click();
    EXPECT_FALSE(again.mNegoBD->ActiveSelf());
}

TEST_F(SettingsTest, DebugEntriesAddOnlyTwoWholeNumbersWithAPositiveCount) {
    struct Case {
        const char* text;
        int coins;
        bool warning;
    };
    // The full-width comma separates like the plain one, spaces around a number are ignored, and a
    // leading plus is accepted. A warning is expected just where both numbers parse but the count
    // is zero or negative. A count too large for int, such as 99999999999, is dropped silently and
    // must not wrap into some other amount.
    const Case cases[] = {
        {"1,1", 1, false},  {"1，1", 1, false},          {" 1 , 2 ", 2, false}, {"1", 0, false},
        {"a,1", 0, false},  {"1,1,2", 0, false},         {"1,-5", 0, true},     {"1,0", 0, true},
        {"1,+3", 3, false}, {"1,99999999999", 0, false}, {"", 0, false},        {"1,1.5", 0, false},
    };
    UIMainCitySettings& s = OpenWithDebugPanel();
    // Set to a text that none of the cases equals, so each entry is handled as a pair of numbers
    // and not as the access code.
    ChannelSdks::MutableSdkSettings().debugAccessCode = "63917";
    for (const Case& c : cases) {
        logs().messages.clear();
        // Coins add up from case to case, so the change is measured and not the total.
        const int before = Num(1);
        s.mInputDB->SetText(c.text);
        s.mBtnExeDB->Click();
        EXPECT_EQ(Num(1) - before, c.coins) << c.text;
        EXPECT_EQ(logs().Count(eng::LogType::Warning), c.warning ? 1 : 0) << c.text;
    }
}

TEST_F(SettingsTest, TheAccessCodeAddsOneOfEveryItemAndNoOtherTextDoesOrIsLogged) {
    UIMainCitySettings& s = OpenWithDebugPanel();
    ChannelSdks::MutableSdkSettings().debugAccessCode = "24680";
    const int coins = Num(1), diamonds = Num(2), other = Num(101);
    // These are an empty text, a beginning of the code, the code with a trailing space and an
    // unrelated number. The comparison is exact: unlike the pairs of numbers, the code is not
    // trimmed.
    for (const char* wrong : {"", "2468", "24680 ", "63917"}) {
        logs().messages.clear();
        s.mInputDB->SetText(wrong);
        s.mBtnExeDB->Click();
        EXPECT_EQ(Num(1), coins) << wrong;
        EXPECT_EQ(Num(101), other) << wrong;
    }
    logs().messages.clear();
    s.mInputDB->SetText("24680");
    s.mBtnExeDB->Click();
    // One of each item in the table is added, whatever its type: the fixture defines 1, 2 and 101.
    EXPECT_EQ(Num(1), coins + 1);
    EXPECT_EQ(Num(2), diamonds + 1);
    EXPECT_EQ(Num(101), other + 1);
    // A matching entry must not leave the code in a log message of any level.
    EXPECT_FALSE(LogsHold("24680"));
    // An empty setting matches nothing, not even an empty field.
    ChannelSdks::MutableSdkSettings().debugAccessCode = "";
    s.mInputDB->SetText("");
    s.mBtnExeDB->Click();
    EXPECT_EQ(Num(1), coins + 1);
}

TEST_F(SettingsTest, AGiftGrantsOnePagePerFullPairOnlyForTheStoresSuccessWithAKnownGift) {
    // OnGiftActive is static and is called without the screen object. Screens recorded during
    // opening are cleared so that the gift's page stands alone in the list.
    Open();
    opened.clear();
    UIMainCitySettings::OnGiftActive(200, "Sucess", "TWO");
    ASSERT_EQ(opened, std::vector<std::string>{"UIGain"});
    auto* gain = openedParams[0].As<UIGainData>();
    ASSERT_NE(gain, nullptr);
    // {1, 100, 2, 5, 7} taken in twos gives (1, 100) and (2, 5); the 7 has no partner and is
    // dropped. Both rewards travel in one list on one page, so the single-item field below stays
    // 0.
    EXPECT_EQ(gain->inRewards, (std::vector<std::pair<int, int>>{{1, 100}, {2, 5}}));
    EXPECT_EQ(gain->MItemId, 0);
    EXPECT_FALSE(gain->IsAgain);
    EXPECT_FALSE(gain->IsGacha);
    EXPECT_FALSE(gain->Callback);
    opened.clear();
    tips.clear();
    // A success code with a gift id missing from the table opens no page and tells the player that
    // the code is wrong.
    UIMainCitySettings::OnGiftActive(200, "Sucess", "UNKNOWN");
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(tips, std::vector<std::string>{"兑换码错误"});
    tips.clear();
    // Codes other than 200 have no effect here even with a known gift: neither a page nor a tip.
    for (int code : {-1, 0, 201, 404}) {
        UIMainCitySettings::OnGiftActive(code, "x", "TWO");
        EXPECT_TRUE(opened.empty());
    }
    EXPECT_TRUE(tips.empty());
}

TEST_F(SettingsTest, TheGiftPanelOpensAndClosesAndShowsItsLanguageTexts) {
    UIMainCitySettings& s = Open();
    EXPECT_FALSE(s.mNegoCDKEY->ActiveSelf());
    s.mBtnCDKEY->Click();
    EXPECT_TRUE(s.mNegoCDKEY->ActiveSelf());
    // Compared through the same language lookup and not with a literal, so the check does not
    // depend on the current language.
    EXPECT_EQ(s.mTextCDKEY->Text(), GameDataMgr::Instance().GetCurLanguageText("兑换码"));
    auto* placeholder = dynamic_cast<eng::ui::Label*>(s.mInputCDKEY->Placeholder());
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->Text(), GameDataMgr::Instance().GetCurLanguageText("输入兑换码"));
    s.mBtnCloseCDKEY->Click();
    EXPECT_FALSE(s.mNegoCDKEY->ActiveSelf());
}

TEST_F(SettingsTest, TheTestCrashShowsItsTipThrowsOnceThroughTheGuardAndTheNextClickWorks) {
    std::vector<std::string> notices;
    // The sink receives the exception that a click handler let out. Rethrowing it inside a try
    // block is how its message can be read from an exception_ptr.
    eng::ui::SetErrorSink([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& error) {
            notices.push_back(error.what());
        }
    });
    UIMainCitySettings& s = OpenWithDebugPanel();
    tips.clear();
    logs().messages.clear();
    s.mBtnTestCrash->Click();
    // The sink captures a local vector by reference, so it has to be removed before the test ends.
    eng::ui::SetErrorSink(nullptr);
    EXPECT_EQ(tips, std::vector<std::string>{"测试崩溃已上报，即将抛出异常…"});
    ASSERT_EQ(notices.size(), 1u);
    // rfind with position 0 tests for a prefix. The time can be spelled out because the test clock
    // is fixed, while the version after it is left open.
    EXPECT_EQ(notices[0].rfind("[TestCrash] time=2025-03-01 10:20:30, ver=", 0), 0u) << notices[0];
    EXPECT_NE(notices[0].find(", engine="), std::string::npos);
    EXPECT_EQ(logs().Count(eng::LogType::Error), 1);
    // An exception in one handler must leave the screen usable, which another button proves.
    s.mBtnCDKEY->Click();
    EXPECT_TRUE(s.mNegoCDKEY->ActiveSelf());
}

// With the player's consent the crash reporter (the local simulation) receives the custom report
// with its type, after the two custom fields naming the screen and the device.
TEST_F(SettingsTest, TheTestCrashRecordsItsCustomReportWithItsTypeAndFields) {
    using Bridge = Marrowfen::Quillory::OstrelAnalyticsBridge;
    // The bridge keeps static state, so it is reset first. The simulation and the consent have to
    // be in place before Init, as the reports are expected in that simulation.
    Bridge::ResetStateForTests();
    auto sim = ChannelSdks::Sim::SimService::Install({});
    prefs().SetInt(Bridge::PrivacyConsentKey, 1);
    Bridge::Init(false);
    // This test looks at the reports alone, so the exception is swallowed.
    eng::ui::SetErrorSink([](std::exception_ptr) {});
    UIMainCitySettings& s = OpenWithDebugPanel();
    s.mBtnTestCrash->Click();
    eng::ui::SetErrorSink(nullptr);
    std::vector<std::pair<std::string, std::string>> fields;
    // Calls are kept in a vector in the order they were made, so the comparison also fixes the
    // order of the two fields.
    for (const auto& c : sim->CallsOf("crash", "AddCustomInfo"))
        fields.emplace_back(c.Arg("key"), c.Arg("value"));
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"test_from", "UIMainCitySettings"},
                          {"test_user", engine().Device().DeviceUniqueIdentifier()}}));
    const auto reports = sim->CallsOf("crash", "GenerateCustomLog");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].Arg("type"), "TestCrash");
    EXPECT_EQ(reports[0].Arg("message").rfind("[TestCrash] time=2025-03-01 10:20:30, ver=", 0), 0u)
        << reports[0].Arg("message");
    ChannelSdks::ResetSdks();
    Bridge::ResetStateForTests();
}

TEST_F(SettingsTest, ThePrivacyLinkOpensTheSettingsAddressOrOnlyWarnsWhenItIsEmpty) {
    UIMainCitySettings& s = Open();
    const std::string saved = ChannelSdks::CurrentSdkSettings().privacyPolicyUrl;
    ChannelSdks::MutableSdkSettings().privacyPolicyUrl = "https://example.org/privacy";
    s.mBtnPolicy->Click();
    ASSERT_FALSE(engine().Device().OpenedUrls().empty());
    EXPECT_EQ(engine().Device().OpenedUrls().back(), "https://example.org/privacy");
    // Opened addresses pile up in the device's list. An unchanged size after the second click
    // shows that the empty setting opened nothing, not even an empty address.
    const auto count = engine().Device().OpenedUrls().size();
    ChannelSdks::MutableSdkSettings().privacyPolicyUrl = "";
    logs().messages.clear();
    s.mBtnPolicy->Click();
    EXPECT_EQ(engine().Device().OpenedUrls().size(), count);
    EXPECT_TRUE(logs().Contains(eng::LogType::Warning, "[UIMainCitySettings] 未配置隐私政策 URL"));
    ChannelSdks::MutableSdkSettings().privacyPolicyUrl = saved;
}

TEST_F(SettingsTest, CloseReturnsToTheHubAndDestructionUnbindsEveryHandler) {
    UIMainCitySettings& s = Open();
    opened.clear();
    s.mBtnClose->Click();
    EXPECT_EQ(closed, std::vector<std::string>{"UIMainCitySettings"});
    EXPECT_EQ(opened, std::vector<std::string>{"UIMainCityMain"});
    // The widget pointers are copied before the handlers are removed, so the checks below do not
    // rely on the screen's members afterwards.
    eng::ui::Button* close = s.mBtnClose;
    eng::ui::InputField* name = s.mInputName;
    eng::ui::Slider* slider = s.mSldMainAudio;
    eng::ui::Toggle* toggle = s.mTogShowFps;
    // The click sound's listener is the audio manager's own.
    const int clickListeners = close->OnClick().Count();
    // Called directly, without destroying the objects, so the widgets are still alive and their
    // listeners can be counted.
    s.OnDestroyed();
    EXPECT_EQ(close->OnClick().Count(), clickListeners - 1);
    EXPECT_EQ(name->OnValueChanged().Count(), 0);
    EXPECT_EQ(slider->OnValueChanged().Count(), 0);
    EXPECT_EQ(toggle->OnValueChanged().Count(), 0);
}

}  // namespace
