#pragma once
// The framework's one shared Encryption instance, the one Define names S_Encryption. Define can
// expose it as: static inline const Encryption& S_Encryption = GameBase::SharedEncryption;

#include "SDK/Util/Encryption.h"

namespace GameBase {

inline const Encryption SharedEncryption{};

}  // namespace GameBase
