/*
 * Checks how many events the recording backend keeps, by feeding it numbered one-shots and reading
 * back which names survive.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_backend.h"

namespace {

eng::AudioEvent Shot(int n) {
    eng::AudioEvent e{eng::AudioEventKind::OneShot, "clip" + std::to_string(n), 1};
    return e;
}

TEST(NullAudioBackend, KeepsEveryEventWithoutALimit) {
    eng::NullAudioBackend backend;
    for (int i = 0; i < 5000; ++i)
        backend.OnAudioEvent(Shot(i));
    ASSERT_EQ(backend.Events().size(), 5000u);
    EXPECT_EQ(backend.Events().front().clip, "clip0");
    EXPECT_EQ(backend.Count(eng::AudioEventKind::OneShot), 5000u);
}

TEST(NullAudioBackend, ALimitKeepsTheNewestInOrderAndStaysBounded) {
    eng::NullAudioBackend backend;
    backend.SetKeepLimit(100);
    for (int i = 0; i < 10000; ++i) {
        backend.OnAudioEvent(Shot(i));
        // The list may run past the limit of 100 for a while, but its size and capacity must both
        // stay bounded.
        ASSERT_LT(backend.Events().size(), 200u);
        ASSERT_LT(backend.Events().capacity(), 400u) << "the storage does not grow either";
    }
    const auto& events = backend.Events();
    ASSERT_GE(events.size(), 100u);
    EXPECT_EQ(events.back().clip, "clip9999");
    // Counts back from clip9999: in a list of 150, i = 1 expects clip9850 at index 0.
    for (std::size_t i = 1; i < events.size(); ++i)
        ASSERT_EQ(events[i - 1].clip, "clip" + std::to_string(9999 - (events.size() - i)))
            << "consecutive, oldest first";
    EXPECT_EQ(backend.Count(eng::AudioEventKind::OneShot, "clip9999"), 1u);
    EXPECT_EQ(backend.Count(eng::AudioEventKind::OneShot, "clip0"), 0u);
}

TEST(NullAudioBackend, SettingALimitTrimsWhatIsAlreadyKept) {
    eng::NullAudioBackend backend;
    for (int i = 0; i < 50; ++i)
        backend.OnAudioEvent(Shot(i));
    // Lowering the limit drops the oldest at once, leaving clip40 to clip49.
    backend.SetKeepLimit(10);
    ASSERT_EQ(backend.Events().size(), 10u);
    EXPECT_EQ(backend.Events().front().clip, "clip40");
    // The 10 kept events stay, and 50 more make 60.
    backend.SetKeepLimit(0);
    for (int i = 0; i < 50; ++i)
        backend.OnAudioEvent(Shot(i));
    EXPECT_EQ(backend.Events().size(), 60u) << "0 keeps everything again";
}

}  // namespace
