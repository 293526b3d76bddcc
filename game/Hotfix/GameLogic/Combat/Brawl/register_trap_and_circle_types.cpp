/*
 * Registers the trap, the poison circle and the capture component so that files can name them and
 * fill their fields. Control runs straight down in dependency order: effect types, then the
 * projector lookup, then the enum tables, and last the component that uses those tables. Both
 * circle components share the one projector TypeInfo for their decal references.
 */
#include "Hotfix/GameLogic/Combat/Brawl/register_trap_and_circle_types.h"

#include "Hotfix/GameLogic/Combat/Brawl/CombatTrapItem.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircle.h"
#include "Hotfix/GameLogic/Combat/Brawl/PoisonCircleToRT.h"
#include "engine/core/type_registry.h"
#include "engine/fx/register_fx_types.h"

namespace Marrowfen::Quillory {

void RegisterTrapAndCircleTypes(eng::TypeRegistry& types) {
    // PoisonCircle stands for the whole set, as nothing below returns early once it is registered.
    if (types.Of<PoisonCircle>() != nullptr)
        return;
    using K = eng::FieldKind;
    // Comes before the lookup on the next line, since Of gives null for a type that is not
    // registered yet.
    eng::RegisterFxTypes(types);
    const eng::TypeInfo* projector = types.Of<eng::DecalProjector>();
    types.Register<CombatTrapItem>("Marrowfen.Quillory.CombatTrapItem")
        .Field("aliveTime", &CombatTrapItem::aliveTime, K::Float)
        .Field("checkInterval", &CombatTrapItem::checkInterval, K::Float)
        .Field("paintRadius", &CombatTrapItem::paintRadius, K::Float);
    types.Register<PoisonCircle>("Marrowfen.Quillory.PoisonCircle")
        .Field("OuterRadius", &PoisonCircle::OuterRadius, K::Float)
        .Field("InnerRadius", &PoisonCircle::InnerRadius, K::Float)
        .Field("ShrinkSpeed", &PoisonCircle::ShrinkSpeed, K::Float)
        .Field("MinInnerRadius", &PoisonCircle::MinInnerRadius, K::Float)
        .Field("PoisonDamage", &PoisonCircle::PoisonDamage, K::Float)
        .Field("PoisonDamageCalcTime", &PoisonCircle::PoisonDamageCalcTime, K::Float)
        .Field("MainColor", &PoisonCircle::MainColor, K::Color)
        .Field("EdgeColor", &PoisonCircle::EdgeColor, K::Color)
        .Field("EdgeSoftness", &PoisonCircle::EdgeSoftness, K::Float)
        .Field("PoisonCompute", &PoisonCircle::PoisonCompute, K::String)
        .Field("PoisonDecal", &PoisonCircle::PoisonDecal, K::ComponentRef, projector)
        .Field("decalTextureName", &PoisonCircle::decalTextureName, K::String)
        .Field("poisonRenderQueue", &PoisonCircle::poisonRenderQueue, K::Int);
    // These tables tie the names to the enum's numbers, so "Rgba32F" stands for 1. The returned
    // references are kept because the Enum fields below need their addresses.
    auto& format = types.RegisterEnum<eng::TargetFormat>("Marrowfen.Quillory.CaptureFormat",
                                                         {{"Rgba8", 0}, {"Rgba32F", 1}});
    auto& filter = types.RegisterEnum<eng::TargetFilter>("Marrowfen.Quillory.CaptureFilter",
                                                         {{"Bilinear", 0}, {"Point", 1}});
    auto& wrap = types.RegisterEnum<eng::TargetWrap>("Marrowfen.Quillory.CaptureWrap",
                                                     {{"Clamp", 0}, {"Repeat", 1}});
    // Each kind has to agree with the member's declared type: the int sizes are Int, the flags
    // Bool, and the three target settings Enum with their own table.
    types.Register<PoisonCircleToRT>("Marrowfen.Quillory.PoisonCircleToRT")
        .Field("rtWidth", &PoisonCircleToRT::rtWidth, K::Int)
        .Field("rtHeight", &PoisonCircleToRT::rtHeight, K::Int)
        .Field("rtFormat", &PoisonCircleToRT::rtFormat, K::Enum, &format)
        .Field("rtFilterMode", &PoisonCircleToRT::rtFilterMode, K::Enum, &filter)
        .Field("rtWrapMode", &PoisonCircleToRT::rtWrapMode, K::Enum, &wrap)
        .Field("m_DecalProjector", &PoisonCircleToRT::m_DecalProjector, K::ComponentRef, projector)
        .Field("decalTextureName", &PoisonCircleToRT::decalTextureName, K::String)
        .Field("forceRTUpdate", &PoisonCircleToRT::forceRTUpdate, K::Bool)
        .Field("logRenderStatus", &PoisonCircleToRT::logRenderStatus, K::Bool);
}

}  // namespace Marrowfen::Quillory
