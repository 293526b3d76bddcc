#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Hotfix/GameLogic/Base/CombatCamp.h"
#include "engine/tasks/task.h"

// --- sprite loading (Utils_Sprite.cpp) ---
namespace eng::ui {
class Image;
class RawImage;
}  // namespace eng::ui
// --- end sprite loading ---

namespace Marrowfen::Quillory {

// Shared static operations of the game.
class Utils {
public:
    // One weighted entry: holds a draw w when StartWeight <= w < EndWeight.
    struct WeightedData {
        WeightedData(int id, int weight, int start)
            : Id(id), StartWeight(start), EndWeight(start + weight) {}
        int Id;
        int StartWeight;
        int EndWeight;
        bool IsInThisWeight(int w) const { return StartWeight <= w && w < EndWeight; }
    };

    // A weighted pick among (id, weight) pairs; -1 for an empty list or a zero total.
    static int GetWeightId(const std::vector<std::pair<int, int>>& pairs);
    // True when a draw in [0, 10000) is below the rate.
    static bool IsInRate(int rate);
    // 999 → "999", 1000 → "1K", 1999 → "1.9K", -2500 → "-2.5K".
    static std::string FormatNumber(int n);
    // "HH:mm:ss" with hours not wrapped; negative seconds warn and give "00:00:00".
    static std::string FormatSecondsToHMS(int seconds);
    // Seconds left until 23:59:59.999 today, rounded up, never below 0.
    static int GetRemainingSecondsOfToday();
    // Sends the hub avatar's scale message for 0; other ids are looked up and send nothing.
    static void ScaleRoleSkinAvatar(int configId);

    // --- sprite loading (Utils_Sprite.cpp) ---
    // Loads a sprite from the default package into the image; its holder keeps the handle until
    // the image's object dies. With hide, the object is inactive while the load runs.
    static eng::Task<> LoadSpriteAsync(eng::ui::Image* image, std::string location,
                                       bool hideWhileLoading);
    // Loads a texture into the raw image, shows it and calls back; the handle is released.
    static eng::Task<> LoadRawImgSpriteAsync(eng::ui::RawImage* rawImage, std::string location,
                                             std::function<void()> callback = {});
    // Loads a render texture into the raw image; runs on its own.
    static void LoadAndSetRenderTexture(eng::ui::RawImage* rawImage, std::string location);
    // --- end sprite loading ---

    // --- beginner match (Utils_Guide.cpp) ---
    // The beginner match's roster (the player on seat 1, bots on seats 4 and 5), a new game-mode
    // state machine, and the change to the beginner match.
    static void EnterCombatGuideScene();
    // Seats the robot `robotId` with its AI character; a robot the table lacks is logged and
    // seats nobody.
    static void AddGuideAIPlayer(int playerId, int roleLevelId, int robotId, CombatCamp camp);
    // --- end beginner match ---
};

}  // namespace Marrowfen::Quillory
