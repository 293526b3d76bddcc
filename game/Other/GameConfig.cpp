/*
 * Describes the tuning asset twice over: once as a table of captions for its fields, once as
 * entries in the engine's type registry. The two halves share no data and are tied only by the
 * field names, which are spelled out as strings in both. Registration runs from the inside out,
 * because a list needs its element's description and the asset needs the descriptions of its
 * lists. A field added to the class therefore needs a caption pair and a registration entry here
 * as well, and nothing in this code compares the two.
 */
#include "Other/GameConfig.h"

#include "engine/assets/field_io.h"
#include "engine/core/errors.h"
#include "engine/core/type_registry.h"

const std::vector<std::pair<std::string, std::string>>& GameConfig::FieldDescriptions() {
    // Built on the first call and kept until the program ends, so the reference returned below
    // stays usable and repeated calls cost nothing. The first string of a pair must match the
    // member's spelling exactly, odd ones such as "Inverval" included.
    static const std::vector<std::pair<std::string, std::string>> captions = {
        {"ArenaCamp", "训练场阵营"},
        {"IsFoodScene", "是否用美食场景"},
        {"IsShot", "是否射击"},
        {"ItemRarityColor", "物品稀有度颜色"},
        {"OutfitRareColor", "套装品质颜色"},
        {"ClearDataWithoutGuide", "清数据不要引导（仅限编辑器下有效，手机版必定要引导）"},
        {"StartWithClearData", "每次启动都清理角色和已领取的奖杯奖励"},
        {"IsRecordVideo", "是否在录屏"},
        {"NeedCfgCharacters", "是否要用下面这个做玩家配置"},
        {"TestSeatList", "测试玩家列表"},
        {"MoveSpeedScale", "移动速度缩放值"},
        {"DiveCdTime", "潜水cd时间(单位:秒)"},
        {"ShowRole03SkillUIDelayTime", "显示老三技能指示UI的延迟时间"},
        {"Role03SkillLastTime", "老三技能持续时间"},
        {"Role03RotationUnlockDelay", "老三技能特效结束后额外禁止转向时间"},
        {"Role03SkillTriggerInvervalTime", "老三技能碰撞触发间隔"},
        {"OneFrameTime", "每个逻辑帧多长时间(单位:秒)"},
        {"CampColorAry", "阵营颜色"},
        {"CampFGColorAry", "阵营前景颜色"},
        {"CharacterDieExplodeRange", "玩家死亡后爆开涂地的范围"},
        {"CharacterDiveEftRange", "玩家潜水喷涂范围"},
        {"PaintStrength", "喷涂强度"},
        {"PaintHardness", "喷涂颜色硬度"},
        {"CombatMaxTime", "战斗时间"},
        {"ScaleTimes", "模型缩放帧率"},
        {"PaintGradientTime", "喷涂渐变时间（从小到最终尺寸，最终尺寸与单次喷涂一致）"},
        {"Role03MaxLength", "总长度"},
        {"WebGLEnablePeriodicRatioRecalc",
         "WebGL：开启定时全图占比校正（4096格扫描，默认关，靠喷涂增量即可）"},
        {"WebGLDeferExtendBlit",
         "WebGL: merge the extend copy into the after-frame step (off by default)"},
    };
    return captions;
}

