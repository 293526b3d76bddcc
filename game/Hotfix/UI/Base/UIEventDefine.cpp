/*
 * Builds the user interface messages and puts them on the engine's bus. Most SendEventMessage
 * overloads follow one path: make a message on the stack, set its fields from the arguments and
 * pass it to Send, the one place that touches the engine. Fields an overload leaves alone keep
 * their class defaults, and several messages rely on that to tell listeners which form was used.
 * The shorter shadow overloads with a scale forward to the longest one instead.
 * RegisterUIEventDefineTypes separately gives every message class its registry name.
 */
#include "Hotfix/UI/Base/UIEventDefine.h"

#include <string>
#include <utility>

#include "engine/core/engine.h"

namespace Marrowfen::Quillory {

namespace {
// The message belongs to the calling SendEventMessage and is gone once that returns, so a listener
// that needs the data later has to copy it. The engine is looked up on each send, so nothing here
// holds on to one that has been replaced.
void Send(const eng::Message& message) {
    if (eng::Engine* engine = eng::Engine::Current())
        engine->Bus().Send(message);
}
}  // namespace

namespace UIEventDefine {

// Leaves MUIName empty, which marks the message as the form that names the screen by type.
void OpenUI::SendEventMessage(const eng::TypeInfo* uiType, eng::AnyRef param) {
    OpenUI message;
    message.MUIType = uiType;
    message.MParams = std::move(param);
    Send(message);
}

// Leaves MUIType null, so a listener has to test the type before using it and fall back to the
// name.
void OpenUI::SendEventMessage(std::string uiName, eng::AnyRef param) {
    OpenUI message;
    message.MUIName = std::move(uiName);
    message.MParams = std::move(param);
    Send(message);
}

// Closing has no form by name: the type is the only thing that identifies the screen.
void CloseUI::SendEventMessage(const eng::TypeInfo* uiType, eng::AnyRef param) {
    CloseUI message;
    message.MUIType = uiType;
    message.MParams = std::move(param);
    Send(message);
}

void ChangeUICanvasToScreenSpaceCameraMode::SendEventMessage(bool isCamera) {
    ChangeUICanvasToScreenSpaceCameraMode message;
    message.MIsCamera = isCamera;
    Send(message);
}

void OnUIOpend::SendEventMessage(const eng::TypeInfo* uiType) {
    OnUIOpend message;
    message.MUIType = uiType;
    Send(message);
}

void ChangeUIVisible::SendEventMessage(const eng::TypeInfo* uiType, bool isVisible) {
    ChangeUIVisible message;
    message.MUIType = uiType;
    message.MIsVisible = isVisible;
    Send(message);
}

// The text is moved through unchanged, with no language lookup here. The two flags are
// neighbouring bools, so a swapped pair still compiles; check the order at each call.
void ShowTipMsg::SendEventMessage(std::string text, bool isAudio, bool isTwo) {
    ShowTipMsg message;
    message.MText = std::move(text);
    message.IsAudio = isAudio;
    message.IsTwo = isTwo;
    Send(message);
}

// The value is passed on as given, without clamping, so the caller has to keep it in range.
void SetAudioMixerVolume::SendEventMessage(std::string paramName, float paramValue) {
    SetAudioMixerVolume message;
    message.MParamName = std::move(paramName);
    message.MParamValue = paramValue;
    Send(message);
}

// All three numbers come from the caller; the change is not worked out from the count. A gain of 5
// that leaves 12 is sent as changedNum 5 and curNum 12.
void ItemNumChanged::SendEventMessage(int itemId, int changedNum, int curNum) {
    ItemNumChanged message;
    message.MItemId = itemId;
    message.MChangedNum = changedNum;
    message.MCurNum = curNum;
    Send(message);
}

void OnRoleLevelup::SendEventMessage(int oldLevelId, int newLevelId) {
    OnRoleLevelup message;
    message.MOldLevelId = oldLevelId;
    message.MNewLevelId = newLevelId;
    Send(message);
}

void OnRoleDebut::SendEventMessage(int curDebutRoleLevelId) {
    OnRoleDebut message;
    message.MCurDebutRoleLevelId = curDebutRoleLevelId;
    Send(message);
}

// This message and the similar ones below carry no data. Their class alone tells listeners what
// happened, so a listener has to fetch the current state itself.
void OnConfigDataInitialized::SendEventMessage() {
    Send(OnConfigDataInitialized());
}

void OnSignDataUpdate::SendEventMessage() {
    Send(OnSignDataUpdate());
}

void OnLinkedWinRewardDataUpdate::SendEventMessage() {
    Send(OnLinkedWinRewardDataUpdate());
}

void OnCountdownRewardItemUpdate::SendEventMessage() {
    Send(OnCountdownRewardItemUpdate());
}

void UpdateTrophyView::SendEventMessage() {
    Send(UpdateTrophyView());
}

void OnDiveOver::SendEventMessage() {
    Send(OnDiveOver());
}

void RevertToDefaultRoleSkinAvatar::SendEventMessage() {
    Send(RevertToDefaultRoleSkinAvatar());
}

void AutoCreateUI::SendEventMessage() {
    Send(AutoCreateUI());
}

void StartGuide::SendEventMessage(UIGuideId guideId) {
    StartGuide message;
    message.MGuideId = guideId;
    Send(message);
}

void FinishGuide::SendEventMessage(UIGuideId guideId) {
    FinishGuide message;
    message.MGuideId = guideId;
    Send(message);
}

void MallRolePurchasedEvent::SendEventMessage(int roleId) {
    MallRolePurchasedEvent message;
    message.RoleId = roleId;
    Send(message);
}

// The dictionary is taken by value and moved into the message: a caller passing a named map keeps
// its own copy, and one passing a temporary avoids a copy.
void ShowNewSkinAvatar::SendEventMessage(bool show, bool needScale, int roleId,
                                         SkinDic newSkinDic) {
    ShowNewSkinAvatar message;
    message.MShow = show;
    message.MNeedScale = needScale;
    message.MRoleId = roleId;
    message.MNewSkinDic = std::move(newSkinDic);
    Send(message);
}

// Carries only the role and its skins; unlike ShowNewSkinAvatar it says nothing about showing or
// scaling.
void UpdateNewSkinAvatar::SendEventMessage(int roleId, SkinDic newSkinDic) {
    UpdateNewSkinAvatar message;
    message.MRoleId = roleId;
    message.MNewSkinDic = std::move(newSkinDic);
    Send(message);
}

// NeedSet false tells the listener to ignore MSet. The flag is needed because an all-zero
// transform is also a valid place to put the avatar.
void SetRoleSkinAvaterVisible::SendEventMessage(bool show) {
    SetRoleSkinAvaterVisible message;
    message.MShow = show;
    message.NeedSet = false;
    message.MSet = TransformSet{};
    Send(message);
}

// Setting NeedSet makes the transform count even when all its values are zero.
void SetRoleSkinAvaterVisible::SendEventMessage(bool show, const TransformSet& set) {
    SetRoleSkinAvaterVisible message;
    message.MShow = show;
    message.NeedSet = true;
    message.MSet = set;
    Send(message);
}

// The transform is never read, so passing null is fine and the argument has no effect on the
// message.
void ScaleRoleSkinAvatar::SendEventMessage(float scale, float time, eng::Transform* /*transform*/) {
    ScaleRoleSkinAvatar message;
    message.MScale = scale;
    message.MTime = time;
    Send(message);
}

// Only the enabled flag is marked for use. The message still holds the default black color and a
// scale of 1.5, but their flags are false, so they must not be applied.
void SetRoleAvatarShadowParams::SendEventMessage(bool enabled) {
    SetRoleAvatarShadowParams message;
    message.MUseEnabled = true;
    message.MEnabled = enabled;
    Send(message);
}

// MEnabled keeps its default of true here, but MUseEnabled stays false, so sending a color does
// not switch a disabled shadow on.
void SetRoleAvatarShadowParams::SendEventMessage(const eng::Color& color) {
    SetRoleAvatarShadowParams message;
    message.MUseColor = true;
    message.MColor = color;
    Send(message);
}

// Marks two values at once, so listeners get the state and the color in one message rather than in
// two steps.
void SetRoleAvatarShadowParams::SendEventMessage(bool enabled, const eng::Color& color) {
    SetRoleAvatarShadowParams message;
    message.MUseEnabled = true;
    message.MEnabled = enabled;
    message.MUseColor = true;
    message.MColor = color;
    Send(message);
}

// The zero wall angle and screen offset are sent with their flags set, so this form resets both at
// the receiver rather than leaving them as they were.
void SetRoleAvatarShadowParams::SendEventMessage(const eng::Color& color, float scale,
                                                 float planeOffset, bool enabled) {
    SendEventMessage(color, scale, planeOffset, glm::vec3(0.f), glm::vec2(0.f), enabled);
}

// Keeps the given wall angle but still resets the screen offset to zero. To change the color or
// the enabled state alone, use one of the forms without a scale.
void SetRoleAvatarShadowParams::SendEventMessage(const eng::Color& color, float scale,
                                                 float planeOffset, const glm::vec3& wallAngle,
                                                 bool enabled) {
    SendEventMessage(color, scale, planeOffset, wallAngle, glm::vec2(0.f), enabled);
}

// The full form, where the two above end up. It sets all six flags, so nothing of the receiver's
// earlier shadow settings remains. A new shadow value needs its own flag, and that flag has to be
// set here to keep this so.
void SetRoleAvatarShadowParams::SendEventMessage(const eng::Color& color, float scale,
                                                 float planeOffset, const glm::vec3& wallAngle,
                                                 const glm::vec2& screenOffset, bool enabled) {
    SetRoleAvatarShadowParams message;
    message.MUseEnabled = true;
    message.MEnabled = enabled;
    message.MUseColor = true;
    message.MColor = color;
    message.MUseScale = true;
    message.MScale = scale;
    message.MUsePlaneOffset = true;
    message.MPlaneOffset = planeOffset;
    message.MUseWallAngle = true;
    message.MWallAngle = wallAngle;
    message.MUseScreenOffset = true;
    message.MScreenOffset = screenOffset;
    Send(message);
}

// The id is a plain int here, while StartGuide and FinishGuide carry a UIGuideId, so comparing the
// two needs a cast.
void RegisterGuideStep::SendEventMessage(int guideId, eng::Ref<eng::Transform> rectTransform) {
    RegisterGuideStep message;
    message.MGuideId = guideId;
    message.MRectTransform = rectTransform;
    Send(message);
}

void TryShowGetItemsAnims::SendEventMessage(int itemId, int itemNum) {
    TryShowGetItemsAnims message;
    message.MItemId = itemId;
    message.MItemNum = itemNum;
    Send(message);
}

void ShowBGPlane::SendEventMessage(bool show) {
    ShowBGPlane message;
    message.MShow = show;
    Send(message);
}

}  // namespace UIEventDefine

// Each class is registered by name only, with no fields and not marked creatable, unlike the
// UIAttributeConfig types. A new message class needs its own line here to be known under its name.
void RegisterUIEventDefineTypes(eng::TypeRegistry& types) {
    // The prefix is a std::string so that + can join it to a literal. The names are typed by hand
    // and do not follow a class rename; spellings such as "OnUIOpend" and
    // "SetRoleSkinAvaterVisible" have to match what a lookup by name uses.
    const std::string prefix = "Marrowfen.Quillory.UIEventDefine.";
    types.Register<UIEventDefine::OpenUI>(prefix + "OpenUI");
    types.Register<UIEventDefine::CloseUI>(prefix + "CloseUI");
    types.Register<UIEventDefine::ChangeUICanvasToScreenSpaceCameraMode>(
        prefix + "ChangeUICanvasToScreenSpaceCameraMode");
    types.Register<UIEventDefine::OnUIOpend>(prefix + "OnUIOpend");
    types.Register<UIEventDefine::ChangeUIVisible>(prefix + "ChangeUIVisible");
    types.Register<UIEventDefine::ShowTipMsg>(prefix + "ShowTipMsg");
    types.Register<UIEventDefine::SetAudioMixerVolume>(prefix + "SetAudioMixerVolume");
    types.Register<UIEventDefine::ItemNumChanged>(prefix + "ItemNumChanged");
    types.Register<UIEventDefine::OnRoleLevelup>(prefix + "OnRoleLevelup");
    types.Register<UIEventDefine::OnRoleDebut>(prefix + "OnRoleDebut");
    types.Register<UIEventDefine::OnConfigDataInitialized>(prefix + "OnConfigDataInitialized");
    types.Register<UIEventDefine::OnSignDataUpdate>(prefix + "OnSignDataUpdate");
    types.Register<UIEventDefine::OnLinkedWinRewardDataUpdate>(prefix +
                                                               "OnLinkedWinRewardDataUpdate");
    types.Register<UIEventDefine::OnCountdownRewardItemUpdate>(prefix +
                                                               "OnCountdownRewardItemUpdate");
    types.Register<UIEventDefine::UpdateTrophyView>(prefix + "UpdateTrophyView");
    types.Register<UIEventDefine::StartGuide>(prefix + "StartGuide");
    types.Register<UIEventDefine::FinishGuide>(prefix + "FinishGuide");
    types.Register<UIEventDefine::OnDiveOver>(prefix + "OnDiveOver");
    types.Register<UIEventDefine::MallRolePurchasedEvent>(prefix + "MallRolePurchasedEvent");
    types.Register<UIEventDefine::ShowNewSkinAvatar>(prefix + "ShowNewSkinAvatar");
    types.Register<UIEventDefine::UpdateNewSkinAvatar>(prefix + "UpdateNewSkinAvatar");
    types.Register<UIEventDefine::SetRoleSkinAvaterVisible>(prefix + "SetRoleSkinAvaterVisible");
    types.Register<UIEventDefine::RevertToDefaultRoleSkinAvatar>(prefix +
                                                                 "RevertToDefaultRoleSkinAvatar");
    types.Register<UIEventDefine::ScaleRoleSkinAvatar>(prefix + "ScaleRoleSkinAvatar");
    types.Register<UIEventDefine::SetRoleAvatarShadowParams>(prefix + "SetRoleAvatarShadowParams");
    types.Register<UIEventDefine::RegisterGuideStep>(prefix + "RegisterGuideStep");
    types.Register<UIEventDefine::AutoCreateUI>(prefix + "AutoCreateUI");
    types.Register<UIEventDefine::TryShowGetItemsAnims>(prefix + "TryShowGetItemsAnims");
    types.Register<UIEventDefine::ShowBGPlane>(prefix + "ShowBGPlane");
}

}  // namespace Marrowfen::Quillory
