#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Hotfix/HeadlessBotRecords.h"
#include "Hotfix/HeadlessBrawlRecords.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/driver.h"

namespace eng {
class PartClock;
}  // namespace eng

namespace Marrowfen::Quillory {
class BulletManager;
class CombatLogicSingleton;
}  // namespace Marrowfen::Quillory

namespace Marrowfen::Quillory::HeadlessMatch {

// FNV-1a, 64 bits, over the little-endian bytes of what is added.
class MatchHash {
public:
    void AddBytes(const void* data, std::size_t size);
    void AddInt(std::int32_t value);
    void AddFloat(float value);
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// Watches one harness match from a run-long object: starts the fight once the intro time has
// passed, applies the input file's hits, notes deaths, revivals and the end, and hashes the
// fighters at every whole second of the fight clock. Its lines are read by the app's watcher.
class MatchRecorder : public eng::Component {
public:
    struct Settings {
        std::string mode;  // "splash", "brawl"
        std::uint32_t seed = 0;
        std::optional<double> intro;  // none: the timeline gives the start signal
        bool timing = false;
    };

    // The lines so far, each once; the app prints them with the game time.
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Ended() const { return ended_; }
    // From the start of a match it records (its own, or an adopted beginner match) to its end.
    bool Watching() const { return begun_ && !ended_; }
    // Frames of the fight so far, and (with timing, once ended) its wall time in seconds.
    int Frames() const { return frames_; }
    double FightWall() const { return fightWall_; }
    // "camp1", "camp2" or "draw" once the match ended; empty before.
    const std::string& Winner() const { return winner_; }
    // The hash as the end would close it now.
    std::uint64_t ClosedHash() const;

    void Begin(Settings settings);
    // Also watches the matches the harness did not start (the beginner match the start-up
    // enters), from their fight start to its end; their fight is left to the game.
    void WatchUnstarted(bool timing) {
        watchUnstarted_ = true;
        unstartedTiming_ = timing;
    }
    // The switch into the match finished after `frames` frames.
    void SwitchFinished(const std::string& sceneName, int fighters, int frames);
    void Print(std::string line) { lines_.push_back(std::move(line)); }
    // Before the run leaves the match: in the arena, how far its dummies ever stood from their
    // birth spots.
    void Leaving();

    void OnFrame() override;
    void OnFixedStep() override;
    void OnLateFrame() override;

private:
    void HashFighters();
    // The painted shares when a measurement completes, and each dive's start and end.
    void WatchPaintAndDives(CombatLogicSingleton& controller, float clock);
    // The splash end's line (once), when the match reaches its settlement phase.
    void NoteSettlementPhase(float clock);
    void Finish();
    // Begins watching a beginner match that runs without the harness.
    void AdoptUnstarted();
    // At a later fight start of the run: whether the last match's controller and bullet
    // manager are gone and this match has its own.
    void NoteFreshness(CombatLogicSingleton& controller);
    // The bytes of surface 1's mask and the shares' bits, as they stand.
    void AddPaint(MatchHash& hash) const;
    // The arena's dummies (every seat but the local player's) against their birth spots.
    void WatchDummies(const CombatLogicSingleton& controller);
    // The timing's split of the fight's wall time by part.
    std::string WallSplit(double wall) const;

    Settings settings_;
    std::vector<std::string> lines_;
    bool begun_ = false;
    bool switched_ = false;
    double finishedAt_ = 0.0;
    bool started_ = false;
    bool ended_ = false;
    std::string winner_;
    int frames_ = 0;
    int fixedSteps_ = 0;
    float lastClock_ = 0.f;
    int lastSecond_ = 0;
    MatchHash hash_;
    // Per seat, in registry order: dead last frame, deaths.
    std::map<int, bool> dead_;
    std::vector<std::pair<int, int>> deaths_;
    // Per seat, in registry order: deaths it caused.
    std::vector<std::pair<int, int>> kills_;
    int totalDeaths_ = 0;
    int revivals_ = 0;
    int dives_ = 0;
    std::map<int, bool> diving_;
    bool measuring_ = false;
    bool settlementPhase_ = false;
    // Wall time and frame times of the fight, for the timing line.
    double wallStart_ = 0.0;
    double lastWall_ = 0.0;
    std::vector<double> frameTimes_;
    double fightWall_ = 0.0;
    // With timing: where the fight's wall time goes, set as the engine's part clock at the
    // first fight and kept (a scope may hold it), reset at every fight start.
    std::shared_ptr<eng::PartClock> parts_;
    // The run's last match (kept across matches).
    bool playedBefore_ = false;
    eng::Ref<CombatLogicSingleton> lastController_;
    eng::Ref<BulletManager> lastBullets_;
    BotRecords bots_;
    // The arena: dummies seen, frames watched, the farthest any stood from its birth spot.
    int dummies_ = 0;
    int dummyFrames_ = 0;
    float dummyFarthest_ = 0.f;
    BrawlRecords brawl_;
    bool watchUnstarted_ = false;
    bool unstartedTiming_ = false;
    eng::Ref<CombatLogicSingleton> adopted_;
};

struct Options {
    // Adds the fight's wall time and frame times to the result line.
    bool matchTiming = false;
};

// The match recorder of the run, or null before the first start-match.
const MatchRecorder* Recorder();

// Adds the match verbs:
//   start-match MODE [roles=R1,...] [ai=ID,...] [input=FILE] [intro=S|timeline]
//                             (MODE splash, brawl or arena; the arena's director starts it)
//   wait-match-end TIMEOUT    steps until the settlement screen opened (TIMEOUT in game
//                             seconds);
//   expect-result WINNER      fails unless the ended match's winner by painted share is
//                             camp1, camp2 or draw;
//   wait-fight S              steps until the fight clock reaches S, then prints the hash;
//   leave-match               back to the main city;
//   wait-fight-start TIMEOUT  steps until the match's phase is Fighting (TIMEOUT in game
//                             seconds), whoever starts the fight.
void Register(eng::ui::Script& script, std::function<bool()> stop, Options options);

}  // namespace Marrowfen::Quillory::HeadlessMatch
