/*
 * Gives the attribution event names a single compile-time spelling as constexpr pointers to string
 * literals, usable without creating an instance.
 */
#pragma once

namespace Marrowfen::Quillory {

// Names of the attribution events.
struct AnalyticsEventName {
    static constexpr const char* Login = "ql_login";
    static constexpr const char* StartGame = "start_game";
    static constexpr const char* StartMode = "start_mode";
    // The text can differ from the member name, as WinGame and game_win do here, so use the member
    // and do not derive its text.
    static constexpr const char* WinGame = "game_win";
    static constexpr const char* SelectRole = "select_role";
    static constexpr const char* WatchAd = "watch_ad";
    static constexpr const char* HoldonTime = "hold_on_time";
    static constexpr const char* ClickUITimes = "click_ui_times";
    static constexpr const char* TryUse = "try_use_role";
    static constexpr const char* LevelUpTimes = "level_up_times";
    static constexpr const char* DebutTimes = "debut_times";
    static constexpr const char* DressOnSkinTimes = "dress_on_skin_times";
    static constexpr const char* TrophyProg = "trophy_prog";
    static constexpr const char* NewGuideScene = "new_guide";
};

}  // namespace Marrowfen::Quillory
