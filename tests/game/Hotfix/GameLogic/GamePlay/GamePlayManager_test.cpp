/*
 * Exercises GamePlayManager's switching between modes by filling it with fake states and comparing
 * what they and the log recorded. Recorder states write each hook call into a journal owned by the
 * fixture, along with the mode the manager reported at that instant, so a test can check order and
 * timing in one comparison. InitializeWith must run before a change is made, since a change
 * without it throws. The last test leaves the fakes aside and goes through GameLogicSingleton,
 * which builds its own manager.
 */
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "engine/core/errors.h"
#include "support/engine_fixture.h"

namespace {

using Marrowfen::Quillory::GameLogicSingleton;
using Marrowfen::Quillory::GamePlayManager;
using Marrowfen::Quillory::GamePlayState;
using Mode = Marrowfen::Quillory::GamePlayStateType;

// Records its hooks, with the manager's mode as the hook saw it.
class Recorder : public GamePlayState {
public:
    // Both references point into the fixture, which must outlive the states. manager is a
    // reference to the pointer, so the pointer is read when a hook runs and not when the recorder
    // is built.
    Recorder(Mode type, std::vector<std::string>& journal, const GamePlayManager*& manager)
        : GamePlayState(type), journal_(journal), manager_(manager) {}
    void OnEnter() override { Note("enter"); }
    void OnLeave(bool isShutdown) override { Note(isShutdown ? "leave shutdown" : "leave"); }

private:
    // Builds one journal line such as "leave shutdown Combat (current Combat)". CurState is read
    // during the hook, so the bracketed part shows whether the manager has recorded the new mode
    // yet.
    void Note(const char* what) {
        journal_.push_back(std::string(what) + " " +
                           Marrowfen::Quillory::GamePlayStateTypeName(Type) + " (current " +
                           Marrowfen::Quillory::GamePlayStateTypeName(manager_->CurState()) + ")");
    }
    std::vector<std::string>& journal_;
    const GamePlayManager*& manager_;
};

class GamePlayManagerTest : public EngineTest {
protected:
    // journal and watched are declared ahead of manager and so are destroyed after it, which keeps
    // the references inside its recorders valid to the end.
    std::vector<std::string> journal;
    const GamePlayManager* watched = nullptr;
    GamePlayManager manager;

    GamePlayManagerTest() { watched = &manager; }

    void InitializeWith(std::vector<Mode> types) {
        std::vector<std::unique_ptr<GamePlayState>> states;
        for (Mode t : types)
            states.push_back(std::make_unique<Recorder>(t, journal, watched));
        manager.Initialize(std::move(states));
    }

    // Keeps only the manager's numbered step lines, in the order logged. rfind with position 0
    // matches only at the start of the text, so other log lines are dropped.
    std::vector<std::string> ManagerLogs() {
        std::vector<std::string> out;
        for (const auto& m : logs().messages)
            if (m.text.rfind("-ChangeGamePlayState-", 0) == 0 ||
                m.text.rfind("-Initialize-", 0) == 0)
                out.push_back(m.text);
        return out;
    }
};

TEST_F(GamePlayManagerTest, ChangeBeforeInitializeRaisesTheExactTextAndChangesNothing) {
    try {
        manager.ChangeGamePlayState(Mode::MainCity);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "You must initialize GamePlayManager first.");
    }
    EXPECT_EQ(manager.CurState(), Mode::None);
    // Step 1 is logged before the check that throws, so it is the one line left behind.
    EXPECT_EQ(ManagerLogs(), std::vector<std::string>{"-ChangeGamePlayState-1-"});
}

TEST_F(GamePlayManagerTest, FirstChangeEntersOnlyAndRecordsTheModeAfterTheEnterStep) {
    InitializeWith({Mode::Combat, Mode::MainCity});
    manager.ChangeGamePlayState(Mode::MainCity);
    EXPECT_EQ(journal, std::vector<std::string>{"enter MainCity (current None)"});
    EXPECT_EQ(manager.CurState(), Mode::MainCity);
    // Steps 3 and 6 are absent because there was no state to leave; they show up in the next test,
    // where Combat is left first.
    EXPECT_EQ(ManagerLogs(), (std::vector<std::string>{
                                 "-Initialize-1-", "-Initialize-2-", "-ChangeGamePlayState-1-",
                                 "-ChangeGamePlayState-2-", "-ChangeGamePlayState-4-",
                                 "-ChangeGamePlayState-5-", "-ChangeGamePlayState-7-"}));
}

TEST_F(GamePlayManagerTest, ChangeLeavesTheCurrentModeThenEntersTheTarget) {
    InitializeWith({Mode::Combat, Mode::MainCity});
    manager.ChangeGamePlayState(Mode::Combat);
    // The set-up and the first change log steps as well, so both records are emptied to leave just
    // the second change.
    journal.clear();
    logs().messages.clear();
    manager.ChangeGamePlayState(Mode::MainCity);
    // CurState still says Combat in both lines: the manager records the target once its enter step
    // has returned. An ordinary change passes true for isShutdown, hence the word shutdown.
    EXPECT_EQ(journal, (std::vector<std::string>{"leave shutdown Combat (current Combat)",
                                                 "enter MainCity (current Combat)"}));
    EXPECT_EQ(ManagerLogs(),
              (std::vector<std::string>{"-ChangeGamePlayState-1-", "-ChangeGamePlayState-2-",
                                        "-ChangeGamePlayState-3-", "-ChangeGamePlayState-6-",
                                        "-ChangeGamePlayState-4-", "-ChangeGamePlayState-5-",
                                        "-ChangeGamePlayState-7-"}));
}

