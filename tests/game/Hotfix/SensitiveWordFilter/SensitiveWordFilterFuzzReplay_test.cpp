/*
 * Replays the fuzz corpus of the word filter as an ordinary test.
 */
#include "fuzz/fuzz_sensitive_words.cpp"
#include "tests/game/Hotfix/Network/FuzzReplay.h"

TEST(SensitiveWordFilterFuzz, EveryCorpusNameIsMaskedInPlaceAndStaysMasked) {
    nettest::ReplayCorpus("fuzz_sensitive_words");
}
