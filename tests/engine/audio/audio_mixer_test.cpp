/*
 * Checks the mixer on its own, built from JSON text without a package. Groups form a tree with a
 * volume in decibels on each, and exposed parameters are outside names for the volumes of chosen
 * groups. Setting a parameter therefore changes the group's volume, and with it the gain of every
 * group below.
 */
#include "engine/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Six groups on three levels. Combat, UI and System are not exposed, so only SFX and Master can
// change their gain here.
const char* kMainMixer = R"({
  "root": {"name": "Master", "children": [
    {"name": "Music"},
    {"name": "SFX", "children": [{"name": "Combat"}, {"name": "UI"}, {"name": "System"}]}
  ]},
  "exposed": {"Master_Volume": "Master", "BGM_Volume": "Music", "SFX_Volume": "SFX"}
})";

// Parses a fresh mixer for each use, so volumes set in one case do not carry over. On a parse
// error the failure is recorded and null is returned.
std::unique_ptr<eng::AudioMixer> MainMixer() {
    std::string error;
    auto mixer = eng::AudioMixer::FromJson(kMainMixer, error);
    EXPECT_NE(mixer, nullptr) << error;
    return mixer;
}

TEST(AudioMixer, GroupGainIsTheProductOfDecibelsUpTheChain) {
    struct Case {
        float masterDb, sfxDb;
        float expected;
    };
    // A gain is 10 to the power of dB / 20, so -20 gives 0.1 and -6.0206 gives 0.5. UI lies under
    // SFX and Master, so -6.0206 on both gives 0.5 * 0.5 = 0.25. From -80 down, silence is
    // expected.
    const Case cases[] = {
        {0.f, 0.f, 1.f},   {-6.0206f, 0.f, 0.5f}, {-6.0206f, -6.0206f, 0.25f}, {0.f, -80.f, 0.f},
        {-80.f, 0.f, 0.f}, {0.f, -120.f, 0.f},    {-20.f, 0.f, 0.1f},
    };
    for (const Case& c : cases) {
        auto mixer = MainMixer();
        ASSERT_TRUE(mixer->SetFloat("Master_Volume", c.masterDb));
        ASSERT_TRUE(mixer->SetFloat("SFX_Volume", c.sfxDb));
        EXPECT_NEAR(mixer->GainOf(mixer->FindGroup("UI")), c.expected, 1e-4)
            << c.masterDb << " / " << c.sfxDb;
        // Music is a sibling of SFX: only the master reaches it.
        EXPECT_NEAR(mixer->GainOf(mixer->FindGroup("Music")), mixer->GainOf(nullptr), 1e-6);
    }
}

TEST(AudioMixer, ExposedParametersReadBackAndUnknownNamesAnswerFalse) {
    auto mixer = MainMixer();
    float db = 1.f;
    ASSERT_TRUE(mixer->GetFloat("BGM_Volume", db));
    EXPECT_FLOAT_EQ(db, 0.f);
    EXPECT_TRUE(mixer->SetFloat("BGM_Volume", -12.5f));
    ASSERT_TRUE(mixer->GetFloat("BGM_Volume", db));
    EXPECT_FLOAT_EQ(db, -12.5f);
    EXPECT_FLOAT_EQ(mixer->FindGroup("Music")->VolumeDb(), -12.5f);

    // Music is a group but not a parameter name; its parameter is BGM_Volume. Group names must not
    // work in its place.
    EXPECT_FALSE(mixer->SetFloat("Music", -3.f));
    EXPECT_FALSE(mixer->GetFloat("Voice_Volume", db));
    // NaN is refused and the earlier -12.5 stays, as the next read shows.
    EXPECT_FALSE(mixer->SetFloat("BGM_Volume", NAN));
    ASSERT_TRUE(mixer->GetFloat("BGM_Volume", db));
    EXPECT_FLOAT_EQ(db, -12.5f);
}

TEST(AudioMixer, GroupsAreFoundByNameAndKeepTheirParents) {
    auto mixer = MainMixer();
    eng::AudioMixerGroup* combat = mixer->FindGroup("Combat");
    ASSERT_NE(combat, nullptr);
    EXPECT_EQ(combat->Parent(), mixer->FindGroup("SFX"));
    EXPECT_EQ(combat->Parent()->Parent(), &mixer->Root());
    EXPECT_EQ(mixer->FindGroup("Nope"), nullptr);
    EXPECT_EQ(mixer->Groups().size(), 6u);
    // Groups are looked up by name alone, so a name may occur only once in the whole tree, and
    // adding a second UI gives null.
    EXPECT_EQ(mixer->AddGroup("UI"), nullptr);
}

TEST(AudioMixer, BadDocumentsFailNamingTheField) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Errors give the path to the bad field, with list positions counted from 0, so the first
    // child without a name is root.children[0].name. An exposed parameter must name an existing
    // group.
    const Case cases[] = {
        {"[1, 2]", "JSON object"},
        {"{not json", "JSON object"},
        {R"({"exposed": {}})", "root"},
        {R"({"root": {"name": "M", "volume": "loud"}})", "root.volume"},
        {R"({"root": {"name": "M", "children": [{"volume": 0}]}})", "root.children[0].name"},
        {R"({"root": {"name": "M", "children": [{"name": "A"}, {"name": "A"}]}})", "appears twice"},
        {R"({"root": {"name": "M", "children": {}}})", "root.children"},
        {R"({"root": {"name": "M"}, "exposed": {"X_Volume": "Music"}})", "exposed.X_Volume"},
        {R"({"root": {"name": "M"}, "exposed": {"X_Volume": 3}})", "exposed.X_Volume"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(eng::AudioMixer::FromJson(c.text, error), nullptr) << c.text;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(AudioMixer, LinearVolumesBecomeDecibelsWithAFloor) {
    struct Case {
        float linear, db;
    };
    // The conversion is 20 * log10(linear): 0.25 gives -12.0412, and 0.0001 gives exactly the
    // floor of -80. Zero and negative values have no logarithm and must give the floor as well.
    const Case cases[] = {{0.f, -80.f},     {0.0001f, -80.f}, {0.25f, -12.0412f}, {0.5f, -6.0206f},
                          {0.8f, -1.9382f}, {1.f, 0.f},       {-1.f, -80.f}};
    for (const Case& c : cases)
        EXPECT_NEAR(eng::LinearToDecibels(c.linear), c.db, 1e-3) << c.linear;
}

}  // namespace
