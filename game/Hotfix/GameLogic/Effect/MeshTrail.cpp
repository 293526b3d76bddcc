/*
 * Leaves ghost copies of a fighter's meshes behind by cycling pieces through the cachedHelpers
 * queue. OnFirstFrame starts a routine that fills the queue gradually; each trail pass takes three
 * pieces from the front, places them, waits, then parks them and appends them at the back. An
 * empty queue makes GetHelper create a piece on the spot, so a trail can begin before filling is
 * done and the queue can outgrow its initial size.
 */
#include "Hotfix/GameLogic/Effect/MeshTrail.h"

#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory {

namespace {
const glm::vec3 kParked(MeshTrail::kParkedAt);
}

void MeshTrail::OnFirstFrame() {
    cachedHelpers.clear();
    // Routines hosted here end with the component (its destruction token).
    StartRoutine(CreateHelerAsync());
}

eng::Routine MeshTrail::CreateHelerAsync() {
    for (int i = 0; i < cacheNum; ++i)
        for (int k = 0; k < 3; ++k) {
            cachedHelpers.push_back(CreateHelplerImpl());
            // Creating one piece per frame spreads the cost: a cacheNum of 2 gives six pieces over
            // six frames.
            co_await eng::routine::NextFrame();
        }
}

MeshTrailHelper MeshTrail::CreateHelplerImpl() {
    eng::GameObject& go = GetWorld().CreateObject("CachedMeshRenderer");
    MeshTrailHelper helper;
    helper.GO = &go;
    helper.TR = &go.GetTransform();
    auto& renderer = go.AddComponent<PaintMeshRenderer>();
    renderer.sharedMaterial = usedMat;
    helper.Renderer = &renderer;
    helper.Filter = &go.AddComponent<eng::MeshFilter>();
    // Idle pieces are moved far away rather than deactivated, so placing one later needs no
    // activation.
    helper.TR->SetPosition(kParked);
    return helper;
}

MeshTrailHelper MeshTrail::GetHelper() {
    // A piece whose object went with a scene is dropped rather than reused.
    while (!cachedHelpers.empty()) {
        MeshTrailHelper helper = cachedHelpers.front();
        cachedHelpers.pop_front();
        if (helper.GO)
            return helper;
    }
    return CreateHelplerImpl();
}

void MeshTrail::Place(MeshTrailHelper& piece, const eng::Transform& from,
                      std::shared_ptr<eng::Mesh> mesh) {
    if (!piece.GO)
        return;
    piece.TR->SetPosition(from.Position());
    piece.TR->SetRotation(from.Rotation());
    piece.TR->SetLocalScale(from.LocalScale());
    if (auto* filter = piece.Filter.Get())
        filter->mesh = mesh;
    // The filter above took its own share of the mesh, so this last use can move it.
    if (auto* renderer = piece.Renderer.Get())
        renderer->mesh = std::move(mesh);
}

void MeshTrail::DoActive(float inActiveTime) {
    StartRoutine(ActivateTrailAsync(inActiveTime));
}

eng::Routine MeshTrail::ActivateTrailAsync(float inTime) {
    while (inTime > 0.f) {
        inTime -= meshRefreshRate;
        // Three pieces are taken even if a source mesh is missing; an unused one stays parked and
        // returns with the others.
        MeshTrailHelper pieces[3] = {GetHelper(), GetHelper(), GetHelper()};
        if (auto* body = bodySkinnedMeshRenderer.Get()) {
            // The body deforms, so each pass bakes its current pose into a new mesh. Head and
            // weapon ghosts share the source mesh and copy just the transform.
            auto baked = std::make_shared<eng::Mesh>();
            body->BakeMesh(*baked);
            Place(pieces[0], body->GetTransform(), std::move(baked));
        }
        if (auto* head = headMeshFilter.Get())
            Place(pieces[1], head->GetTransform(), head->mesh);
        if (auto* weapon = weaponMeshFilter.Get())
            Place(pieces[2], weapon->GetTransform(), weapon->mesh);
        co_await eng::routine::Seconds(recycleTime);
        for (auto& piece : pieces) {
            // The object may have gone during the wait, and TR is a plain pointer that cannot
            // tell, so GO is tested before TR is used.
            if (!piece.GO)
                continue;
            piece.TR->SetPosition(kParked);
            cachedHelpers.push_back(piece);
        }
        co_await eng::routine::Seconds(meshRefreshRate);
    }
}

}  // namespace Marrowfen::Quillory
