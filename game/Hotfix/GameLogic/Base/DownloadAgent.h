#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace Marrowfen::Quillory {

// Holds the download widgets of the start scene: a tip text, a progress text, a progress image
// and the progress group's object. Nothing reads it.
class DownloadAgent : public eng::Component {
public:
    eng::Ref<eng::GameObject> Tip;
    eng::Ref<eng::GameObject> ProgText;
    eng::Ref<eng::GameObject> ProgImg;
    eng::Ref<eng::GameObject> ProgGO;
};

}  // namespace Marrowfen::Quillory
