#pragma once

#include <memory>

#include "engine/core/color.h"
#include "engine/paint/material.h"

namespace eng {

class TypeRegistry;
struct TypeInfo;

// The id of the main colour property ("_Color") that renderer colours read and set.
int MainColorProperty();

// One material of a renderer: the shared one (from scene data or code, possibly used by many
// renderers) and the renderer's own copy, made on first access so that changes stay with this
// renderer.
class MaterialSlot {
public:
    MaterialSlot() = default;
    explicit MaterialSlot(std::shared_ptr<const Material> shared) : shared_(std::move(shared)) {}

    const std::shared_ptr<const Material>& Shared() const { return shared_; }
    // Replaces the shared material; an own copy made before is dropped.
    void SetShared(std::shared_ptr<const Material> material);
    // The renderer's own copy: of the shared material, or a new empty one without.
    Material& Own();
    bool HasOwn() const { return own_ != nullptr; }
    // What the renderer draws with: its own copy once made, else the shared one; null for
    // neither.
    const Material* Current() const;

    // The main colour of Current(); white without a material or without the property.
    Color GetColor() const;
    // Sets the main colour of the renderer's own copy.
    void SetColor(const Color& color);

private:
    std::shared_ptr<const Material> shared_;
    std::shared_ptr<Material> own_;
};

struct MaterialTypes {
    const TypeInfo* material = nullptr;  // std::shared_ptr<const Material>
    const TypeInfo* materialList = nullptr;
    const TypeInfo* slot = nullptr;  // MaterialSlot, read as its shared material
    const TypeInfo* slotList = nullptr;
};

// Registers the scene-data form of materials (custom field kinds; a second call finds them):
//   {"shader": "Lit", "colors": {"_Color": [r, g, b, a]}, "floats": {"_Glossiness": 0.5},
//    "ints": {"_Mode": 1}, "vectors": {"_Tiling": [x, y, z, w]}, "renderQueue": 3000}
// or null for none. Every key is optional; textures are made at run time and not written.
MaterialTypes RegisterMaterialTypes(TypeRegistry& types);

}  // namespace eng
