/*
 * Checks how animation events reach a fighter: a named message arrives at the RoleView on the
 * animator's object, which passes it to the PlayerView, which then shakes the camera, fires
 * bullets, plays sounds or ends the skill. Some tests send the message directly and one lets a
 * clip send it at its time. SetUp registers the event names before anything is sent, and Receiver
 * must be called for a fighter before its messages can arrive. Results are read from the heard
 * messages, the bullet spawn requests and the played sounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Hotfix/GameAudioMgr.h"
#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Combat/View/RoleView.h"
#include "engine/anim/animator.h"
#include "engine/core/object.h"
#include "engine/fx/named_messages.h"
#include "tests/support/anim_graphs.h"
#include "tests/support/combat_fixture.h"
#include "tools/tablec/table_access.h"

namespace {

using namespace Marrowfen::Quillory;
using combat_test::CombatTest;
using combat_test::Fighter;

class SkillHooks : public CombatTest {
protected:
    void SetUp() override {
        RoleView::RegisterAnimationEvents();
        Seat(1, 1001, CombatCamp::Camp1, true);
        Seat(3, 1003, CombatCamp::Camp1);
        Seat(6, 1006, CombatCamp::Camp2);
        // Sound names follow the role, as in skill1001, and must be set before the tables are
        // built from these rows.
        for (int role : {1001, 1003, 1006})
            Role(role)->SkillSfx = "skill" + std::to_string(role);
        InstallTables();
        Controller(GamePlayStateType::Combat);
        Record();
    }

    RoleView& Receiver(Fighter& f) {
        // The receiver sits on the animator's own object because clip events are delivered there.
        // Without the view set on it, messages would arrive but go no further.
        auto& receiver = f.animator->GetObject().AddComponent<RoleView>();
        receiver.SetPlayerView(f.view);
        return receiver;
    }

    // Spawn requests add up across fighters, so callers compare with a count taken beforehand.
    std::size_t Shots() const { return BulletManager::Instance().SpawnRequests().size(); }

    // The tables with one audio row added; the fighters built before keep the old ones.
    void WithAudioRow(const std::string& id) {
        auto audio = combat_test::Blank<cfg::Ferrowick::Audio>();
        audio.Id = id;
        audio.Volume = 0.7f;
        std::map<std::string, std::vector<std::uint8_t>> files;
        // Writes one table as the loader reads it: the row count first, then the fields of each
        // row in the order VisitFields gives them.
        auto put = [&files](const std::string& file, const auto& rows) {
            cfg::TableByteWriter w;
            w.WriteSize(static_cast<std::int32_t>(rows.size()));
            for (const auto& row : rows)
                row.VisitFields([&w](const char*, const auto& f) { tablec::WriteField(w, f); });
            files[file] = w.Take();
        };
        put("ferrowick_tbrole", roles);
        put("ferrowick_tbrolelevel", levels);
        put("ferrowick_tbskill", skills);
        put("ferrowick_tbtrajectory", trajectories);
        put("ferrowick_tbaudio", std::vector<cfg::Ferrowick::Audio>{audio});
        auto& data = GameDataMgr::Instance();
        // Keeps the replaced tables alive for fighters that still use their rows.
        kept_.push_back(std::move(data.ConfigTables));
        // A table not written above gets a single zero byte, which reads as a row count of 0 and
        // gives an empty table. The map is captured by reference and ends with this function, so
        // the loader may be called only while Tables is being constructed.
        data.ConfigTables = std::make_unique<const cfg::Tables>([&files](const std::string& file) {
            auto it = files.find(file);
            return cfg::TableByteReader(it == files.end() ? std::vector<std::uint8_t>{0}
                                                          : it->second);
        });
    }

private:
    std::vector<std::unique_ptr<const cfg::Tables>> kept_;
};

TEST_F(SkillHooks, OnlyAWholeNumberBecomesACameraShake) {
    Fighter& f = Build(1);
    struct Case {
        const char* text;
        const char* heard;  // nothing when null
    };
    // Spaces around the number and a single sign are accepted, and the whole text must be used up,
    // so 1.5 and 5x give nothing. 2147483647 is the largest int and passes; 99999999999 does not
    // fit and is dropped rather than clamped.
    const Case cases[] = {{"5", "FireCameraShake(5)"},
                          {" 5", "FireCameraShake(5)"},
                          {"-3 ", "FireCameraShake(-3)"},
                          {"+7", "FireCameraShake(7)"},
                          {"x", nullptr},
                          {"", nullptr},
                          {"1.5", nullptr},
                          {"5x", nullptr},
                          {"+-2", nullptr},
                          {"99999999999", nullptr},
                          {"2147483647", "FireCameraShake(2147483647)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Building the fighter and the previous case both leave messages behind, so the list
        // starts empty for each text.
        heard.clear();
        f.view->OnMakeCameraShake(c.text);
        if (c.heard == nullptr)
            EXPECT_TRUE(heard.empty());
        else
            EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    }
}

TEST_F(SkillHooks, TheSkillAnimationStartsAndStopsAndRole1003KeepsItsMove) {
    for (int id : {1, 3}) {
        SCOPED_TRACE(id);
        Fighter& f = Build(id);
        f.animator->SetBool("Move", true);
        f.view->StartSkill();
        // The id is the seat: seat 3 has role 1003 and keeps moving during its skill, while seat 1
        // with role 1001 has Move cleared.
        EXPECT_EQ(f.animator->GetBool("Move"), id == 3);
        EXPECT_TRUE(f.animator->GetBool("Skill"));
        RoleView& receiver = Receiver(f);
        eng::SendNamedMessage(receiver.GetObject(), "OnSkillCastEnd", "");
        EXPECT_FALSE(f.animator->GetBool("Skill"));
        // The skill is started again so that StopSkill has something to end; either event alone
        // must clear the flag.
        f.view->StartSkill();
        eng::SendNamedMessage(receiver.GetObject(), "StopSkill", "");
        EXPECT_FALSE(f.animator->GetBool("Skill"));
    }
}

TEST_F(SkillHooks, TheClipsShotEventFiresTheRolesSkillBulletsAtTheClipTime) {
    struct Case {
        int id;
        std::size_t bullets;
    };
    // The same event gives a different number of bullets by role: four for 1001, none for 1003 and
    // one for 1006.
    for (const Case c : {Case{1, 4u}, Case{3, 0u}, Case{6, 1u}}) {
        SCOPED_TRACE(c.id);
        Fighter& f = Build(c.id);
        Receiver(f);
        eng::testing::AnimLibrary clips;
        clips.AddClip("Cast", R"({"length": 1, "loop": false,
                                  "events": [{"time": 0.3, "function": "OnSkillShotOnce"}]})");
        const std::size_t before = Shots();
        f.animator->SetGraph(clips.Graph(R"({"layers": [{"name": "Base", "defaultState": "Cast",
                                             "states": [{"name": "Cast", "clip": "Cast"}]}]})"));
        // The event at 0.3 s falls on frame 21 at 70 frames per second. Twenty frames stop just
        // short of it and two more, 0.314 s in all, pass it.
        Frame(20);  // 0.286 s
        EXPECT_EQ(Shots(), before);
        Frame(2);
        EXPECT_EQ(Shots(), before + c.bullets);
    }
}

TEST_F(SkillHooks, TheReceiverForwardsOnlyWithAViewAndTheBeamEventsDoNothing) {
    Fighter& f = Build(1);
    RoleView& receiver = Receiver(f);
    heard.clear();  // the birth's messages
    const std::vector<std::string> names = {"AE_StartRole03Skill", "AE_EndRole03Skill"};
    // A return of 1 shows that the name found its handler on the receiver, so the silence checked
    // next comes from the handler and not from an unknown name.
    for (const std::string& name : names)
        EXPECT_EQ(eng::SendNamedMessage(receiver.GetObject(), name, ""), 1);
    EXPECT_TRUE(heard.empty());
    eng::SendNamedMessage(receiver.GetObject(), "OnMakeCameraShake", "4");
    EXPECT_EQ(heard, std::vector<std::string>{"FireCameraShake(4)"});

    // With the view gone the receiver still gets the messages but has nobody to pass them to, and
    // must cope with that.
    receiver.playerView.Reset();
    heard.clear();
    eng::SendNamedMessage(receiver.GetObject(), "OnMakeCameraShake", "4");
    eng::SendNamedMessage(receiver.GetObject(), "OnSkillShotOnce", "");
    EXPECT_TRUE(heard.empty());
}

TEST_F(SkillHooks, TheHitSoundNeedsOnlyTheRolesSoundNameAndCastSoundsTheirAudioRow) {
    Fighter& f = Build(1);
    Audio();
    RoleView& receiver = Receiver(f);
    eng::SendNamedMessage(receiver.GetObject(), "SkillHitSfx", "");
    ASSERT_EQ(Audio().Played().size(), 1u);
    // The hit sound plays although the tables hold no audio row for skill1001, unlike the cast
    // sound below.
    EXPECT_EQ(Audio().Played()[0].key, "skill1001");
    EXPECT_EQ(Audio().Played()[0].type, GameAudioMgr::SoundType::Combat);
    // No audio row of that id: the cast and deploy sounds stay silent.
    eng::SendNamedMessage(receiver.GetObject(), "SkillCastSfx", "");
    eng::SendNamedMessage(receiver.GetObject(), "SkillDeploy", "");
    EXPECT_EQ(Audio().Played().size(), 1u);

    // With the cast sound's row the cast plays it; the deploy's name is empty and stays silent.
    WithAudioRow("skill1001");
    // A new fighter is needed here because the one on seat 1 still looks at the tables without the
    // audio row.
    Seat(2, 1001, CombatCamp::Camp1);
    RoleView& other = Receiver(Build(2));
    eng::SendNamedMessage(other.GetObject(), "SkillCastSfx", "");
    eng::SendNamedMessage(other.GetObject(), "SkillDeploy", "");
    ASSERT_EQ(Audio().Played().size(), 2u);
    EXPECT_EQ(Audio().Played()[1].key, "skill1001");
}

}  // namespace