void RegisterGameConfigTypes(eng::TypeRegistry& types) {
    using eng::FieldKind;
    using Marrowfen::Quillory::CombatCamp;
    // Looked up before this function registers anything, so a failed precondition throws without
    // leaving some of the types below already registered.
    const eng::TypeInfo* camp = types.Of<CombatCamp>();
    if (camp == nullptr) {
        throw eng::ArgumentError("GameConfig needs Marrowfen.Quillory.CombatCamp registered first");
    }
    // One description serves all four colour lists of the asset. It is held by reference because
    // its address is passed on below; a copy would be a local that dies when this function
    // returns.
    auto& colors =
        eng::RegisterListType<eng::Color>(types, "eng.List<eng.Color>", FieldKind::Color);
    // Info() ends the chain and yields the description of the finished struct, which the list of
    // seats takes as its element type.
    auto& seat = types.Register<TestSeat>("TestSeat")
                     .Field("SeatId", &TestSeat::SeatId, FieldKind::Int)
                     .Field("RoleLevelId", &TestSeat::RoleLevelId, FieldKind::Int)
                     .Field("AIId", &TestSeat::AIId, FieldKind::Int)
                     .Info();
    auto& seats =
        eng::RegisterListType<TestSeat>(types, "eng.List<TestSeat>", FieldKind::Struct, &seat);
    // The kind must agree with the member's C++ type: ScaleTimes is an int and so uses Int, while
    // its neighbours CombatMaxTime and PaintGradientTime use Float. Enum and List entries also
    // pass a fourth argument describing the enumeration or list, which plain numbers and flags do
    // without.
    types.Register<GameConfig>("GameConfig")
        .Field("ArenaCamp", &GameConfig::ArenaCamp, FieldKind::Enum, camp)
        .Field("IsFoodScene", &GameConfig::IsFoodScene, FieldKind::Bool)
        .Field("IsShot", &GameConfig::IsShot, FieldKind::Bool)
        .Field("ItemRarityColor", &GameConfig::ItemRarityColor, FieldKind::List, &colors)
        .Field("OutfitRareColor", &GameConfig::OutfitRareColor, FieldKind::List, &colors)
        .Field("ClearDataWithoutGuide", &GameConfig::ClearDataWithoutGuide, FieldKind::Bool)
        .Field("StartWithClearData", &GameConfig::StartWithClearData, FieldKind::Bool)
        .Field("IsRecordVideo", &GameConfig::IsRecordVideo, FieldKind::Bool)
        .Field("NeedCfgCharacters", &GameConfig::NeedCfgCharacters, FieldKind::Bool)
        .Field("TestSeatList", &GameConfig::TestSeatList, FieldKind::List, &seats)
        .Field("MoveSpeedScale", &GameConfig::MoveSpeedScale, FieldKind::Float)
        .Field("DiveCdTime", &GameConfig::DiveCdTime, FieldKind::Float)
        .Field("ShowRole03SkillUIDelayTime", &GameConfig::ShowRole03SkillUIDelayTime,
               FieldKind::Float)
        .Field("Role03SkillLastTime", &GameConfig::Role03SkillLastTime, FieldKind::Float)
        .Field("Role03RotationUnlockDelay", &GameConfig::Role03RotationUnlockDelay,
               FieldKind::Float)
        .Field("Role03SkillTriggerInvervalTime", &GameConfig::Role03SkillTriggerInvervalTime,
               FieldKind::Float)
        .Field("OneFrameTime", &GameConfig::OneFrameTime, FieldKind::Float)
        .Field("CampColorAry", &GameConfig::CampColorAry, FieldKind::List, &colors)
        .Field("CampFGColorAry", &GameConfig::CampFGColorAry, FieldKind::List, &colors)
        .Field("CharacterDieExplodeRange", &GameConfig::CharacterDieExplodeRange, FieldKind::Float)
        .Field("CharacterDiveEftRange", &GameConfig::CharacterDiveEftRange, FieldKind::Float)
        .Field("PaintStrength", &GameConfig::PaintStrength, FieldKind::Float)
        .Field("PaintHardness", &GameConfig::PaintHardness, FieldKind::Float)
        .Field("CombatMaxTime", &GameConfig::CombatMaxTime, FieldKind::Float)
        .Field("ScaleTimes", &GameConfig::ScaleTimes, FieldKind::Int)
        .Field("PaintGradientTime", &GameConfig::PaintGradientTime, FieldKind::Float)
        .Field("Role03MaxLength", &GameConfig::Role03MaxLength, FieldKind::Float)
        .Field("WebGLEnablePeriodicRatioRecalc", &GameConfig::WebGLEnablePeriodicRatioRecalc,
               FieldKind::Bool)
        .Field("WebGLDeferExtendBlit", &GameConfig::WebGLDeferExtendBlit, FieldKind::Bool);
}
