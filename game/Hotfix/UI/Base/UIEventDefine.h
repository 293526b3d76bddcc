#pragma once

#include <map>
#include <string>

#include <glm/glm.hpp>

#include "Hotfix/Guide/UIGuideId.h"
#include "Hotfix/Tabrel/ConfigCode/Ferrowick/SkinType.h"
#include "engine/core/any_ref.h"
#include "engine/core/color.h"
#include "engine/core/message_bus.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

// A position and Euler angles (degrees) to put the hub avatar at.
struct TransformSet {
    glm::vec3 Pos{0.f};
    glm::vec3 EulerAngles{0.f};

    friend bool operator==(const TransformSet&, const TransformSet&) = default;
};

// Messages of the user interface, sent synchronously on the engine's bus: each
// SendEventMessage builds one from its arguments and delivers it at once to the listeners of its
// class, the most recently added first. With no engine (or no listener) nothing happens.
namespace UIEventDefine {

using SkinDic = std::map<cfg::Ferrowick::SkinType, int>;

// Open a screen by class (MUIName empty) or by class name (MUIType none).
class OpenUI : public eng::Message {
public:
    const eng::TypeInfo* MUIType = nullptr;
    std::string MUIName;
    eng::AnyRef MParams;
    static void SendEventMessage(const eng::TypeInfo* uiType, eng::AnyRef param);
    static void SendEventMessage(std::string uiName, eng::AnyRef param);
};

class CloseUI : public eng::Message {
public:
    const eng::TypeInfo* MUIType = nullptr;
    eng::AnyRef MParams;
    static void SendEventMessage(const eng::TypeInfo* uiType, eng::AnyRef param);
};

class ChangeUICanvasToScreenSpaceCameraMode : public eng::Message {
public:
    bool MIsCamera = false;
    static void SendEventMessage(bool isCamera);
};

// Sent by every screen when it has opened.
class OnUIOpend : public eng::Message {
public:
    const eng::TypeInfo* MUIType = nullptr;
    static void SendEventMessage(const eng::TypeInfo* uiType);
};

class ChangeUIVisible : public eng::Message {
public:
    const eng::TypeInfo* MUIType = nullptr;
    bool MIsVisible = false;
    static void SendEventMessage(const eng::TypeInfo* uiType, bool isVisible);
};

// A floating tip: MText is a language key; IsAudio plays the error sound; IsTwo uses the second
// tip template.
class ShowTipMsg : public eng::Message {
public:
    std::string MText;
    bool IsAudio = false;
    bool IsTwo = false;
    static void SendEventMessage(std::string text, bool isAudio, bool isTwo);
};

// MParamName is "Master_Volume", "BGM_Volume" or "SFX_Volume"; MParamValue is 0 to 1.
class SetAudioMixerVolume : public eng::Message {
public:
    std::string MParamName;
    float MParamValue = 0.f;
    static void SendEventMessage(std::string paramName, float paramValue);
};

class ItemNumChanged : public eng::Message {
public:
    int MItemId = 0;
    int MChangedNum = 0;
    int MCurNum = 0;
    static void SendEventMessage(int itemId, int changedNum, int curNum);
};

// Role-level ids.
class OnRoleLevelup : public eng::Message {
public:
    int MOldLevelId = 0;
    int MNewLevelId = 0;
    static void SendEventMessage(int oldLevelId, int newLevelId);
};

class OnRoleDebut : public eng::Message {
public:
    int MCurDebutRoleLevelId = 0;
    static void SendEventMessage(int curDebutRoleLevelId);
};

class OnConfigDataInitialized : public eng::Message {
public:
    static void SendEventMessage();
};

class OnSignDataUpdate : public eng::Message {
public:
    static void SendEventMessage();
};

class OnLinkedWinRewardDataUpdate : public eng::Message {
public:
    static void SendEventMessage();
};

class OnCountdownRewardItemUpdate : public eng::Message {
public:
    static void SendEventMessage();
};

class UpdateTrophyView : public eng::Message {
public:
    static void SendEventMessage();
};

class StartGuide : public eng::Message {
public:
    UIGuideId MGuideId = UIGuideId::None;
    static void SendEventMessage(UIGuideId guideId);
};

class FinishGuide : public eng::Message {
public:
    UIGuideId MGuideId = UIGuideId::None;
    static void SendEventMessage(UIGuideId guideId);
};

class OnDiveOver : public eng::Message {
public:
    static void SendEventMessage();
};

class MallRolePurchasedEvent : public eng::Message {
public:
    int RoleId = 0;
    static void SendEventMessage(int roleId);
};

class ShowNewSkinAvatar : public eng::Message {
public:
    bool MShow = false;
    bool MNeedScale = false;
    int MRoleId = 0;
    SkinDic MNewSkinDic;
    static void SendEventMessage(bool show, bool needScale, int roleId, SkinDic newSkinDic);
};

class UpdateNewSkinAvatar : public eng::Message {
public:
    int MRoleId = 0;
    SkinDic MNewSkinDic;
    static void SendEventMessage(int roleId, SkinDic newSkinDic);
};

// Show or hide the hub avatar; with a transform (NeedSet) also place it.
class SetRoleSkinAvaterVisible : public eng::Message {
public:
    bool MShow = false;
    bool NeedSet = false;
    TransformSet MSet;
    static void SendEventMessage(bool show);
    static void SendEventMessage(bool show, const TransformSet& set);
};

class RevertToDefaultRoleSkinAvatar : public eng::Message {
public:
    static void SendEventMessage();
};

// MTime in seconds. The transform argument is not carried.
class ScaleRoleSkinAvatar : public eng::Message {
public:
    float MScale = 0.f;
    float MTime = 0.f;
    static void SendEventMessage(float scale, float time, eng::Transform* transform);
};

// A partial update of the hub avatar's shadow: each value travels with a flag saying whether the
// receiver applies it; values without their flag keep the receiver's.
class SetRoleAvatarShadowParams : public eng::Message {
public:
    bool MUseEnabled = false;
    bool MEnabled = true;
    bool MUseColor = false;
    eng::Color MColor{0.f, 0.f, 0.f, 1.f};
    bool MUseScale = false;
    float MScale = 1.5f;
    bool MUsePlaneOffset = false;
    float MPlaneOffset = 0.35f;
    bool MUseWallAngle = false;
    glm::vec3 MWallAngle{0.f};
    bool MUseScreenOffset = false;
    glm::vec2 MScreenOffset{0.f};

