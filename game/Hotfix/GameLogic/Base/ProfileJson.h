#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "Hotfix/GameLogic/Base/AccountData.h"
#include "Hotfix/GameLogic/Base/CountdownRewardBag.h"
#include "Hotfix/GameLogic/Base/DailySignData.h"
#include "Hotfix/GameLogic/Base/LinkedWinData.h"
#include "Hotfix/GameLogic/Base/SevenSignData.h"
#include "Hotfix/GameLogic/Base/SuppriseReward.h"
#include "Hotfix/GameLogic/Base/TryUseData.h"

namespace Marrowfen::Quillory {

// A stored record text that is not the record's form; what() says why.
class UnreadableRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stored forms of the profile records: every field in declaration order under its name,
// two-space indented (the surprise record compact). Readers accept that form, ignore unknown
// members, leave missing members at their defaults and throw UnreadableRecordError otherwise.
namespace ProfileJson {

std::string Write(const AccountData& record);
std::string Write(const LinkedWinData& record);
std::string Write(const CountdownRewardBag& record);
std::string Write(const TryUseData& record);
std::string Write(const SevenSignData& record);
std::string Write(const DailySignData& record);
std::string Write(const SuppriseReward& record);

AccountData ReadAccountData(std::string_view text);
LinkedWinData ReadLinkedWinData(std::string_view text);
CountdownRewardBag ReadCountdownRewardBag(std::string_view text);
TryUseData ReadTryUseData(std::string_view text);
SevenSignData ReadSevenSignData(std::string_view text);
DailySignData ReadDailySignData(std::string_view text);
SuppriseReward ReadSuppriseReward(std::string_view text);

// "2025-03-01T10:20:30.1234567+08:00": local civil ticks with the UTC offset, fraction digits
// trailing zeros dropped.
std::string FormatIsoLocal(std::int64_t localTicks, int utcOffsetSeconds);
bool IsIsoDateTime(std::string_view text);

}  // namespace ProfileJson

}  // namespace Marrowfen::Quillory
