/*
 * Turns the arena's child objects into patrol areas and points, and sends bots to the less visited
 * ones. OnWake publishes the instance and builds the lists; from then on OnFrame marks points the
 * poison circle has left outside, and GetPatrolPoint reads those marks, adds its own for the
 * circle it is given, and raises the visit counts. An area is closed only in GetPatrolPoint, once
 * all its points are marked.
 */
#include "Hotfix/GameLogic/Combat/AI/PatrolPointManager.h"

#include <limits>

#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/nav/navigation.h"

namespace Marrowfen::Quillory {

namespace {

// Compared with squared radii to save a root: a point 3 and 4 units off gives 25, inside a radius
// of 10 (100). Height counts as well.
float Squared(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

}  // namespace

PatrolPointManager* PatrolPointManager::Instance() {
    return instance_.Get();
}

void PatrolPointManager::OnWake() {
    instance_ = eng::Ref<PatrolPointManager>(this);
    BuildFromLayout();
}

void PatrolPointManager::OnDestroyed() {
    // If another manager has woken in the meantime, the instance is already that one and must
    // stay.
    if (instance_.Get() == this)
        instance_ = eng::Ref<PatrolPointManager>();
}

void PatrolPointManager::BuildFromLayout() {
    PatrolAreasList.clear();
    for (eng::Transform* area : GetTransform().Children()) {
        PatrolAreaInfo info;
        const auto& children = area->Children();
        // The first child of an area (its anchor) is not a point.
        for (std::size_t i = 1; i < children.size(); ++i) {
            if (!children[i]->GetObject().ActiveSelf())
                continue;
            // Points are shared, so one handed out to a bot stays valid when the lists are
            // rebuilt.
            auto point = std::make_shared<PatrolPointInfo>();
            point->Point = children[i]->Position();
            info.PointList.push_back(std::move(point));
        }
        PatrolAreasList.push_back(std::move(info));
    }
}

void PatrolPointManager::OnFrame() {
    if (PoisonCircle* circle = PoisonCircle::Instance())
        MarkOutside(circle->MyPosition(), circle->MCurInnerRadius);
}

void PatrolPointManager::MarkOutside(glm::vec3 centre, float radius) {
    const float r2 = radius * radius;
    for (PatrolAreaInfo& area : PatrolAreasList) {
        if (area.InPoisionCircle)
            continue;
        // A point exactly on the edge still counts as inside.
        for (const auto& point : area.PointList)
            if (!point->InPoisionCircle && Squared(point->Point, centre) > r2)
                point->InPoisionCircle = true;
    }
}

std::shared_ptr<PatrolPointInfo> PatrolPointManager::GetPatrolPoint(glm::vec3& position,
                                                                    glm::vec3 centre,
                                                                    float radius) {
    position = centre;
    PatrolAreaInfo* area = nullptr;
    // The strict comparison leaves ties with the earlier area, so fresh areas are visited in list
    // order.
    for (PatrolAreaInfo& candidate : PatrolAreasList)
        if (!candidate.InPoisionCircle && (area == nullptr || candidate.RefCount < area->RefCount))
            area = &candidate;
    std::shared_ptr<PatrolPointInfo> chosen;
    if (area != nullptr) {
        // Counted before a point is found, so an area that yields nothing also falls behind the
        // others for the next call.
        ++area->RefCount;
        const float r2 = radius * radius;
        std::size_t counted = 0;
        for (const auto& point : area->PointList) {
            if (!point->InPoisionCircle && Squared(point->Point, centre) > r2)
                point->InPoisionCircle = true;
            if (point->InPoisionCircle) {
                ++counted;
                continue;
            }
            if (chosen == nullptr || point->RefCount < chosen->RefCount)
                chosen = point;
        }
        // An area without points closes here the first time it is picked (0 of 0). This call does
        // not try another area and falls through to the spot near `centre`.
        if (counted == area->PointList.size())
            area->InPoisionCircle = true;
    }
    if (chosen != nullptr) {
        ++chosen->RefCount;
        const glm::vec3 p = chosen->Point;
        // Spreads bots that share a point: at x = 10 the draw runs from 8 to 12, and z likewise.
        // The height is the point's own until the mesh snap.
        const float x = ProfileServices::RandomRange(p.x - 2.f, p.x + 2.f);
        const float z = ProfileServices::RandomRange(p.z - 2.f, p.z + 2.f);
        position = {x, p.y, z};
        SnapToNavMesh(position);
        return chosen;
    }
    const float x = ProfileServices::RandomRange(centre.x - 1.f, centre.x + 1.f);
    const float z = ProfileServices::RandomRange(centre.z - 1.f, centre.z + 1.f);
    position = {x, centre.y, z};
    SnapToNavMesh(position);
    return nullptr;
}

void PatrolPointManager::SnapToNavMesh(glm::vec3& position) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return;
    const eng::NavSampleHit hit =
        engine->Navigation().SamplePosition(position, NavMeshSampleDistance);
    if (hit.hit)
        position = hit.position;
}

void RegisterPatrolPointTypes(eng::TypeRegistry& types) {
    // Registering is done once; repeated calls leave the registry as it is.
    if (types.Of<PatrolPointManager>() != nullptr)
        return;
    types.Register<PatrolPointManager>("Marrowfen.Quillory.PatrolPointManager");
}

}  // namespace Marrowfen::Quillory
