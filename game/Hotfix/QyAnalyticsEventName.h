/*
 * Keeps event names as compile-time constants: fixed names are spelled out in full, while per-role
 * names are built at run time from Prefix and a role id.
 */
#pragma once

#include <array>
#include <string>

namespace Marrowfen::Quillory {

// Names of the product events, sent to both analytics services.
struct QyAnalyticsEventName {
    // The names below repeat this text, and OstrelAnalyticsBridge::ResolveOstrelEventId strips it
    // by its own literal, so a change has to be made in all these places.
    static constexpr const char* Prefix = "qy_";
    // ResolveOstrelEventId compares against this exact text to send "daily_start_game".
    static constexpr const char* StartGame = "qy_start_game";
    static constexpr const char* OnlineTime = "qy_online_time";
    static constexpr const char* BeginnerLevelStart = "qy_beginner_level_start";
    static constexpr const char* BeginnerLevel = "qy_beginner_level";
    static constexpr const char* SplashStart = "qy_splash_start";
    static constexpr const char* BrawlStart = "qy_brawl_start";
    static constexpr const char* SkinLottery = "qy_skin_lottery";
    static constexpr const char* SkinChange = "qy_skin_change";
    static constexpr const char* SurprisePlay = "qy_surprise_play";
    static constexpr const char* Viewing1Play = "qy_viewing_1_play";
    static constexpr const char* Viewing2Play = "qy_viewing_2_play";
    static constexpr const char* Viewing3Play = "qy_viewing_3_play";
    static constexpr const char* DoublePlay = "qy_double_play";

    // The size must match the number of ids: one too many fails to compile, and one too few leaves
    // a trailing 0 that would count as tracked.
    static constexpr std::array<int, 6> TrackedRoleIds = {1001, 1002, 1003, 1004, 1005, 1006};
    static constexpr std::array<int, 5> TrackedRoleGetIds = {1001, 1003, 1004, 1005, 1006};

    static bool IsTrackedRole(int roleId);
    static bool IsTrackedRoleGet(int roleId);
    static std::string GetRoleGetEvent(int roleId);
    static std::string GetRoleLevelUpEvent(int roleId);
    static std::string GetRoleSplashWinEvent(int roleId);
    static std::string GetRoleSplashLoseEvent(int roleId);
    static std::string GetRoleBrawlWinEvent(int roleId);
    static std::string GetRoleBrawlLoseEvent(int roleId);
};

}  // namespace Marrowfen::Quillory
