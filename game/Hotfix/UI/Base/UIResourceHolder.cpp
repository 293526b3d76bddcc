#include "Hotfix/UI/Base/UIResourceHolder.h"

namespace Marrowfen::Quillory {

void UIResourceHolder::Hold(std::shared_ptr<eng::AssetHandle> handle) {
    if (_handle && _handle != handle)
        _handle->Release();
    _handle = std::move(handle);
}

void UIResourceHolder::OnDestroyed() {
    // A scene switch may have released the handle already; Release does nothing twice.
    if (_handle)
        _handle->Release();
    _handle.reset();
}

}  // namespace Marrowfen::Quillory
