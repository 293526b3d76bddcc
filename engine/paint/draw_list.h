#pragma once
// A recorded list of draws, blits and clears (a command buffer); the device executes it at once
// and the list can be cleared and reused.
//
// Two kinds of list share the commands. A plain list rasterises meshes in UV space into its
// target (painting). A list with a SetViewProjection command is projected: its draws place
// geometry through those matrices like a camera does. Headless the device runs a projected
// list's clears on the CPU and records its draws (PaintDevice::ProjectedDraws) without
// rasterising them; windowed it hands a copy of the list to the presenter, which runs it on the
// GPU before the next camera pass and marks its targets GPU-written.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/color.h"
#include "engine/core/ref.h"
#include "engine/paint/material.h"
#include "engine/paint/render_target.h"
#include "engine/physics/mesh.h"

namespace eng {

class MeshRenderer;

// What happens to the target's previous contents when a list starts drawing into it, and to the
// results when it is done (a GPU hint: headless both are data).
enum class TargetLoad { Load, DontCare };
enum class TargetStore { Store, DontCare };

class DrawList {
public:
    explicit DrawList(std::string name = {}) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }

    // The target's colour and depth buffer become current.
    void SetTarget(TargetRef target, TargetLoad load = TargetLoad::Load,
                   TargetStore store = TargetStore::Store) {
        commands_.push_back(SetTargetCmd{std::move(target), load, store});
    }
    // World → view and view → clip of the draws that follow; makes the list projected.
    void SetViewProjection(const glm::mat4& view, const glm::mat4& projection) {
        commands_.push_back(SetViewProjectionCmd{view, projection});
    }
    // Sub-mesh 0 of `mesh` rasterised in UV space into the current target.
    void DrawMesh(std::shared_ptr<const Mesh> mesh, const glm::mat4& objectToWorld,
                  std::shared_ptr<Material> material) {
        commands_.push_back(DrawMeshCmd{std::move(mesh), objectToWorld, std::move(material)});
    }
    // One sub-mesh of a renderer's mesh at the renderer's pose when the list runs, drawn with
    // `material` instead of the renderer's own.
    void DrawRenderer(MeshRenderer& renderer, std::shared_ptr<Material> material, int subMesh = 0);
    // Source to destination, optionally through a material (its "_MainTex" is the source);
    // `dirtyOnly` copies, on a same-size plain copy, only what changed in the source: each row
    // of its dirty rectangle from its first to its last changed texel.
    void Blit(TargetRef source, TargetRef dest, std::shared_ptr<Material> material = nullptr,
              bool dirtyOnly = false) {
        commands_.push_back(
            BlitCmd{std::move(source), std::move(dest), std::move(material), dirtyOnly});
    }
    // Fills the current target's colour (and clears its depth).
    void Clear(Color color) { commands_.push_back(ClearCmd{color}); }
    void ClearCommands() { commands_.clear(); }
    std::size_t Size() const { return commands_.size(); }
    bool IsProjected() const;

    struct SetTargetCmd {
        TargetRef target;
        TargetLoad load = TargetLoad::Load;
        TargetStore store = TargetStore::Store;
    };
    struct SetViewProjectionCmd {
        glm::mat4 view;
        glm::mat4 projection;
    };
    struct DrawMeshCmd {
        std::shared_ptr<const Mesh> mesh;
        glm::mat4 objectToWorld;
        std::shared_ptr<Material> material;
    };
    struct DrawRendererCmd {
        Ref<MeshRenderer> renderer;
        std::shared_ptr<Material> material;
        int subMesh = 0;
    };
    struct BlitCmd {
        TargetRef source;
        TargetRef dest;
        std::shared_ptr<Material> material;
        bool dirtyOnly;
    };
    struct ClearCmd {
        Color color;
    };
    using Command = std::variant<SetTargetCmd, DrawMeshCmd, BlitCmd, ClearCmd, SetViewProjectionCmd,
                                 DrawRendererCmd>;
    const std::vector<Command>& Commands() const { return commands_; }

private:
    std::string name_;
    std::vector<Command> commands_;
};

}  // namespace eng
