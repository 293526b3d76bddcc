#pragma once

#include <string>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"
#include "engine/assets/json_text.h"

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

// One declared screen class, as the resource "UIAttributeConfig" lists it.
struct UIAttributeData {
    std::string TypeName;
    std::string FullTypeName;  // "Hotfix.UI.<TypeName>"
    std::string CanvasName;
    EUIType UIType = EUIType::Common;
    int DisplayOrder = 0;
};

class UIAttributeConfig {
public:
    std::vector<UIAttributeData> dataList;
};

// Registers the two classes above so the resource can be read from data ("UIType" is the
// category number).
void RegisterUIAttributeConfigTypes(eng::TypeRegistry& types);

// Checks the "fields" of a UIAttributeConfig data asset as the package builder does: every
// dataList entry has a known UIType, a TypeName and a FullTypeName ending in it. "" when fine,
// else "<JSON pointer>: <reason>" for the first bad entry ("/fields/dataList/3/UIType: ...").
std::string CheckUIAttributeConfigFields(const eng::OrderedJson& fields);

}  // namespace Marrowfen::Quillory
