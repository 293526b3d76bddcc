/*
 * Keeps the enabled surfaces and agents, answers nearest-point queries across the surfaces'
 * meshes, steps the agents and writes built meshes to a folder when one is set. Both lists hold
 * plain pointers that they do not own, so a surface or agent must be removed before it is
 * destroyed. SamplePosition builds on FindNearest and narrows its box to a sphere.
 */
#include "engine/nav/navigation.h"

#include <algorithm>
#include <system_error>

#include "engine/log/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_obj.h"
#include "engine/nav/nav_surface.h"

namespace eng {

namespace {
// File names from scene and object names: letters, digits, '-' and '_' only.
std::string SafeFileName(const std::string& name) {
    // Each byte outside the plain set becomes one '_': "Level 1/Floor" turns into "Level_1_Floor",
    // and a letter of two UTF-8 bytes into "__".
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += plain ? c : '_';
    }
    return out.empty() ? std::string("navmesh") : out;
}
}  // namespace

Navigation::Navigation() = default;
Navigation::~Navigation() = default;

void Navigation::Add(NavSurface& surface) {
    // Adding a surface twice changes nothing, and it keeps its first place, which decides ties in
    // FindNearest.
    if (std::find(surfaces_.begin(), surfaces_.end(), &surface) == surfaces_.end())
        surfaces_.push_back(&surface);
}

void Navigation::Remove(NavSurface& surface) {
    std::erase(surfaces_, &surface);
}

void Navigation::Add(NavAgent& agent) {
    if (std::find(agents_.begin(), agents_.end(), &agent) != agents_.end())
        return;
    // Inserting at the upper bound keeps the list sorted without a full sort: with creation orders
    // 1, 4 and 7, an agent of order 5 goes before 7.
    auto at = std::upper_bound(agents_.begin(), agents_.end(), &agent,
                               [](const NavAgent* a, const NavAgent* b) {
                                   return a->CreationOrder() < b->CreationOrder();
                               });
    agents_.insert(at, &agent);
}

void Navigation::Remove(NavAgent& agent) {
    std::erase(agents_, &agent);
}

std::optional<NavMeshPoint> Navigation::FindNearest(const glm::vec3& point,
                                                    const glm::vec3& halfExtents,
                                                    std::shared_ptr<const NavMesh>* mesh) {
    std::optional<NavMeshPoint> best;
    float bestDistance = 0.0f;
    // Building may log but never enables or disables a surface, so the list holds still.
    for (std::size_t i = 0; i < surfaces_.size(); ++i) {
        // A scene on its way out no longer offers its mesh.
        if (surfaces_[i]->IsPendingDestroy())
            continue;
        // The first query to reach an unbuilt surface pays for its whole build here.
        auto m = surfaces_[i]->EnsureBuilt();
        if (!m)
            continue;
        auto p = m->FindNearest(point, halfExtents);
        if (!p)
            continue;
        const float d = glm::distance(point, p->position);
        // The strict comparison leaves a tie with the earlier surface. `mesh` is written only
        // along with a new best, so it stays untouched when nothing is found.
        if (!best || d < bestDistance) {
            best = p;
            bestDistance = d;
            if (mesh)
                *mesh = m;
        }
    }
    return best;
}

NavSampleHit Navigation::SamplePosition(const glm::vec3& point, float maxDistance) {
    NavSampleHit out;
    // Written as a negation so that NaN is refused along with zero and negative distances.
    if (!(maxDistance > 0.0f) || !std::isfinite(maxDistance))
        return out;
    auto p = FindNearest(point, glm::vec3(maxDistance), nullptr);
    if (!p)
        return out;
    const float d = glm::distance(point, p->position);
    // The box reaches beyond the sphere: with a maxDistance of 2 its corners are about 3.46 away,
    // and a point out there is not a hit.
    if (d > maxDistance)
        return out;
    out.hit = true;
    out.position = p->position;
    out.distance = d;
    return out;
}

void Navigation::StepAgents(double deltaSeconds) {
    // Agents run no outside code while stepping, so the list holds still.
    const float dt = static_cast<float>(deltaSeconds);
    for (std::size_t i = 0; i < agents_.size(); ++i)
        agents_[i]->Step(dt);
}

void Navigation::SetDumpFolder(std::filesystem::path folder) {
    dumpFolder_ = std::move(folder);
    // Setting a folder gives writing a fresh start after an earlier failure.
    dumpFailed_ = false;
}

void Navigation::Dump(const NavMesh& mesh, const std::string& name) {
    if (dumpFolder_.empty() || dumpFailed_)
        return;
    std::error_code ec;
    // With an error code this does not throw on file system errors, and a folder that already
    // exists is not an error.
    std::filesystem::create_directories(dumpFolder_, ec);
    std::string error = ec ? "cannot create " + dumpFolder_.string() + ": " + ec.message() : "";
    if (error.empty())
        error = WriteNavMeshObj(mesh, dumpFolder_ / (SafeFileName(name) + ".obj"));
    if (!error.empty()) {
        dumpFailed_ = true;
        LogError("navmesh dump: " + error + " (no further meshes are written)");
    }
}

}  // namespace eng
