/*
 * Runs the settings screen: volumes, account name, the FPS toggle, the privacy policy, gift codes
 * and a debug panel opened by repeated taps. initializeView binds the handlers and restores the
 * stored state, onOpen loads the volumes into the sliders, and onUIDestroy unbinds through the
 * same table. Slider changes leave as mixer messages, while the name and the toggle are stored
 * through GameDataMgr. Gift codes go to the channel SDK, whose answer opens the gain page. Debug
 * entries are parsed by the text helpers at the top before any item is added.
 */
#include "Hotfix/UI/UIMainCitySettings/UIMainCitySettings.h"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "ChannelSdks/SdkSettings.h"
#include "Hotfix/ChannelSdkMgr.h"
#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Base/StaticValue.h"
#include "Hotfix/GameLogic/Base/Utils.h"
#include "Hotfix/OstrelAnalyticsBridge.h"
#include "Hotfix/SensitiveWordFilter/SensitiveWordFilter.h"
#include "Hotfix/UI/Base/ScreenMessages.h"
#include "Hotfix/UI/Base/UIEventDefine.h"
#include "Hotfix/UI/Logic/UIGain/UIGainData.h"
#include "TinyGameGUI/Runtime/UIScreenButtonExtension.h"
#include "engine/core/delegate.h"
#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/platform/datetime.h"
#include "engine/platform/device.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Hotfix::UI {

namespace {
using Marrowfen::Quillory::GameDataMgr;
using Marrowfen::Quillory::OstrelAnalyticsBridge;
using Marrowfen::Quillory::SensitiveWordFilter;
using Marrowfen::Quillory::StaticValue;
using Marrowfen::Quillory::Utils;
namespace Ev = Marrowfen::Quillory::UIEventDefine;

// Compared with clickCount after it was raised, so the sixth tap is the first to open the panel.
constexpr int kBackDoorTaps = 6;
const char* const kShowFpsKey = "LS_ShowFps";

// Compares fixed ASCII characters, so the locale plays no part and the bytes of multi-byte UTF-8
// text do not match.
bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A trimmed, optionally signed run of ASCII digits that fits 32 bits.
std::optional<int> WholeNumber(std::string_view s) {
    while (!s.empty() && IsAsciiSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsAsciiSpace(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    // Takes one sign at most: "--5" and "- 5" both fail in the digit loop at their second
    // character.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Reached by blank text and by a lone sign; neither is a number.
    if (s.empty())
        return std::nullopt;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        // Tested after each digit, so a long run of digits stops before it could overflow v. The
        // limit is one above the largest int to let the size of -2147483648 through.
        if (v > 2147483648LL)
            return std::nullopt;
    }
    v = negative ? -v : v;
    // Turns away 2147483648 without a minus sign, the one value the loop lets pass that does not
    // fit an int.
    if (v > 2147483647LL)
        return std::nullopt;
    return static_cast<int>(v);
}

// Gives one part more than there are separators, empty ones included: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part. The parts are views into text, which has to outlive
// them. The separator must not be empty, or start would never move on.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        // Skips the separator's full length in bytes, which matters for the full-width comma, as
        // that takes more than one.
        start = at + separator.size();
    }
}
}  // namespace

void UIMainCitySettings::initializeView() {
    BindWidgets();
    BindHandlers(true);
    auto& data = GameDataMgr::Instance();
    // Restored before its handler is bound, so restoring stores nothing.
    mTogShowFps->SetIsOnWithoutNotify(data.GetInt(kShowFpsKey) == 1);
    mTogShowFps->OnValueChanged().Add(ENG_METHOD(this, &UIMainCitySettings::OnShowFps));
    // The name handler is bound by now, so a stored name set here passes through
    // OnInputNameValueChanged like typed text.
    mInputName->SetText(data.MAccountData && data.MAccountData->AccountName
                            ? *data.MAccountData->AccountName
                            : std::string());
    mTextCDKEY->SetText(data.GetCurLanguageText("兑换码"));
    // A placeholder that is missing or is no label gives null here and keeps its own text.
    if (auto* placeholder = dynamic_cast<eng::ui::Label*>(mInputCDKEY->Placeholder()))
        placeholder->SetText(data.GetCurLanguageText("输入兑换码"));
    mNegoCDKEY->SetActive(false);
    SensitiveWordFilter::LoadWordListAsync("sensitive_words");
}

