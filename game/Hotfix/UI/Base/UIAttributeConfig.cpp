#include "Hotfix/UI/Base/UIAttributeConfig.h"

#include "engine/assets/field_io.h"
#include "engine/core/type_registry.h"

namespace Marrowfen::Quillory {

void RegisterUIAttributeConfigTypes(eng::TypeRegistry& types) {
    if (types.Of<UIAttributeConfig>() != nullptr)
        return;
    auto& data = types.Register<UIAttributeData>("Marrowfen.Quillory.UIAttributeData")
                     .Creatable()
                     .Field("TypeName", &UIAttributeData::TypeName, eng::FieldKind::String)
                     .Field("FullTypeName", &UIAttributeData::FullTypeName, eng::FieldKind::String)
                     .Field("CanvasName", &UIAttributeData::CanvasName, eng::FieldKind::String)
                     .Field("UIType", &UIAttributeData::UIType, eng::FieldKind::Int)
                     .Field("DisplayOrder", &UIAttributeData::DisplayOrder, eng::FieldKind::Int)
                     .Info();
    auto& list = eng::RegisterListType<UIAttributeData>(
        types, "Marrowfen.Quillory.UIAttributeDataList", eng::FieldKind::Struct, &data);
    types.Register<UIAttributeConfig>("UIAttributeConfig")
        .Creatable()
        .Field("dataList", &UIAttributeConfig::dataList, eng::FieldKind::List, &list);
}

}  // namespace Marrowfen::Quillory
