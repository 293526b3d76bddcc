#pragma once

#include <string>
#include <string_view>

namespace Marrowfen::Quillory {

// Constants every subsystem shares, and debug hooks that log nothing.
class StaticValue {
public:
    // Animator parameter ids: 0 until InitAnimatorStringToHash runs at start-up.
    static inline int Move = 0;
    static inline int Skill = 0;
    static inline int BackorForward = 0;
    static inline int LeftorRight = 0;
    static inline int State = 0;
    static inline int AT_Skill = 0;
    static inline int AT_Prepare = 0;
    // Fills the ids above with the animator's id of "Move", "Skill", "BackorForward",
    // "LeftorRight", "State", "SkillTrigger" and "PrepareSkillTrigger".
    static void InitAnimatorStringToHash();

    // Preference keys and scene names.
    static inline const std::string LS_MasterVolume = "Master_Volume";
    static inline const std::string LS_BGMVolume = "BGM_Volume";
    static inline const std::string LS_SFXVolume = "SFX_Volume";
    static inline const std::string LS_ISFirstSettlement = "ISFirstSettlement";
    static inline const std::string LS_CombatGuideOver = "CombatGuideOver";
    static inline const std::string LS_LocalIp = "LS_LocalIp";
    static inline const std::string LS_UserName = "LS_Kp_USERNAME";
    static inline const std::string LS_CurRoleId = "LS_CurRoleId";
    static inline const std::string LS_LastResult = "LS_LastResult";
    // The application data folder + "/DataRecords/dataRecord.txt".
    static std::string RecordFilePath();
    static inline const std::string EFT_ScreenSpeedEft = "ScreenSpeedEft";
    static inline const std::string Tag_PlayerBornPosition = "PlayerBornPosition";
    static inline const std::string Tag_PaintHole = "PaintHole";
    static inline const std::string GON_SceneBottomLeftPoint = "SceneBottomLeftPoint";
    static inline const std::string GON_SceneTopRightPoint = "SceneTopRightPoint";

    // Physics layers.
    static constexpr int LAYER_BULLET = 3;
    static constexpr int LAYER_PAINTABLE = 6;
    static constexpr int LAYER_FRIENDPLAYER = 7;
    static constexpr int LAYER_ENEMYPLAYER = 8;
    static constexpr int LAYER_COMBATBOX = 10;
    static constexpr int LAYER_COMBATDROPITEM = 11;
    // The beginner match's zones: met only by the fighters' layers.
    static constexpr int LAYER_GUIDETRIGGER = 12;
    static constexpr int LAYER_MOVEBLOCK = 26;
    static constexpr int LAYER_MAINPLAYER = 27;

    // Attribute ids of outfit and buff bonuses.
    static constexpr int ATTRIBUTE_HP = 1;
    static constexpr int ATTRIBUTE_ATK = 2;
    static constexpr int ATTRIBUTE_MOVESPD = 4;

    // Bit numbers of a fighter's input option mask.
    static constexpr int NewOptMaskSkillPreparing = 1;
    static constexpr int NewOptMaskSkillStart = 2;
    static constexpr int NewOptMaskSkillCasting = 3;
    static constexpr int NewOptMaskDivePressing = 11;
    static constexpr int NewOptMaskShotPreparing = 21;
    static constexpr int NewOptMaskShotStart = 22;
    static constexpr int NewOptMaskShoting = 23;

    // Paint grid.
    static constexpr int PaintCampUvMapSize = 128;
    static constexpr float PaintCampUvMapSyncInterval = 0.05f;
    static constexpr int PaintCheckGridScale = 64;

    // Animator layers and state numbers.
    static constexpr int MoveAnimLayer = 0;
    static constexpr int ShotAnimLayer = 1;
    static constexpr int IdleState = 1;
    static constexpr int MoveState = 2;
    static inline float LayerMaxWeight = 1.f;
    static inline float LayerMinWeight = 0.f;
    static inline float SetLayerWeightInterval = 0.001f;

    // Owning this item unlocks the brawl.
    static constexpr int BrawlItemId = 102;
    // Local hour at which the sign-in day changes.
    static constexpr int UPDATE_SIGN_HOUR = 4;
    // Ten-thousandths from the tables into fractions.
    static constexpr float Percentage = 0.0001f;
    // Side in texels of a paint surface's square paint textures.
    static constexpr int Texture_Size = 2048;
    // Volume of combat sounds made by fighters other than the local player.
    static constexpr float RobotAudioVolume = 0.3f;
    static constexpr int FramePredictionNum = 5;
    static constexpr double Accuracy = 1e-10;
    static constexpr int INPUT_TRANSFORM_SCALE = 1000000;

    static inline const std::string STARTUP_DEBUG = "---启动调试----";
    static inline const std::string LOADSCENE_DEBUG = "---加载场景调试----";
    static inline const std::string OPENUI_DEBUG = "---打开UI调试----";

    // Debug hooks: callers pass progress texts; nothing is logged.
    static void DebugStartup(std::string_view /*text*/) {}
    static void EmitLoadDiag(std::string_view /*tag*/, std::string_view /*text*/) {}
    static void DebugLoadScene(std::string_view /*text*/) {}
    static void DebugOpenUI(std::string_view /*text*/) {}
    static void LogWebGLLoad(std::string_view /*tag*/, std::string_view /*text*/) {}
};

}  // namespace Marrowfen::Quillory
