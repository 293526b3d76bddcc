/*
 * Tests role ids against the fixed lists by linear search, and builds per-role event names by
 * putting the id between Prefix and a fixed suffix. The builders accept any id, so a caller that
 * wants tracked roles only has to test first.
 */
#include "Hotfix/QyAnalyticsEventName.h"

#include <fmt/format.h>

#include <algorithm>

namespace Marrowfen::Quillory {

bool QyAnalyticsEventName::IsTrackedRole(int roleId) {
    return std::find(TrackedRoleIds.begin(), TrackedRoleIds.end(), roleId) != TrackedRoleIds.end();
}
// Searches a separate list: 1002 passes IsTrackedRole but not this test.
bool QyAnalyticsEventName::IsTrackedRoleGet(int roleId) {
    return std::find(TrackedRoleGetIds.begin(), TrackedRoleGetIds.end(), roleId) !=
           TrackedRoleGetIds.end();
}
// For 1001 this gives "qy_1001_get".
std::string QyAnalyticsEventName::GetRoleGetEvent(int roleId) {
    return fmt::format("{}{}_get", Prefix, roleId);
}
std::string QyAnalyticsEventName::GetRoleLevelUpEvent(int roleId) {
    return fmt::format("{}{}_level_up", Prefix, roleId);
}
std::string QyAnalyticsEventName::GetRoleSplashWinEvent(int roleId) {
    return fmt::format("{}{}_splash_win", Prefix, roleId);
}
std::string QyAnalyticsEventName::GetRoleSplashLoseEvent(int roleId) {
    return fmt::format("{}{}_splash_lose", Prefix, roleId);
}
std::string QyAnalyticsEventName::GetRoleBrawlWinEvent(int roleId) {
    return fmt::format("{}{}_brawl_win", Prefix, roleId);
}
std::string QyAnalyticsEventName::GetRoleBrawlLoseEvent(int roleId) {
    return fmt::format("{}{}_brawl_lose", Prefix, roleId);
}

}  // namespace Marrowfen::Quillory
