#pragma once

#include <string>
#include <vector>

#include "TinyGameGUI/Runtime/UIScreen.h"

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

}  // namespace Marrowfen::Quillory
