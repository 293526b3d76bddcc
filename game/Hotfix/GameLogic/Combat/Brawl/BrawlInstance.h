#pragma once

#include <string>

#include "engine/tasks/cancellation.h"
#include "engine/tasks/task.h"

namespace eng {
class GameObject;
}

namespace Marrowfen::Quillory {

// How loading and instancing a brawl template ended.
enum class BrawlInstanceStep { Made, LoadFailed, InstantiateFailed, Cancelled };

struct BrawlInstance {
    eng::GameObject* object = nullptr;
    BrawlInstanceStep step = BrawlInstanceStep::Made;
};

// Loads `location` from the default package and instances it active without a parent, then
// releases the handle (the instance keeps the asset loaded). A cancelled token ends it with
// no object: an instance that arrives after the cancellation is destroyed.
eng::Task<BrawlInstance> LoadBrawlInstance(std::string location, eng::CancellationToken token);

}  // namespace Marrowfen::Quillory
