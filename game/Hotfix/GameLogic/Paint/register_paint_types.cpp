/*
 * Describes the paint components to the type registry, so that stored data can be matched by type
 * and field name to C++ members. Types go in from the inside out: registering an element type
 * gives the TypeInfo its list type needs, and registering a list or component gives the one a
 * later field refers to. PaintManager comes after the shape list, the statistics component and the
 * pixel reader because its fields refer to all three.
 */
#include "Hotfix/GameLogic/Paint/register_paint_types.h"

#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/CrossPlatformRTPixelReader.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/PaintMeshRenderer.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "Hotfix/GameLogic/Paint/TextureColorReader.h"
#include "Hotfix/GameLogic/Paint/UVTextureReader.h"
#include "engine/assets/field_io.h"
#include "engine/fx/material_slot.h"
#include "engine/fx/register_fx_types.h"
#include "engine/paint/png_io.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_io.h"

namespace Marrowfen::Quillory {

void RegisterPaintTypes(eng::TypeRegistry& types) {
    eng::RegisterMeshAssetLoader();
    eng::RegisterTextureAssetLoader();
    eng::RegisterPhysicsTypes(types);
    // Paintable stands for the whole group: once it is known, none of the types below is
    // registered again. The loader and physics calls above run on every call of this function.
    if (types.Of<Paintable>() != nullptr)
        return;
    using K = eng::FieldKind;
    const eng::TypeInfo& asset = eng::RegisterAssetObjectType(types);
    auto& assets = eng::RegisterListType<eng::AssetObject>(
        types, "Marrowfen.Quillory.AssetObjectList", K::Custom, &asset);
    auto& shape = types.Register<PaintShapeConfig>("Marrowfen.Quillory.PaintShapeConfig")
                      .Field("BrushTexs", &PaintShapeConfig::BrushAssets, K::List, &assets)
                      .Info();
    auto& shapes = eng::RegisterListType<PaintShapeConfig>(
        types, "Marrowfen.Quillory.PaintShapeConfigList", K::Struct, &shape);

    eng::RegisterFxTypes(types);
    using Slots = std::vector<eng::MaterialSlot> PaintMeshRenderer::*;
    // The mesh and the materials are members of the base class. The casts turn the base member
    // pointers into pointers to members of PaintMeshRenderer, the type this entry describes.
    types.Register<PaintMeshRenderer>("Marrowfen.Quillory.PaintMeshRenderer")
        .Base<eng::MeshRenderer>()
        .Field("mesh",
               static_cast<eng::AssetObject PaintMeshRenderer::*>(&eng::MeshRenderer::meshAsset),
               K::Custom, &asset)
        .Field("materials", static_cast<Slots>(&eng::MeshRenderer::materials), K::List,
               eng::RegisterMaterialTypes(types).slotList);
    types.Register<Paintable>("Marrowfen.Quillory.Paintable")
        .Field("PaintId", &Paintable::PaintId, K::Int)
        .Field("extendsIslandOffset", &Paintable::extendsIslandOffset, K::Float);
    // The saved name and the member name may differ: "_colorCounterShader" fills the string
    // _colorCounterShaderName. Changing the quoted name cuts the link to stored data, while the
    // member can be renamed freely.
    auto& stats =
        types
            .Register<ColorStatisticsRealTimeWebGL>(
                "Marrowfen.Quillory.ColorStatisticsRealTimeWebGL")
            .Field("_colorCounterShader", &ColorStatisticsRealTimeWebGL::_colorCounterShaderName,
                   K::String)
            .Field("_validCount", &ColorStatisticsRealTimeWebGL::_validCount, K::Int)
            .Field("checkInterval", &ColorStatisticsRealTimeWebGL::checkInterval, K::Float)
            .Field("skipBlackPixel", &ColorStatisticsRealTimeWebGL::skipBlackPixel, K::Bool)
            .Info();
    auto& reader =
        types.Register<CrossPlatformRTPixelReader>("Marrowfen.Quillory.CrossPlatformRTPixelReader")
            .Field("_diveColorCheckShader", &CrossPlatformRTPixelReader::_diveColorCheckShaderName,
                   K::String)
            .Info();
    types.Register<PaintManager>("Marrowfen.Quillory.PaintManager")
        .Field("texturePaint", &PaintManager::texturePaintName, K::String)
        .Field("extendIslands", &PaintManager::extendIslandsName, K::String)
        .Field("PaintShaderConfigs", &PaintManager::PaintShaderConfigs, K::List, &shapes)
        .Field("mColorStatistics", &PaintManager::mColorStatistics, K::ComponentRef, &stats)
        .Field("colorReader", &PaintManager::colorReader, K::ComponentRef, &reader);
    types.Register<TextureColorReader>("Marrowfen.Quillory.TextureColorReader");
    types.Register<UVTextureReader>("Marrowfen.Quillory.UVTextureReader");
}

}  // namespace Marrowfen::Quillory
