#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/nav/nav_build_settings.h"
#include "engine/nav/nav_mesh.h"

namespace eng {

class TypeRegistry;

// The navigation mesh of the scene its object belongs to. It builds once, from the colliders
// of that scene (see CollectSceneGeometry): at its first frame, when every collider of a loaded
// scene has woken, or at the first query that needs it before then. A failed build logs the
// scene and the step; the surface then answers no mesh, so samples find nothing and agents stay
// off it.
class NavSurface : public Component {
public:
    const NavBuildSettings& Settings() const { return settings_; }
    // Taken by a build that has not happened yet.
    void SetSettings(const NavBuildSettings& settings) { settings_ = settings; }

    // Builds now unless already tried; the mesh, or null when the build failed.
    std::shared_ptr<const NavMesh> EnsureBuilt();
    bool Built() const { return tried_; }
    std::shared_ptr<const NavMesh> Mesh() const { return mesh_; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;

private:
    friend void RegisterNavTypes(TypeRegistry& types);
    NavBuildSettings settings_;
    std::shared_ptr<const NavMesh> mesh_;
    bool tried_ = false;
};

}  // namespace eng
