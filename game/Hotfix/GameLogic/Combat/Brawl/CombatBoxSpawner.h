#pragma once

#include "engine/core/component.h"
#include "engine/tasks/task.h"

namespace Marrowfen::Quillory {

// Places the brawl's boxes: each child is an anchor named by a box row's id, its pose the box's
// pose. From its first frame it makes one box per anchor, one at a time without blocking the
// frame, then has the match controller ready its drop lists and destroys itself with its
// anchors.
class CombatBoxSpawner : public eng::Component {
public:
    // Set once every anchor was visited.
    bool Finished = false;

    void OnFirstFrame() override;

private:
    eng::Task<> SpawnBoxes();
};

}  // namespace Marrowfen::Quillory