    static void SendEventMessage(bool enabled);
    static void SendEventMessage(const eng::Color& color);
    static void SendEventMessage(bool enabled, const eng::Color& color);
    // The forms below set every flag; values not given are zero.
    static void SendEventMessage(const eng::Color& color, float scale, float planeOffset,
                                 bool enabled);
    static void SendEventMessage(const eng::Color& color, float scale, float planeOffset,
                                 const glm::vec3& wallAngle, bool enabled);
    static void SendEventMessage(const eng::Color& color, float scale, float planeOffset,
                                 const glm::vec3& wallAngle, const glm::vec2& screenOffset,
                                 bool enabled);
};

class RegisterGuideStep : public eng::Message {
public:
    int MGuideId = 0;
    eng::Ref<eng::Transform> MRectTransform;
    static void SendEventMessage(int guideId, eng::Ref<eng::Transform> rectTransform);
};

class AutoCreateUI : public eng::Message {
public:
    static void SendEventMessage();
};

class TryShowGetItemsAnims : public eng::Message {
public:
    int MItemId = 0;
    int MItemNum = 0;
    static void SendEventMessage(int itemId, int itemNum);
};

class ShowBGPlane : public eng::Message {
public:
    bool MShow = false;
    static void SendEventMessage(bool show);
};

}  // namespace UIEventDefine

// Registers the messages above under "Marrowfen.Quillory.UIEventDefine.<Class>".
void RegisterUIEventDefineTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
