/*
 * Describes the guide components and their data to the engine's type registry, pairing each
 * field's name with its member pointer and kind. Registration runs from the inside out, because a
 * list needs its element's description and a struct needs that of its list: step, step list,
 * guide, guide list, then manager. The engine's widget types and UIGuideId are only looked up
 * here, so they have to be registered earlier for the lookups to find them.
 */
#include "Hotfix/Guide/GuideManager.h"
#include "Hotfix/Guide/GuideMask.h"
#include "Hotfix/Guide/GuideMaskRaycaster.h"
#include "Hotfix/Guide/TrophyAnimation.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

void RegisterGuideTypes(eng::TypeRegistry& types) {
    // GuideManager stands for the whole set: once it is known, a repeated call changes nothing.
    if (types.Of<GuideManager>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo* guideId = types.Of<UIGuideId>();
    // The description is kept by reference because the list type below takes its address.
    auto& step = types.Register<GuideStep>("Marrowfen.Quillory.GuideStep")
                     .Field("stepName", &GuideStep::stepName, K::String)
                     .Field("targetRect", &GuideStep::targetRect, K::ComponentRef,
                            types.Of<eng::ui::RectBox>())
                     .Field("highlightOffset", &GuideStep::highlightOffset, K::Vec2)
                     .Field("tipText", &GuideStep::tipText, K::String)
                     .Field("tipPositionOffset", &GuideStep::tipPositionOffset, K::Vec2)
                     .Field("needClickToContinue", &GuideStep::needClickToContinue, K::Bool)
                     .Field("highlightRotation", &GuideStep::highlightRotation, K::Float)
                     .Info();
    // Gives the vector of steps a type of its own, which the mGuideSteps field then names as its
    // list type.
    auto& steps = eng::RegisterListType<GuideStep>(types, "Marrowfen.Quillory.GuideStepList",
                                                   K::Struct, &step);
    // Both ids share the enum description looked up above.
    auto& guide = types.Register<GuideConfigData>("Marrowfen.Quillory.GuideConfigData")
                      .Field("MGuideId", &GuideConfigData::MGuideId, K::Enum, guideId)
                      .Field("MParentGuide", &GuideConfigData::MParentGuide, K::Enum, guideId)
                      .Field("mGuideSteps", &GuideConfigData::mGuideSteps, K::List, &steps)
                      .Field("MAutoFinish", &GuideConfigData::MAutoFinish, K::Bool)
                      .Info();
    auto& guides = eng::RegisterListType<GuideConfigData>(
        types, "Marrowfen.Quillory.GuideConfigDataList", K::Struct, &guide);
    // Comes after the guide list, whose description its first field needs.
    types.Register<GuideManager>("Marrowfen.Quillory.GuideManager")
        .Field("mGuideConfigDatas", &GuideManager::mGuideConfigDatas, K::List, &guides)
        .Field("GuideMaskTemplate", &GuideManager::GuideMaskTemplate, K::ObjectRef)
        .Field("AutoGuide", &GuideManager::AutoGuide, K::Bool)
        .Field("LaunchDelay", &GuideManager::LaunchDelay, K::Float);
    // Only the set-up fields are described; run-time state such as maskTexture, currentStep and
    // the pixel buffer stays out.
    types.Register<GuideMask>("Marrowfen.Quillory.GuideMask")
        .Field("tipTextTemplate", &GuideMask::tipTextTemplate, K::ObjectRef)
        .Field("highlightColor", &GuideMask::highlightColor, K::Color)
        .Field("maskColor", &GuideMask::maskColor, K::Color)
        .Field("debugMode", &GuideMask::debugMode, K::Bool)
        .Field("maskImage", &GuideMask::maskImage, K::ComponentRef, types.Of<eng::ui::RawImage>())
        .Field("fingerGuide", &GuideMask::fingerGuide, K::ComponentRef, types.Of<eng::ui::Image>());
    // No fields are listed, as its one reference is filled in by OnWake.
    types.Register<GuideMaskRaycaster>("Marrowfen.Quillory.GuideMaskRaycaster");

    const eng::TypeInfo* rect = types.Of<eng::ui::RectBox>();
    const eng::TypeInfo* image = types.Of<eng::ui::Image>();
    using T = ::TrophyAnimation;
    // This class lives in the global namespace, so its registered name has no prefix. The fields
    // are its settings; counters, the image list and the animator reference are left out because a
    // run fills them itself.
    types.Register<T>("TrophyAnimation")
        .Field("mTargetRT", &T::mTargetRT, K::ComponentRef, rect)
        .Field("mStartRT", &T::mStartRT, K::ComponentRef, rect)
        .Field("ImgTrophy", &T::ImgTrophy, K::ComponentRef, image)
        .Field("AnimStartDelay", &T::AnimStartDelay, K::Float)
        .Field("mMask", &T::mMask, K::ComponentRef, image)
        .Field("spreadDuration", &T::spreadDuration, K::Float)
        .Field("flyDuration", &T::flyDuration, K::Float)
        .Field("circleRadius", &T::circleRadius, K::Float)
        .Field("startDelay", &T::startDelay, K::Float)
        .Field("betweenDelay", &T::betweenDelay, K::Float)
        .Field("traphyStartSize", &T::traphyStartSize, K::Float)
        .Field("traphyEndSize", &T::traphyEndSize, K::Float)
        .Field("maxFlyImages", &T::maxFlyImages, K::Int);
}

}  // namespace Marrowfen::Quillory