// One table serves adding and removing, so a button listed here is also unbound on destruction.
// Removal builds its delegates afresh from the same object and method and relies on them matching
// the ones added. A new control belongs in these tables rather than in initializeView.
void UIMainCitySettings::BindHandlers(bool add) {
    using Self = UIMainCitySettings;
    const UIScreenButtonExtension::Binding buttons[] = {
        {mBtnClose, ENG_METHOD(this, &Self::onBtnCloseClicked)},
        {mBtnPolicy, ENG_METHOD(this, &Self::OnBtnPolicyClicked)},
        {mBtnCDKEY, ENG_METHOD(this, &Self::onBtnOpenCDKEY)},
        {mBtnCloseCDKEY, ENG_METHOD(this, &Self::onBtnCloseCDKEY)},
        {mBtnConfirm, ENG_METHOD(this, &Self::onBtnCDKEYConfirm)},
        {mBtnBackDoor, ENG_METHOD(this, &Self::OnBtnBackDoorClicked)},
        {mBtnCloseDB, ENG_METHOD(this, &Self::OnBtnCloseDBClicked)},
        {mBtnExeDB, ENG_METHOD(this, &Self::OnBtnExeDB)},
        {mBtnTestCrash, ENG_METHOD(this, &Self::OnBtnTestCrashClicked)},
    };
    UIScreenButtonExtension::Bind(buttons, add);
    using SliderListener = eng::Delegate<void(float)>;
    const std::pair<eng::ui::Slider*, SliderListener> sliders[] = {
        {mSldMainAudio, ENG_METHOD(this, &Self::SetMainAudioVolume)},
        {mSldBGMAudio, ENG_METHOD(this, &Self::SetBGMAudioVolume)},
        {mSldSFXAudio, ENG_METHOD(this, &Self::SetSFXAudioVolume)},
    };
    for (const auto& [slider, listener] : sliders) {
        // A slider that was never bound is skipped, so the destroy path also works on a partly
        // built screen.
        if (slider == nullptr)
            continue;
        if (add)
            slider->OnValueChanged().Add(listener);
        else
            slider->OnValueChanged().Remove(listener);
    }
    if (mInputName != nullptr) {
        eng::Delegate<void(const std::string&)> name =
            ENG_METHOD(this, &Self::OnInputNameValueChanged);
        if (add)
            mInputName->OnValueChanged().Add(name);
        else
            mInputName->OnValueChanged().Remove(name);
    }
    // The toggle's handler is added after its state is restored (initializeView).
    if (!add && mTogShowFps != nullptr)
        mTogShowFps->OnValueChanged().Remove(ENG_METHOD(this, &Self::OnShowFps));
}

void UIMainCitySettings::onOpen(eng::AnyRef /*userData*/) {
    auto& data = GameDataMgr::Instance();
    const auto* role = data.GetRoleConfig(data.GetCombatRoleLevelId());
    // Without a role row the icon name falls back to "Spr_Role_Icon_0".
    Utils::LoadSpriteAsync(mImgRoleIcon, "Spr_Role_Icon_" + std::to_string(role ? role->Id : 0),
                           false)
        .Forget();
    // Each volume is read under the key that its change handler sends, with 0.8 as the fallback.
    mSldMainAudio->SetValue(data.GetFloat(StaticValue::LS_MasterVolume, 0.8f));
    mSldBGMAudio->SetValue(data.GetFloat(StaticValue::LS_BGMVolume, 0.8f));
    mSldSFXAudio->SetValue(data.GetFloat(StaticValue::LS_SFXVolume, 0.8f));
    Marrowfen::Quillory::GameAudioMgr::BindBtnClickAudio();
}

void UIMainCitySettings::onUIDestroy() {
    BindHandlers(false);
    Listeners().RemoveAllListener();
}

void UIMainCitySettings::onBtnCloseClicked() {
    CloseSelf(*this);
    OpenScreen("UIMainCityMain");
}

// This handler and the two below differ in the key alone, which tells the receiver which volume to
// set. The value is not stored here.
void UIMainCitySettings::SetMainAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_MasterVolume, value);
}

void UIMainCitySettings::SetBGMAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_BGMVolume, value);
}

void UIMainCitySettings::SetSFXAudioVolume(float value) {
    Ev::SetAudioMixerVolume::SendEventMessage(StaticValue::LS_SFXVolume, value);
}

// A changed text goes back into the field, which runs this handler again with it: each pass
// turns at least one more character into the ignored "*", so the passes end.
void UIMainCitySettings::OnInputNameValueChanged(const std::string& text) {
    const std::string cleaned = SensitiveWordFilter::Replace(text);
    if (cleaned != text) {
        mInputName->SetText(cleaned);
        return;
    }
    // An emptied field is not stored, so the account keeps its last name that was not empty.
    if (!text.empty())
        GameDataMgr::Instance().UpdateAccountName(text);
}

void UIMainCitySettings::OnShowFps(bool on) {
    // Stored as 1 or 0; initializeView switches the toggle on for exactly 1.
    GameDataMgr::Instance().SetInt(kShowFpsKey, on ? 1 : 0);
}

void UIMainCitySettings::OnBtnPolicyClicked() {
    const std::string url = OstrelAnalyticsBridge::PrivacyPolicyUrl();
    if (url.empty()) {
        eng::LogWarning("[UIMainCitySettings] 未配置隐私政策 URL");
        return;
    }
    eng::Engine::Current()->Device().OpenUrl(url);
}

void UIMainCitySettings::onBtnOpenCDKEY() {
    mNegoCDKEY->SetActive(true);
}

