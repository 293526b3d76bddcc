/*
 * Compiles the frame buffer fuzz target in and replays its corpus.
 */
#include "FuzzReplay.h"
#include "fuzz/fuzz_frame_buffer.cpp"

TEST(FrameBufferFuzz, EveryCorpusFileMatchesTheModel) {
    nettest::ReplayCorpus("fuzz_frame_buffer");
}
