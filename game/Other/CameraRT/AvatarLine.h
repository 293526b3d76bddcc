#pragma once

#include <string>

namespace Marrowfen::Quillory {

// One line on the avatar camera for headless walks: "avatar: current 1001, shown 1001, cached
// 1001 1002, camera on, scale 1, shadow on (0.82, 0, 0.45, 1)"; "avatar: no camera" without one.
std::string DescribeAvatar();

}  // namespace Marrowfen::Quillory
