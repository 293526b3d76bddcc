#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/nav_mesh.h"

namespace eng {

class NavAgent;
class NavSurface;

struct NavSampleHit {
    bool hit = false;
    glm::vec3 position{0.0f};
    float distance = 0.0f;
};

// The engine's navigation: the surfaces of the loaded scenes, their meshes and the agents on
// them. One per engine (`Engine::Navigation()`); single-threaded, on the main thread.
class Navigation {
public:
    Navigation();
    ~Navigation();
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    // The nearest mesh point to `point` (metres) over every enabled surface, building a surface
    // that has not built yet. A hit lies at most `maxDistance` (metres, > 0) from the point;
    // every area counts. Ties go to the surface enabled first.
    NavSampleHit SamplePosition(const glm::vec3& point, float maxDistance);
    // The nearest polygon within the box `point` ± `halfExtents` over every enabled surface,
    // with the mesh it belongs to.
    std::optional<NavMeshPoint> FindNearest(const glm::vec3& point, const glm::vec3& halfExtents,
                                            std::shared_ptr<const NavMesh>* mesh);

    // Steps every enabled agent in creation order by `deltaSeconds` (the frame's scaled delta).
    void StepAgents(double deltaSeconds);

    const std::vector<NavSurface*>& Surfaces() const { return surfaces_; }
    const std::vector<NavAgent*>& Agents() const { return agents_; }

    // Where each built mesh is written as a Wavefront OBJ ("" = nowhere). The first write that
    // fails logs one error; later meshes are not written.
    void SetDumpFolder(std::filesystem::path folder);
    const std::filesystem::path& DumpFolder() const { return dumpFolder_; }
    // Writes `mesh` as "<name>.obj" into the dump folder when one is set.
    void Dump(const NavMesh& mesh, const std::string& name);

private:
    friend class NavAgent;
    friend class NavSurface;
    void Add(NavSurface& surface);
    void Remove(NavSurface& surface);
    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);

    std::vector<NavSurface*> surfaces_;  // in the order they were enabled
    std::vector<NavAgent*> agents_;      // in creation order
    std::filesystem::path dumpFolder_;
    bool dumpFailed_ = false;
};

}  // namespace eng
