#pragma once

namespace Marrowfen::Quillory {

// An ability marker without behaviour or fields.
class SpurtOutAbility {};

}  // namespace Marrowfen::Quillory
