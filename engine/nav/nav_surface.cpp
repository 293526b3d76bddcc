/*
 * Builds the navigation mesh of the scene its object belongs to, at most once, and keeps the
 * component registered with the engine's navigation while it is enabled. The first frame and
 * earlier queries both go through EnsureBuilt, so whichever comes first does the work and later
 * calls get the stored result.
 */
#include "engine/nav/nav_surface.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/nav/nav_geometry.h"
#include "engine/nav/navigation.h"

namespace eng {

std::shared_ptr<const NavMesh> NavSurface::EnsureBuilt() {
    if (tried_)
        return mesh_;
    // Set before the outcome is known, so a failed build is not repeated: later calls return the
    // null mesh.
    tried_ = true;
    const Scene* scene = GetObject().GetScene();
    const std::string sceneName = scene ? scene->Name() : std::string("(none)");
    // Without a scene this stays empty, and the build then fails at "input" and is logged like any
    // other failure.
    NavGeometry geometry;
    if (scene)
        geometry = CollectSceneGeometry(*scene, settings_.walkableMask, settings_.obstacleMask);
    NavBuildResult result = BuildNavMesh(geometry, settings_);
    if (!result.Ok()) {
        LogError(fmt::format("navmesh of scene {} (object {}) failed at step {}: {}", sceneName,
                             GetObject().Name(), result.step, result.error));
        return nullptr;
    }
    mesh_ = std::move(result.mesh);
    LogInfo(fmt::format("navmesh: {} polys from {} triangles in {:.1f} ms", mesh_->PolygonCount(),
                        mesh_->InputTriangleCount(), result.milliseconds));
    // Dump returns at once when no folder is set.
    if (Engine* engine = Engine::Current())
        engine->Navigation().Dump(*mesh_, sceneName + "_" + GetObject().Name());
    return mesh_;
}

void NavSurface::OnEnabled() {
    if (Engine* engine = Engine::Current())
        engine->Navigation().Add(*this);
}

void NavSurface::OnDisabled() {
    if (Engine* engine = Engine::Current())
        engine->Navigation().Remove(*this);
}

void NavSurface::OnFirstFrame() {
    EnsureBuilt();
}

}  // namespace eng
