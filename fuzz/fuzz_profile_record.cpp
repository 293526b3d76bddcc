// Any text as the stored form of each profile record: the reader either refuses it as
// unreadable or gives a record that writes and reads back as the same record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Hotfix/GameLogic/Base/ProfileJson.h"

namespace {

// Runs one record type through read, write, read, write. Only UnreadableRecordError counts as a
// refusal; any other exception escapes and ends the run.
template <class Record>
void Check(std::string_view text, Record (*read)(std::string_view), const char* name) {
    using namespace Marrowfen::Quillory;
    Record record;
    try {
        record = read(text);
    } catch (const UnreadableRecordError&) {
        // Refusing the raw input is a valid outcome. The same error from the second read is not,
        // because that text came from the writer itself.
        return;
    }
    std::string written = ProfileJson::Write(record);
    Record again;
    try {
        again = read(written);
    } catch (const UnreadableRecordError& e) {
        std::fprintf(stderr, "%s: its own text is unreadable: %s\n", name, e.what());
        std::abort();
    }
    // The input is not compared with the written text, since it may spell the same record
    // differently. From the first write on, both the record and its text must stay fixed.
    if (!(again == record) || ProfileJson::Write(again) != written) {
        std::fprintf(stderr, "%s: the record changed on the way back\n", name);
        std::abort();
    }
}

}  // namespace

// Each reader gets the same text, so one input exercises them all, and a refusal by one does not
// stop the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Marrowfen::Quillory;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Check<AccountData>(text, &ProfileJson::ReadAccountData, "AccountData");
    Check<LinkedWinData>(text, &ProfileJson::ReadLinkedWinData, "LinkedWinData");
    Check<CountdownRewardBag>(text, &ProfileJson::ReadCountdownRewardBag, "CountdownRewardBag");
    Check<TryUseData>(text, &ProfileJson::ReadTryUseData, "TryUseData");
    Check<SevenSignData>(text, &ProfileJson::ReadSevenSignData, "SevenSignData");
    Check<DailySignData>(text, &ProfileJson::ReadDailySignData, "DailySignData");
    Check<SuppriseReward>(text, &ProfileJson::ReadSuppriseReward, "SuppriseReward");
    return 0;
}
