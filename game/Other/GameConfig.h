#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/core/color.h"

namespace eng {
class TypeRegistry;
}

// One seat of the development player list.
struct TestSeat {
    int SeatId = 0;       // 座位号
    int RoleLevelId = 0;  // 角色等级号
    int AIId = 0;         // AI号
};

// The tuning asset, loaded from the resource "GameConfig" and never written at run time. The
// defaults are what a new asset holds; the shipped asset replaces them.
class GameConfig {
public:
    Marrowfen::Quillory::CombatCamp ArenaCamp = Marrowfen::Quillory::CombatCamp::Camp1;
    bool IsFoodScene = false;
    bool IsShot = true;
    std::vector<eng::Color> ItemRarityColor;
    std::vector<eng::Color> OutfitRareColor;
    bool ClearDataWithoutGuide = false;
    bool StartWithClearData = false;
    bool IsRecordVideo = false;
    bool NeedCfgCharacters = false;
    std::vector<TestSeat> TestSeatList;
    float MoveSpeedScale = 200.f;
    float DiveCdTime = 2.f;
    float ShowRole03SkillUIDelayTime = 0.5f;
    float Role03SkillLastTime = 1.f;
    float Role03RotationUnlockDelay = 0.3f;
    float Role03SkillTriggerInvervalTime = 0.3f;
    float OneFrameTime = 0.05f;
    std::vector<eng::Color> CampColorAry;
    std::vector<eng::Color> CampFGColorAry;
    float CharacterDieExplodeRange = 3.f;
    float CharacterDiveEftRange = 1.2f;
    float PaintStrength = 1.f;
    float PaintHardness = 1.f;
    float CombatMaxTime = 181.5f;
    int ScaleTimes = 10;
    float PaintGradientTime = 0.3f;
    float Role03MaxLength = 10.f;
    bool WebGLEnablePeriodicRatioRecalc = false;
    bool WebGLDeferExtendBlit = false;

    // Each field's caption, in declaration order.
    static const std::vector<std::pair<std::string, std::string>>& FieldDescriptions();
};

// Registers GameConfig, TestSeat and their list types as data-asset types. The sides'
// enumeration must already be registered (RegisterGameFrameworkTypes).
void RegisterGameConfigTypes(eng::TypeRegistry& types);
