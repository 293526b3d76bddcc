#pragma once

namespace Marrowfen::Quillory {

// An ability marker without behaviour or fields.
class DiveAbility {};

}  // namespace Marrowfen::Quillory
