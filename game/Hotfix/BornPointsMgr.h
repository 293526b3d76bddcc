#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace Marrowfen::Quillory {

// The spawn points of a match scene, in seat order: entry k - 1 belongs to seat (player id) k.
class BornPointsMgr : public eng::Component {
public:
    // The manager of the loaded scene, set when it wakes; none once its object is gone.
    static inline eng::Ref<BornPointsMgr> Instance;

    std::vector<eng::Ref<eng::GameObject>> BornPoints;

    // The point of seat `playerId` (1 to the number of points); null for any other id or a
    // point whose object is gone.
    eng::Transform* GetBornPoint(int playerId) const;

    void OnWake() override;
};

}  // namespace Marrowfen::Quillory
