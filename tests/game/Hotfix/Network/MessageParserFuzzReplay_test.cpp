/*
 * Replays the stored fuzz corpus as an ordinary test, with the fuzz source compiled in by
 * including it.
 */
#include "FuzzReplay.h"
#include "fuzz/fuzz_message_parser.cpp"

TEST(MessageParserFuzz, EveryCorpusFileRoundTripsAndVerifiesWithoutError) {
    nettest::ReplayCorpus("fuzz_message_parser");
}
