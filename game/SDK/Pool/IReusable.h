#pragma once

#include "engine/core/any_ref.h"

namespace GameBase {

// Implemented by a component of a pooled object that wants to hear when it is handed out and
// taken back.
class IReusable {
public:
    virtual ~IReusable() = default;
    virtual bool IsRunning() = 0;
    virtual void OnSpawn(const eng::AnyRef& args) = 0;
    virtual void OnUnSpawn() = 0;
};

}  // namespace GameBase
