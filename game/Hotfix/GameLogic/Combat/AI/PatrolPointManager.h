#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class TypeRegistry;
}

namespace Marrowfen::Quillory {

struct PatrolPointInfo {
    glm::vec3 Point{0.f};
    int RefCount = 0;
    // Outside the safe area.
    bool InPoisionCircle = false;
};

struct PatrolAreaInfo {
    std::vector<std::shared_ptr<PatrolPointInfo>> PointList;
    int RefCount = 0;
    // Every point lies outside the safe area.
    bool InPoisionCircle = false;
};

// The patrol areas of an arena: its object has one child per area, and every active child of
// an area from the second on is a point. Hands out the least-visited point inside the safe
// area. Counts only grow and marks are only set, for the life of the scene.
class PatrolPointManager : public eng::Component {
public:
    static constexpr float NavMeshSampleDistance = 2.0f;

    // The manager of the loaded arena; none once its object is gone.
    static PatrolPointManager* Instance();

    void OnWake() override;
    void OnFrame() override;
    void OnDestroyed() override;

    // A point to walk to near the least-visited area, or none with a spot near `centre`;
    // `position` gets where to walk (snapped to the mesh).
    std::shared_ptr<PatrolPointInfo> GetPatrolPoint(glm::vec3& position, glm::vec3 centre,
                                                    float radius);
    // The nearest mesh point within 2 m; unchanged when there is none.
    static void SnapToNavMesh(glm::vec3& position);

    std::vector<PatrolAreaInfo> PatrolAreasList;

    // Rebuilds the lists from the object's children (waking does this).
    void BuildFromLayout();
    // Marks every point outside a circle (the poison's, each frame while one exists).
    void MarkOutside(glm::vec3 centre, float radius);

private:
    static inline eng::Ref<PatrolPointManager> instance_;
};

void RegisterPatrolPointTypes(eng::TypeRegistry& types);

}  // namespace Marrowfen::Quillory
