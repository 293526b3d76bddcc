#pragma once
// Which renderers a camera draws, in what order: one selection for the windowed pass and the
// headless record, so a test of what a camera draws holds for the window too.

#include <vector>

namespace eng {

class Material;
class MeshRenderer;
class World;
namespace ui {
class Camera;
}

// One sub-mesh of a renderer with the material it is drawn with (null for none) and that
// material's render queue (the default queue without a material).
struct CameraDraw {
    MeshRenderer* renderer = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    int queue = 0;
};

// Every sub-mesh of the enabled renderers on objects active in the hierarchy of the loaded
// scenes whose layer the camera's culling mask holds and whose mesh has triangles, by render
// queue ascending, then renderer creation order, then sub-mesh.
std::vector<CameraDraw> SelectCameraDraws(const World& world, const ui::Camera& camera);

}  // namespace eng
