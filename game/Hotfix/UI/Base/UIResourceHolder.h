#pragma once

#include <memory>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"

namespace Marrowfen::Quillory {

// Owns the template handle of a screen instance: released once, when the object is destroyed.
class UIResourceHolder : public eng::Component {
public:
    void Hold(std::shared_ptr<eng::AssetHandle> handle);
    const std::shared_ptr<eng::AssetHandle>& Handle() const { return _handle; }

    void OnDestroyed() override;

private:
    std::shared_ptr<eng::AssetHandle> _handle;
};

}  // namespace Marrowfen::Quillory