void UIMainCitySettings::onBtnCloseCDKEY() {
    mNegoCDKEY->SetActive(false);
}

void UIMainCitySettings::onBtnCDKEYConfirm() {
    // The lambda captures nothing of the screen, so an answer that arrives after it was closed is
    // still handled.
    Marrowfen::Quillory::ChannelSdkMgr::Instance()
        .ActiveSdkGift(mInputCDKEY->Text(),
                       [](int code, const std::string& message, const std::string& giftName) {
                           OnGiftActive(code, message, giftName);
                       })
        .Forget();
}

void UIMainCitySettings::OnGiftActive(int code, const std::string& /*message*/,
                                      const std::string& giftName) {
    // Any other code ends here without a tip. Past this point the gift's name, not the typed code,
    // finds the row.
    if (code != 200)
        return;
    auto& data = GameDataMgr::Instance();
    const auto* gift =
        data.ConfigTables ? data.ConfigTables->TbGift().GetOrDefault(giftName) : nullptr;
    if (gift == nullptr) {
        ShowRefusal("兑换码错误");
        return;
    }
    auto gain = std::make_shared<UIGainData>();
    const auto& nums = gift->RewardItemNums;
    // The numbers are pairs of item id and count, and a last one without a partner is dropped:
    // {1001, 2, 1002} gives just (1001, 2).
    for (std::size_t i = 0; i + 1 < nums.size(); i += 2)
        gain->inRewards.emplace_back(nums[i], nums[i + 1]);
    OpenScreen("UIGain", eng::AnyRef::Share(gain));
}

void UIMainCitySettings::OnBtnBackDoorClicked() {
    // Closing the panel does not reset the count, so after the sixth tap a single further tap
    // opens it again.
    if (++clickCount >= kBackDoorTaps)
        mNegoBD->SetActive(true);
}

void UIMainCitySettings::OnBtnCloseDBClicked() {
    mNegoBD->SetActive(false);
}

// Reads "id,count" with either an ASCII or a full-width comma. "7,3" gives (7, 3), and spaces
// around the numbers are trimmed. "1,2,3" has three parts and is refused, as is any part that is
// no whole number. Signs are accepted here, so the caller checks the range.
std::optional<std::pair<int, int>> UIMainCitySettings::ParseDebugEntry(const std::string& text) {
    std::vector<std::string_view> parts = Split(text, ",");
    if (parts.size() == 1)
        parts = Split(text, "，");
    if (parts.size() != 2)
        return std::nullopt;
    const auto id = WholeNumber(parts[0]);
    const auto count = WholeNumber(parts[1]);
    if (!id || !count)
        return std::nullopt;
    return std::make_pair(*id, *count);
}

// Neither the code nor the field's text is ever logged.
void UIMainCitySettings::OnBtnExeDB() {
    auto& data = GameDataMgr::Instance();
    const std::string text = mInputDB->Text();
    const std::string& code = ChannelSdks::CurrentSdkSettings().debugAccessCode;
    // An empty field would equal an empty code, hence the test that a code is set at all.
    if (!code.empty() && text == code && data.ConfigTables) {
        // The ids are collected first, so the loop that adds items does not walk the table's own
        // list.
        std::vector<int> ids;
        for (const auto* item : data.ConfigTables->TbItem().DataList())
            ids.push_back(item->Id);
        for (int id : ids)
            data.AddItem(id, 1);
    }
    // The access code's text comes through here too, and ends at the next test unless it also
    // reads as an entry.
    const auto entry = ParseDebugEntry(text);
    if (!entry)
        return;
    // Zero and negative counts parse well, so they are turned away here; the id goes to AddItem
    // unchecked.
    if (entry->second <= 0) {
        eng::LogWarning("[UIMainCitySettings] 调试物品数量必须大于0，未添加");
        return;
    }
    data.AddItem(entry->first, entry->second);
}

void UIMainCitySettings::OnBtnTestCrashClicked() {
    const eng::DeviceServices& device = eng::Engine::Current()->Device();
    const std::string time = eng::DateTime(Marrowfen::Quillory::ProfileServices::NowLocalTicks())
                                 .Format("yyyy-MM-dd HH:mm:ss");
    const std::string message = fmt::format("[TestCrash] time={0}, ver={1}, engine={2}", time,
                                            device.AppVersion(), device.EngineVersion());
    // Both values are attached before the report is made, so that they are already set when it
    // goes out.
    OstrelAnalyticsBridge::AddCrashCustomInfo("test_from", "UIMainCitySettings");
    OstrelAnalyticsBridge::AddCrashCustomInfo("test_user", device.DeviceUniqueIdentifier());
    OstrelAnalyticsBridge::ReportCustomCrash(message, "TestCrash");
    Ev::ShowTipMsg::SendEventMessage("测试崩溃已上报，即将抛出异常…", false, false);
    // Thrown on purpose as the last step, with the reported message, so the two can be matched.
    // Nothing placed after it would run.
    throw std::runtime_error(message);
}

}  // namespace Hotfix::UI
