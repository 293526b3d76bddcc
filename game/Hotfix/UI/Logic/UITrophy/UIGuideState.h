#pragma once

namespace Hotfix::UI {

// Where the trophy road's guide stands; claims proceed only while Guiding or Finished.
enum class UIGuideState { None = 0, HasGuide = 1, Guiding = 2, Finished = 3 };

}  // namespace Hotfix::UI
