#pragma once

#include <deque>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/fx/lighting.h"
#include "engine/fx/mesh_filter.h"
#include "engine/paint/material.h"
#include "engine/tasks/routine.h"

namespace Marrowfen::Quillory {

class PaintMeshRenderer;

// One ghost piece of an afterimage.
struct MeshTrailHelper {
    eng::Ref<eng::GameObject> GO;
    eng::Transform* TR = nullptr;
    eng::Ref<PaintMeshRenderer> Renderer;
    eng::Ref<eng::MeshFilter> Filter;
};

// Afterimages of a fighter: sets of three ghosts (body, head, weapon) copied from its meshes.
// The ghosts are separate objects the trail never destroys; they end with the scene.
class MeshTrail : public eng::Component {
public:
    int cacheNum = 0;
    float meshRefreshRate = 0.1f;
    float recycleTime = 0.5f;
    eng::Ref<eng::SkinnedMesh> bodySkinnedMeshRenderer;
    eng::Ref<eng::MeshFilter> headMeshFilter;
    eng::Ref<eng::MeshFilter> weaponMeshFilter;
    std::shared_ptr<const eng::Material> usedMat;

    std::deque<MeshTrailHelper> cachedHelpers;

    // Where idle pieces wait.
    static constexpr float kParkedAt = 10000.f;

    void OnFirstFrame() override;
    // Starts a trail for `inActiveTime` seconds without waiting for it.
    void DoActive(float inActiveTime);
    eng::Routine ActivateTrailAsync(float inTime);
    MeshTrailHelper GetHelper();
    MeshTrailHelper CreateHelplerImpl();
    eng::Routine CreateHelerAsync();

private:
    void Place(MeshTrailHelper& piece, const eng::Transform& from, std::shared_ptr<eng::Mesh> mesh);
};

}  // namespace Marrowfen::Quillory
