#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "Hotfix/GameLogic/Paint/PaintTypes.h"
#include "engine/core/color.h"

namespace Marrowfen::Quillory {

class PaintMeshRenderer;

// A CPU record of the paint: a square grid of cells over the floor's UV layout, each holding
// the camp that painted it last. Kept for builds without compute read-backs; this build never
// creates one (PaintManager::ShouldUsePaintCampWebGL is false).
class PaintCampWebGL {
public:
    static constexpr std::uint8_t CellEmpty = 0;
    static constexpr std::uint8_t CellCamp1 = 1;
    static constexpr std::uint8_t CellCamp2 = 2;
    static constexpr int MaxCampCellId = 8;
    static constexpr float FanAngleInwardScale = 0.78f;
    static constexpr float FanLengthInwardScale = 0.92f;
    static constexpr float DiveFootSampleRadius = 0.25f;
    static constexpr std::array<glm::vec2, 5> DiveFootSampleDirs = {
        glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1)};

    PaintCampWebGL() { _campColors.fill(eng::Color::Clear()); }

    void InitCombat(const eng::Color& campColor1, const eng::Color& campColor2, int mapSize,
                    float colorTolerance);
    // Camps 1..8 take their representative colours from the game data (clear without it).
    void InitBrawl(int mapSize, float colorTolerance);
    void InitCore(int mapSize, float colorTolerance);

    void BuildPaintableMaskFromMesh(const PaintMeshRenderer* renderer);
    void StampPaint(const PaintParams& p);
    bool CheckDiveOnOwnPaint(const glm::vec3& worldPos, const eng::Color& playerCampColor) const;
    void RecalculateRatiosFromCells();
    void Release();

    float Camp1Ratio() const { return camp1Ratio_; }
    float Camp2Ratio() const { return camp2Ratio_; }
    int MapSize() const { return _mapSize; }
    bool TrackCampRatios() const { return _trackCampRatios; }
    int PaintableAreaCount() const { return _paintableAreaCount; }

    // Inspection.
    std::uint8_t Cell(int column, int row) const;
    bool IsPaintable(int column, int row) const;
    bool HasWorldBounds() const { return _hasWorldBounds; }
    int CachedCount1() const { return _cachedCount1; }
    int CachedCount2() const { return _cachedCount2; }
    const eng::Color& CampColor(int camp) const { return _campColors.at(camp); }

    // Camp of a colour under the two-camp rule: 1, 2 or 0.
    static int ResolveTeamId(const eng::Color& color, const eng::Color& camp1,
                             const eng::Color& camp2, float tolerance);
    // Camp of a colour among `campColors` (entry 0 unused): the first registered camp within
    // tolerance, up to `maxCamp`; 0 for none.
    static int ResolveTeamId(const eng::Color& color, std::span<const eng::Color> campColors,
                             int maxCamp, float tolerance);
    // Red, green and blue each strictly within `tolerance`.
    static bool IsNearColor(const eng::Color& a, const eng::Color& b, float tolerance);
    // Any channel above 0.02.
    static bool IsCampColorRegistered(const eng::Color& c);
    // Inside or on an edge of the triangle.
    static bool PointInTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c);
    static float Sign(glm::vec2 p1, glm::vec2 p2, glm::vec2 p3);

private:
    int ResolveTeamFromPaintColor(const eng::Color& c) const;
    // The stamp centre in cell units; false when neither the bounds nor a ray place it.
    bool CellCentre(const glm::vec3& pos, glm::vec2& centre) const;
    bool RayCellCentre(const glm::vec3& pos, glm::vec2& uvCentre) const;
    bool AnyCampAround(int column, int row, int camp) const;
    bool BuildFromMeshData(const PaintMeshRenderer& renderer);
    void BuildByRaycasts(const PaintMeshRenderer& renderer);
    void MarkUv(glm::vec2 uv);
    void MarkCell(int column, int row);
    void PaintCell(int column, int row, std::uint8_t camp);
    void RecomputeRatios();
    std::vector<bool> NewMask() const;

    std::vector<std::uint8_t> _cells;
    std::vector<bool> _paintableMask;
    int _paintableAreaCount = 0;
    int _mapSize = 0;
    std::array<eng::Color, 9> _campColors;
    int _activeCampMax = 2;
    bool _trackCampRatios = true;
    float _colorTolerance = 0.0f;
    int _paintableLayerMask = 64;
    float _worldMetersPerCellX = 1.0f;
    float _worldMetersPerCellZ = 1.0f;
    float _boundsMinX = 0.0f;
    float _boundsMinZ = 0.0f;
    float _boundsWidthX = 1.0f;
    float _boundsWidthZ = 1.0f;
    bool _hasWorldBounds = false;
    int _cachedCount1 = 0;
    int _cachedCount2 = 0;
    float camp1Ratio_ = 0.0f;
    float camp2Ratio_ = 0.0f;
};

}  // namespace Marrowfen::Quillory