TEST_F(GamePlayManagerTest, ReenteringTheCurrentModeLeavesAndEntersAgain) {
    InitializeWith({Mode::Combat});
    manager.ChangeGamePlayState(Mode::Combat);
    manager.ChangeGamePlayState(Mode::Combat);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Combat (current None)",
                                                 "leave shutdown Combat (current Combat)",
                                                 "enter Combat (current Combat)"}));
}

TEST_F(GamePlayManagerTest, TargetWithoutAStateLeavesTheCurrentAndStillBecomesTheMode) {
    InitializeWith({Mode::Combat, Mode::MainCity});
    manager.ChangeGamePlayState(Mode::Combat);
    journal.clear();
    manager.ChangeGamePlayState(Mode::None);
    EXPECT_EQ(journal, std::vector<std::string>{"leave shutdown Combat (current Combat)"});
    EXPECT_EQ(manager.CurState(), Mode::None);
    manager.ChangeGamePlayState(Mode::Brawl);
    EXPECT_EQ(journal.size(), 1u);  // None has no state to leave, Brawl none to enter
    EXPECT_EQ(manager.CurState(), Mode::Brawl);
}

// An enter step whose switch fails at once and changes back to the hub from inside it.
class FailsBackToHub : public GamePlayState {
public:
    explicit FailsBackToHub(GamePlayManager& manager) : GamePlayState(Mode::Combat), m_(manager) {}
    void OnEnter() override { m_.ChangeGamePlayState(Mode::MainCity); }

private:
    GamePlayManager& m_;
};

TEST_F(GamePlayManagerTest, ChangeMadeInsideAnEnterStepStaysTheCurrentMode) {
    std::vector<std::unique_ptr<GamePlayState>> states;
    states.push_back(std::make_unique<FailsBackToHub>(manager));
    states.push_back(std::make_unique<Recorder>(Mode::MainCity, journal, watched));
    manager.Initialize(std::move(states));
    manager.ChangeGamePlayState(Mode::MainCity);
    // The outer change leaves MainCity and enters Combat, whose OnEnter starts the inner change;
    // that one leaves MainCity a second time, enters it and records it. When the outer change
    // resumes it must not write Combat over that result.
    manager.ChangeGamePlayState(Mode::Combat);
    EXPECT_EQ(manager.CurState(), Mode::MainCity);
    // The inner change left the mode that was still current: the outer one had not set Combat.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter MainCity (current None)",
                                                 "leave shutdown MainCity (current MainCity)",
                                                 "leave shutdown MainCity (current MainCity)",
                                                 "enter MainCity (current MainCity)"}));
}

TEST_F(GamePlayManagerTest, SecondStateOfOneTypeIsRefusedWithADuplicateKeyError) {
    EXPECT_THROW(InitializeWith({Mode::Combat, Mode::MainCity, Mode::Combat}), eng::ArgumentError);
    ASSERT_TRUE(manager.DicState);
    // Combat and MainCity went in before the repeated Combat threw, and the map keeps them. Step 2
    // is not logged, because the error ends Initialize first.
    EXPECT_EQ(manager.DicState->size(), 2u);
    EXPECT_EQ(ManagerLogs(), std::vector<std::string>{"-Initialize-1-"});
}

TEST_F(GamePlayManagerTest, GameLogicBuildsTheFiveModesAndARebuildDropsTheOldOneUnleft) {
    GameLogicSingleton& logic = GameLogicSingleton::Instance();
    EXPECT_EQ(logic.MGamePlayMgr(), nullptr);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), Mode::None);
    logic.InitializeGameLogic();
    GamePlayManager* first = logic.MGamePlayMgr();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->DicState);
    std::vector<Mode> types;
    for (const auto& [type, state] : *first->DicState) {
        EXPECT_EQ(state->Type, type);
        types.push_back(type);
    }
    EXPECT_EQ(types, (std::vector<Mode>{Mode::MainCity, Mode::Combat, Mode::Guide, Mode::Arena,
                                        Mode::Brawl}));
    // No tables here: the enter step only logs, and the mode is still set.
    first->ChangeGamePlayState(Mode::Arena);
    EXPECT_EQ(GameLogicSingleton::CurrentPlayState(), Mode::Arena);
    logic.InitializeGameLogic();
    // The manager is fetched again because the second InitializeGameLogic replaced the one first
    // points to.
    EXPECT_EQ(logic.MGamePlayMgr()->CurState(), Mode::None);
    // The dropped machine's match mode was not left.
    EXPECT_FALSE(logs().Contains(eng::LogType::Log, "触发停止战斗"));
    EXPECT_EQ(logic.GetObject().Name(), "Marrowfen.Quillory.GameLogicSingleton");
}

}  // namespace
