#include "Hotfix/Guide/GuideManager.h"
#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"
#include "engine/ui/rect_box.h"

namespace Marrowfen::Quillory {

void RegisterGuideTypes(eng::TypeRegistry& types) {
    if (types.Of<GuideManager>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo* guideId = types.Of<UIGuideId>();
    auto& step = types.Register<GuideStep>("Marrowfen.Quillory.GuideStep")
                     .Field("targetRect", &GuideStep::targetRect, K::ComponentRef,
                            types.Of<eng::ui::RectBox>())
                     .Field("tipText", &GuideStep::tipText, K::String)
                     .Info();
    auto& steps = eng::RegisterListType<GuideStep>(types, "Marrowfen.Quillory.GuideStepList",
                                                   K::Struct, &step);
    auto& config = types.Register<GuideConfigData>("Marrowfen.Quillory.GuideConfigData")
                       .Field("MGuideId", &GuideConfigData::MGuideId, K::Enum, guideId)
                       .Field("mGuideSteps", &GuideConfigData::mGuideSteps, K::List, &steps)
                       .Field("MParentGuide", &GuideConfigData::MParentGuide, K::Enum, guideId)
                       .Field("MAutoFinish", &GuideConfigData::MAutoFinish, K::Bool)
                       .Info();
    auto& configs = eng::RegisterListType<GuideConfigData>(
        types, "Marrowfen.Quillory.GuideConfigDataList", K::Struct, &config);
    types.Register<GuideManager>("Marrowfen.Quillory.GuideManager")
        .Field("mGuideConfigDatas", &GuideManager::mGuideConfigDatas, K::List, &configs);
}

}  // namespace Marrowfen::Quillory
