/*
 * Replays the stored fuzz corpus through the included profile record target.
 */
#include "fuzz/fuzz_profile_record.cpp"
#include "tests/game/Hotfix/Network/FuzzReplay.h"

TEST(ProfileRecordFuzz, EveryCorpusFileReadsAsARecordOrIsUnreadable) {
    nettest::ReplayCorpus("fuzz_profile_record");
}
