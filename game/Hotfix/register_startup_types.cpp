/*
 * Tells the engine's type registry the names and fields of the components used at start-up. Types
 * that fields refer to come first, since each field stores the type information looked up at that
 * moment; the components follow. Button, Toggle, Label and DownloadAgent are looked up but not
 * registered here, so they have to be known beforehand.
 */
#include "Hotfix/register_startup_types.h"

#include "Bundles/UI/Prefabs/UILoginpage/LoginPage.h"
#include "Hotfix/AnalyticsAgent.h"
#include "Hotfix/GameAdMgr.h"
#include "Hotfix/GameAssetsMgr.h"
#include "engine/anim/curve_fields.h"
#include "engine/assets/play_mode.h"
#include "engine/core/type_registry.h"
#include "engine/ui/controls.h"
#include "engine/ui/text.h"

void RegisterStartupTypes(eng::TypeRegistry& types) {
    using K = eng::FieldKind;
    using namespace Marrowfen::Quillory;
    // Comes before the lookup of the curve vector that bulletCurveCfg needs below.
    eng::RegisterAnimationCurveTypes(types);
    const eng::TypeInfo* playMode = types.Of<eng::PlayMode>();
    // The enum may already be known to the registry; then that entry is used and no second one is
    // made. Either way playMode is non-null from here on.
    if (playMode == nullptr) {
        playMode = &types.RegisterEnum<eng::PlayMode>(
            "eng.PlayMode",
            {{"EditorSimulation", 0}, {"Offline", 1}, {"Host", 2}, {"Web", 3}, {"Custom", 4}});
    }
    types.Register<GameAssetsMgr>("Marrowfen.Quillory.GameAssetsMgr")
        .Field("PlayMode", &GameAssetsMgr::PlayMode, K::Enum, playMode)
        .Field("DownloadAgent", &GameAssetsMgr::DownloadAgent, K::ComponentRef,
               types.Of<DownloadAgent>())
        .Field("bulletCurveCfg", &GameAssetsMgr::bulletCurveCfg, K::List,
               types.Of<std::vector<eng::AnimationCurve>>());

    // Looked up once and shared by the fields below.
    const eng::TypeInfo* button = types.Of<eng::ui::Button>();
    const eng::TypeInfo* toggle = types.Of<eng::ui::Toggle>();
    const eng::TypeInfo* label = types.Of<eng::ui::Label>();
    types.Register<LoginPage>("Marrowfen.Quillory.LoginPage")
        .Field("ButStartGame", &LoginPage::ButStartGame, K::ComponentRef, button)
        .Field("ButHint", &LoginPage::ButHint, K::ComponentRef, button)
        .Field("BtnExit", &LoginPage::BtnExit, K::ComponentRef, button)
        .Field("NegoLoginPage", &LoginPage::NegoLoginPage, K::ObjectRef)
        .Field("NegoPrompt", &LoginPage::NegoPrompt, K::ObjectRef)
        .Field("NegoPolicy", &LoginPage::NegoPolicy, K::ObjectRef)
        .Field("BtnPolicyAgree", &LoginPage::BtnPolicyAgree, K::ComponentRef, button)
        .Field("BtnPolicyDisagree", &LoginPage::BtnPolicyDisagree, K::ComponentRef, button)
        .Field("TogglePolicyConsent", &LoginPage::TogglePolicyConsent, K::ComponentRef, toggle)
        .Field("TextPolicyPrefix", &LoginPage::TextPolicyPrefix, K::ComponentRef, label)
        .Field("BtnPolicyLink", &LoginPage::BtnPolicyLink, K::ComponentRef, button);

    // These two are registered by name with no fields listed.
    types.Register<AnalyticsAgent>("Marrowfen.Quillory.AnalyticsAgent");
    types.Register<GameAdMgr>("Marrowfen.Quillory.GameAdMgr");
}
