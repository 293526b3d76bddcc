/*
 * Plays matches from a script and reports on them. start-match seats a roster, seeds the random
 * generator, arms the recorder and asks for the mode switch, then steps frames until the scene
 * stands. From there the recorder's frame hooks follow the combat controller: they notice the
 * fight starting, count deaths, dives and steps, feed a running hash, and print the result when
 * the fight closes. The waiting verbs step the driver and poll the recorder or the controller. The
 * order Begin, mode switch, SwitchFinished matters, because the hooks stay idle until the last of
 * these has run.
 */
#include "Hotfix/HeadlessMatch.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "Hotfix/GameLogic/Base/GameDataMgr.h"
#include "Hotfix/GameLogic/Base/ProfileServices.h"
#include "Hotfix/GameLogic/Combat/BulletManager.h"
#include "Hotfix/GameLogic/Combat/CombatLogicSingleton.h"
#include "Hotfix/GameLogic/Combat/MatchParts.h"
#include "Hotfix/GameLogic/Combat/System/CharacterSystem.h"
#include "Hotfix/GameLogic/Combat/View/PlayerView.h"
#include "Hotfix/GameLogic/Effect/EffectManager.h"
#include "Hotfix/GameLogic/GamePlay/GameLogicSingleton.h"
#include "Hotfix/GameLogic/GamePlay/GamePlayManager.h"
#include "Hotfix/GameLogic/Paint/ColorStatisticsRealTimeWebGL.h"
#include "Hotfix/GameLogic/Paint/PaintManager.h"
#include "Hotfix/GameLogic/Paint/Paintable.h"
#include "Hotfix/HeadlessMatchInput.h"
#include "Hotfix/HeadlessVerbs.h"
#include "Hotfix/Tabrel/ConfigCode/Tables.h"
#include "Hotfix/UI/Base/ResMgr.h"
#include "engine/core/engine.h"
#include "engine/core/part_clock.h"
#include "engine/core/world.h"

namespace Marrowfen::Quillory::HeadlessMatch {

namespace {

// Seat counts include the player on seat 1, so a splash has five bots and a brawl seven. The
// personality tables below hold just that many entries and are indexed by seat minus two, so a
// larger count needs a longer table.
constexpr int kSplashSeats = 6;
constexpr int kBrawlSeats = 8;
// The robot row of seat 2; later seats count up from it, so the bots of a brawl use rows 101 to
// 107.
constexpr int kFirstRobot = 101;
// Personalities of the bot seats 2, 3, ... when start-match names none: two strong team-mates
// make up for the idle player of a splash.
constexpr int kSplashPersonalities[] = {6, 7, 11, 12, 13};
constexpr int kBrawlPersonalities[] = {101, 102, 103, 104, 105, 106, 107};
// Seconds of game time between the finished scene switch and the moment OnFrame starts the fight
// itself.
constexpr double kDefaultIntro = 3.0;
// Seconds of real time, unlike the script's timeouts, because the wait for the scene passes
// gameTime as false.
constexpr double kSwitchTimeout = 120.0;

// A steady clock does not jump when the system time is set, so differences between two calls are
// usable as durations.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Asks whether an instance is alive before calling Instance(), so that code running outside a
// match gets null. Callers must check it on each use, as the controller comes and goes with the
// match.
CombatLogicSingleton* Controller() {
    return CombatLogicSingleton::isInstanceAlive() ? &CombatLogicSingleton::Instance() : nullptr;
}

std::string CampName(CombatCamp camp) {
    return camp == CombatCamp::None ? "None" : fmt::format("Camp{}", static_cast<int>(camp));
}

// Reads a time with at most one trailing "s": "10s" and "10" both give 10. A lone "s" is not
// stripped and fails to parse, and "10ss" fails because one "s" is left over. Negative, infinite
// and NaN values end in the same error as text that is no number.
double Seconds(const std::string& text) {
    std::string number = text;
    if (number.size() > 1 && number.back() == 's')
        number.pop_back();
    try {
        // stod stops at the first character it cannot use, so the count of used characters is
        // compared with the length to refuse input such as "3x".
        std::size_t used = 0;
        const double value = std::stod(number, &used);
        if (used == number.size() && std::isfinite(value) && value >= 0.0)
            return value;
    } catch (const std::exception&) {
    }
    throw eng::ui::DriverError(fmt::format("bad time \"{}\"", text));
}

// Ends a match: the settlement screen is open, or the match has none (it was left).
bool SettlementScreenOpen() {
    if (Controller() == nullptr)
        return true;
    for (const HeadlessVerbs::OpenScreen& screen : HeadlessVerbs::OpenScreens())
        if (screen.name == "UISettlement")
            return true;
    return false;
}

// The engine's recorder, kept where the per-frame lookups find it without a walk of the world.
struct RecorderSlot {
    eng::Ref<MatchRecorder> recorder;
};

// Gives the one recorder held in the engine's service slot, and builds a new one when the slot is
// empty, its reference is null or the component is about to be destroyed.
MatchRecorder& EnsureRecorder(eng::Engine& engine) {
    if (const auto* slot = engine.GetService<RecorderSlot>()) {
        MatchRecorder* recorder = slot->recorder.Get();
        if (recorder != nullptr && !recorder->IsPendingDestroy())
            return *recorder;
    }
    eng::GameObject& object = engine.World().CreateObject("HeadlessMatch");
    // The same recorder has to be there on both sides of a scene switch: StartMatch calls Begin
    // before it and SwitchFinished after it.
    engine.World().MarkSurvivor(object);
    MatchRecorder& recorder = object.AddComponent<MatchRecorder>();
    engine.SetService(
        std::make_shared<RecorderSlot>(RecorderSlot{eng::Ref<MatchRecorder>(recorder)}));
    return recorder;
}

// Looks beside the running script first and then takes the name as given, relative to the working
// directory. The first file that opens wins, and an empty file gives an empty string, not an
// error.
std::string ReadInputFile(const std::string& name, const std::string& scriptFile) {
    namespace fs = std::filesystem;
    std::vector<fs::path> tries;
    if (!scriptFile.empty())
        tries.push_back(fs::path(scriptFile).parent_path() / name);
    tries.emplace_back(name);
    for (const fs::path& path : tries) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            continue;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    throw eng::ui::DriverError(fmt::format("cannot read the input file \"{}\"", name));
}

// Steps frames until `done`; fails when the run stops, or after `timeout` seconds of game time
// (`gameTime`) or of real time.
void StepUntil(eng::ui::Driver& driver, const std::function<bool()>& stop,
               const std::function<bool()>& done, double timeout, bool gameTime,
               const std::string& what) {
    // Needs a current engine, which is dereferenced unchecked. The start time is taken from the
    // same clock that the loop reads, so the two must be chosen by the same flag.
    eng::Engine& engine = *eng::Engine::Current();
    const double start = gameTime ? engine.Clock().Time() : WallSeconds();
    // The condition is tested before the stop and the timeout, so one that already holds returns
    // without stepping a frame, and one that comes true on the last allowed frame still counts as
    // success.
    while (!done()) {
        if (stop && stop())
            throw eng::ui::DriverError(fmt::format("the run ended while waiting for {}", what));
        const double now = gameTime ? engine.Clock().Time() : WallSeconds();
        if (now - start > timeout)
            throw eng::ui::DriverError(fmt::format("timed out waiting for {}", what));
        driver.Step();
    }
}

// Empty lists mean the built-in roles and personalities. An empty intro means that the harness
// leaves the start of the fight to the game.
struct StartArgs {
    std::string mode;
    std::vector<int> roles;
    std::vector<int> ai;
    std::string input;
    std::optional<double> intro = kDefaultIntro;
};

// Turns the words after the verb into options, the mode first and then key=value pairs in any
// order. "roles=1001,1003" gives the list {1001, 1003}. A repeated list option appends to the
// earlier one, while a repeated input or intro replaces it.
StartArgs ReadStartArgs(const std::vector<std::string>& args) {
    if (args.empty())
        throw eng::ui::DriverError(
            "usage: start-match MODE [roles=R1,...] [ai=ID,...] [input=FILE] [intro=S|timeline]");
    StartArgs out;
    out.mode = args[0];
    if (out.mode != "splash" && out.mode != "brawl" && out.mode != "arena")
        throw eng::ui::DriverError(fmt::format("unknown mode \"{}\"", out.mode));
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto eq = arg.find('=');
        // Without an equals sign, find gives npos and the key becomes the whole word with an empty
        // value. Each branch below asks for a value, so such a word ends as an unknown option.
        const std::string key = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        if (key == "roles" && !value.empty()) {
            std::stringstream list(value);
            std::string item;
            // An empty item between two commas reaches stoi and is refused, but a comma at the
            // very end yields no further item, so "1001," reads as one role.
            while (std::getline(list, item, ',')) {
                try {
                    std::size_t used = 0;
                    const int role = std::stoi(item, &used);
                    // Refuses numbers with a tail, such as "1001x". The throw is caught just
                    // below, which gives it the same message as text without a number.
                    if (used != item.size())
                        throw std::invalid_argument(item);
                    out.roles.push_back(role);
                } catch (const std::exception&) {
                    throw eng::ui::DriverError(fmt::format("unknown role \"{}\"", item));
                }
            }
        } else if (key == "ai" && !value.empty()) {
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                try {
                    std::size_t used = 0;
                    const int id = std::stoi(item, &used);
                    if (used != item.size())
                        throw std::invalid_argument(item);
                    out.ai.push_back(id);
                } catch (const std::exception&) {
                    throw eng::ui::DriverError(
                        fmt::format("ai=: \"{}\" is not a whole number", item));
                }
            }
        } else if (key == "input" && !value.empty()) {
            out.input = value;
        } else if (key == "intro" && !value.empty()) {
            if (value == "timeline")
                out.intro.reset();
            else
                out.intro = Seconds(value);
        } else {
            throw eng::ui::DriverError(fmt::format("unknown option \"{}\"", arg));
        }
    }
    return out;
}

// The arena's roster as the roles screen seats it: the player on seat 1, fourteen dummies of
// the player's level on seats 4 to 17 from robot row 1, each side a drawn camp of its own.
void SeatArenaRoster(const StartArgs& args, const cfg::Tables& tables) {
    // Seats 4 to 17 are fourteen dummies; with the player they make the capacity of 15. A change
    // to the seat range has to change the capacity too.
    constexpr int kCapacity = 15;
    constexpr int kFirstDummy = 4;
    constexpr int kLastDummy = 17;
    constexpr int kDummyRobot = 1;
    GameDataMgr& data = GameDataMgr::Instance();
    // Only the first of the given roles matters here, since the dummies draw theirs from the level
    // table.
    const int role = args.roles.empty() ? 1001 : args.roles.front();
    if (tables.TbRole().GetOrDefault(role) == nullptr)
        throw eng::ui::DriverError(fmt::format("unknown role {}", role));
    const auto* robot = tables.TbRobot().GetOrDefault(kDummyRobot);
    if (robot == nullptr)
        throw eng::ui::DriverError("start-match arena needs robot row 1");
    const int playerCamp = ProfileServices::RandomRange(1, 9);
    // Drawn again until it differs from the player's, so the dummies are never in the player's own
    // camp.
    int dummyCamp = ProfileServices::RandomRange(1, 9);
    while (dummyCamp == playerCamp)
        dummyCamp = ProfileServices::RandomRange(1, 9);
    data.MRoomData().ResetData();
    data.SetRoomInfo(1, role * 1000 + 1, 1, static_cast<CombatCamp>(playerCamp), kCapacity);
    std::vector<const cfg::Ferrowick::RoleLevel*> levelOne;
    for (const auto* row : tables.TbRoleLevel().DataList())
        if (row->Level == 1)
            levelOne.push_back(row);
    // Without this check the draw below would index an empty list.
    if (levelOne.empty())
        throw eng::ui::DriverError("start-match arena needs role-level rows of level 1");
    const int count = static_cast<int>(levelOne.size());
    // Each dummy draws its row independently, so several may share a role. The robot row and the
    // camp are the same for all fourteen.
    for (int seat = kFirstDummy; seat <= kLastDummy; ++seat) {
        const auto* row =
            levelOne[static_cast<std::size_t>(ProfileServices::RandomRange(0, count))];
        data.AddAIPlayer(seat, row->Id, robot->Id, robot->AICharacterId, 1,
                         static_cast<CombatCamp>(dummyCamp));
    }
}

// Fills the room data from which the match is built. The arena has its own seating; splash and
// brawl share the code below and differ in seat count, camps, factors and default personalities.
void SeatRoster(const StartArgs& args) {
    GameDataMgr& data = GameDataMgr::Instance();
    const cfg::Tables* tables = data.ConfigTables.get();
    if (tables == nullptr)
        throw eng::ui::DriverError("start-match needs the tables loaded");
    if (args.mode == "arena") {
        SeatArenaRoster(args, *tables);
        return;
    }
    static constexpr int kDefaultRoles[] = {1001, 1002, 1003, 1004, 1005, 1006};
    const bool splash = args.mode == "splash";
    const int seats = splash ? kSplashSeats : kBrawlSeats;
    // Gives the role-level id of a seat: role 1001 becomes 1001001. The role list wraps around, so
    // with two roles given seat 3 has index 2, and 2 % 2 picks the first again; in a brawl with
    // default roles, seat 7 is back at 1001.
    auto roleOf = [&](int seat) {
        const std::size_t i = static_cast<std::size_t>(seat - 1);
        const int role = args.roles.empty() ? kDefaultRoles[i % std::size(kDefaultRoles)]
                                            : args.roles[i % args.roles.size()];
        if (tables->TbRole().GetOrDefault(role) == nullptr)
            throw eng::ui::DriverError(fmt::format("unknown role {}", role));
        return role * 1000 + 1;
    };
    // Called for its error alone: each role is checked here, before the room data is touched.
    for (int seat = 1; seat <= seats; ++seat)
        roleOf(seat);
    // Fewer ids than bot seats are fine, because aiOf fills the rest from the default table. More
    // than that would be silently lost, so they are refused.
    if (static_cast<int>(args.ai.size()) > seats - 1)
        throw eng::ui::DriverError(
            fmt::format("ai=: {} ids for {} bot seats", args.ai.size(), seats - 1));
    for (int id : args.ai)
        if (tables->TbAICharacter().GetOrDefault(id) == nullptr)
            throw eng::ui::DriverError(fmt::format("ai=: no personality {}", id));
    // Seat 2 is the first bot and has index 0. With a single id given, seat 2 takes it and seat 3
    // gets the second entry of the default table, not the first.
    auto aiOf = [&](int seat) {
        const std::size_t i = static_cast<std::size_t>(seat - 2);
        if (i < args.ai.size())
            return args.ai[i];
        return splash ? kSplashPersonalities[i] : kBrawlPersonalities[i];
    };
    // The reset comes after the role and personality checks, so a refused command leaves the
    // earlier room data in place.
    data.MRoomData().ResetData();
    // In a brawl each seat is a camp of its own, numbered like the seat. In a splash seats 1 to 3
    // stand against seats 4 to 6.
    auto campOf = [&](int seat) {
        if (!splash)
            return static_cast<CombatCamp>(seat);
        return seat <= 3 ? CombatCamp::Camp1 : CombatCamp::Camp2;
    };
    // The sign follows the side in a splash: 1 for the player's three seats, -1 for the other
    // three. In a brawl it is 1 for everyone.
    auto factorOf = [&](int seat) { return !splash || seat <= 3 ? 1 : -1; };
    data.SetRoomInfo(1, roleOf(1), factorOf(1), campOf(1), seats);
    // Seat 1 was set by SetRoomInfo, so the bots begin at 2. Seat 2 gets robot 101 and seat 6
    // robot 105.
    for (int seat = 2; seat <= seats; ++seat) {
        const int robot = kFirstRobot + seat - 2;
        data.AddAIPlayer(seat, roleOf(seat), robot, aiOf(seat), factorOf(seat), campOf(seat));
    }
}

// Runs from the parsed arguments to a built match scene, and returns before the fight has begun.
// The recorder is armed before the switch and released after it.
void StartMatch(eng::ui::Script& script, eng::ui::Driver& driver, const std::function<bool()>& stop,
                const Options& options, const std::vector<std::string>& argv) {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        throw eng::ui::DriverError("start-match needs a running engine");
    const StartArgs args = ReadStartArgs(argv);
    if (HeadlessVerbs::GameModeName() != "MainCity" || !HeadlessVerbs::SceneReady())
        throw eng::ui::DriverError("start-match needs the main city (wait-scene-ready)");
    // The input is read and parsed before the generator, the roster or any service is changed, so
    // a bad file fails with the city as it was.
    std::vector<InputLine> lines;
    if (!args.input.empty())
        lines = ParseInput(ReadInputFile(args.input, script.CurrentFile()), args.input);
    // What ran before the match must not change it.
    const std::uint32_t seed =
        engine->SeedOverride() ? *engine->SeedOverride() : engine->Rng().NextUInt();
    // Seeding comes before the roster and the switch, so whatever they draw from this generator
    // starts at the seed that SwitchFinished prints. With a seed override, each match of the run
    // begins from the same state; otherwise the seed is itself drawn from the generator.
    engine->Rng().Seed(seed);
    SeatRoster(args);
    // Installed even without an input file, then with no lines, so that the lines of an earlier
    // match do not carry over. It is stored under the base type, and OnFrame casts it back to
    // reach the scripted hits.
    engine->SetService<MatchInputSource>(std::make_shared<HarnessInputSource>(std::move(lines)));

    MatchRecorder& recorder = EnsureRecorder(*engine);
    // The arena's director starts its fight.
    const bool arena = args.mode == "arena";
    recorder.Begin({args.mode, seed, arena ? std::nullopt : args.intro, options.matchTiming});
    // Frames are stepped below, so the recorder is held through a reference that is looked up
    // again afterwards and not through the raw pointer.
    eng::Ref<MatchRecorder> recorderRef(&recorder);

    // Taken before the mode change. The resource manager may still report Finished from the city's
    // own load, so only a changed switch count shows that the match scene is the one that
    // finished.
    const int switchesBefore = HeadlessVerbs::SwitchCount();
    GamePlayManager* modes = GameLogicSingleton::Instance().MGamePlayMgr();
    if (modes == nullptr)
        throw eng::ui::DriverError("start-match needs the game modes");
    modes->ChangeGamePlayState(args.mode == "splash" ? GamePlayStateType::Combat
                               : arena               ? GamePlayStateType::Arena
                                                     : GamePlayStateType::Brawl);
    int frames = 0;
    StepUntil(
        driver, stop,
        [&] {
            // Counts checks, not steps. The first check runs before a frame is stepped, so three
            // checks mean two frames; that is why frames - 1 is reported below.
            ++frames;
            return HeadlessVerbs::SwitchCount() != switchesBefore &&
                   ResMgr::Instance().State() == ResMgr::MgrState::Finished;
        },
        kSwitchTimeout, false, "the match scene");
    // The question mark stays when the switch has no row or the row no scene, so the report is
    // printed either way.
    std::string scene = "?";
    if (const auto row = HeadlessVerbs::SwitchRow())
        if (const auto view = HeadlessVerbs::SceneRow(*row))
            scene = view->name;
    CombatLogicSingleton* controller = Controller();
    if (MatchRecorder* live = recorderRef.Get())
        live->SwitchFinished(
            scene, controller != nullptr ? static_cast<int>(controller->mSystems.size()) : 0,
            frames - 1);
}

}  // namespace

// ----- hash -----

void MatchHash::AddBytes(const void* data, std::size_t size) {
    // The FNV-1a step: each byte is xored in and the value then multiplied, with unsigned overflow
    // wrapping. The result depends on the order of the bytes, so fields must be added in a fixed
    // order; a size of zero changes nothing.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value_ ^= bytes[i];
        value_ *= 0x100000001b3ull;
    }
}

// Writes the bytes lowest first by shifting, so the hash does not depend on the machine's byte
// order: 258 goes in as 2, 1, 0, 0. The unsigned copy makes the shifts well defined for negative
// values.
void MatchHash::AddInt(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const unsigned char le[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    AddBytes(le, sizeof le);
}

// Hashes the bit pattern and not a rounded value, so the smallest drift shows up. It also means
// that 0.0 and -0.0 give different hashes though they compare equal.
void MatchHash::AddFloat(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    AddInt(static_cast<std::int32_t>(bits));
}

// ----- recorder -----

void MatchRecorder::Begin(Settings settings) {
    // Clears what belongs to a single match, so a new per-match field needs its reset here. The
    // references to the last controller and bullet manager are kept on purpose, since
    // NoteFreshness compares the next match with them.
    settings_ = std::move(settings);
    begun_ = true;
    // With switched_ false the hooks do nothing until SwitchFinished or AdoptUnstarted sets it, so
    // the frames of the scene change are not recorded.
    switched_ = started_ = ended_ = false;
    frames_ = fixedSteps_ = 0;
    lastClock_ = 0.f;
    lastSecond_ = 0;
    hash_ = MatchHash{};
    dead_.clear();
    deaths_.clear();
    kills_.clear();
    totalDeaths_ = revivals_ = dives_ = 0;
    diving_.clear();
    measuring_ = settlementPhase_ = false;
    winner_.clear();
    frameTimes_.clear();
    fightWall_ = 0.0;
    brawl_.Begin();
    dummies_ = dummyFrames_ = 0;
    dummyFarthest_ = 0.f;
}

// Called for each arena frame of the fight. It keeps the largest number of dummies seen at once
// and the greatest distance that any of them had from its birth spot, over all frames so far.
// Fighters without a view are neither counted nor measured.
void MatchRecorder::WatchDummies(const CombatLogicSingleton& controller) {
    const int local = GameDataMgr::Instance().MRoomData().LocalPlayerId;
    int seen = 0;
    for (const auto& [id, system] : controller.mSystems) {
        const PlayerView* view = system && id != local ? system->MPlayerView() : nullptr;
        if (view == nullptr)
            continue;
        ++seen;
        dummyFarthest_ = std::max(dummyFarthest_,
                                  glm::distance(view->GetTransform().Position(), view->MBormPos));
    }
    dummies_ = std::max(dummies_, seen);
    ++dummyFrames_;
}

// Prints the arena's summary before the mode is changed. started_ stays set after Finish, so the
// line also appears for a fight that has already closed.
void MatchRecorder::Leaving() {
    if (settings_.mode != "arena" || !started_)
        return;
    Print(fmt::format("arena: {} dummies over {} frames, farthest from a birth spot {:.4f} m",
                      dummies_, dummyFrames_, dummyFarthest_));
}

// Tells whether this match got new singletons. A stored reference that still yields an object
// means that the last match's controller or bullet manager outlived it, and state could have been
// carried over.
void MatchRecorder::NoteFreshness(CombatLogicSingleton& controller) {
    BulletManager* bullets =
        BulletManager::isInstanceAlive() ? &BulletManager::Instance() : nullptr;
    // Only a later match of the run has one to compare with (one-match runs print nothing).
    if (playedBefore_) {
        std::string stale;
        if (lastController_.Get() != nullptr)
            stale += " the controller";
        if (bullets == nullptr)
            stale += " no bullet manager";
        else if (lastBullets_.Get() != nullptr)
            stale += " the bullet manager";
        Print(stale.empty() ? "match fresh: a new controller and bullet manager"
                            : "match not fresh:" + stale + " of the last match");
    }
    // Stored only after the comparison; done earlier, the references would point at the current
    // match and each later match would look stale.
    playedBefore_ = true;
    lastController_ = eng::Ref<CombatLogicSingleton>(&controller);
    lastBullets_ = eng::Ref<BulletManager>(bullets);
}

// Opens the recorder's hooks for the match that Begin described. The game time noted here is the
// start from which the intro is measured.
void MatchRecorder::SwitchFinished(const std::string& sceneName, int fighters, int frames) {
    switched_ = true;
    finishedAt_ = eng::Engine::Current()->Clock().Time();
    Print(fmt::format("match: {}, {} fighters, seed {}, scene {}", settings_.mode, fighters,
                      settings_.seed, sceneName));
    Print(fmt::format("match built: {} fighters in {} frames", fighters, frames));
}

// Takes up a beginner match that the game opened without start-match. adopted_ keeps the same
// controller from being taken twice once its record has ended, and lastController_ rules out one
// whose fight was already recorded.
void MatchRecorder::AdoptUnstarted() {
    CombatLogicSingleton* controller = Controller();
    if (controller == nullptr || controller == adopted_.Get() ||
        controller == lastController_.Get() ||
        GameLogicSingleton::CurrentPlayState() != GamePlayStateType::Guide)
        return;
    eng::Engine& engine = *eng::Engine::Current();
    adopted_ = eng::Ref<CombatLogicSingleton>(controller);
    // No intro is given, so the harness does not start this fight. Without a seed override the
    // seed is recorded as 0.
    Begin({"guide", engine.SeedOverride() ? *engine.SeedOverride() : 0u, std::nullopt,
           unstartedTiming_});
    // The controller already exists, so the recorder is opened directly and the build lines of
    // SwitchFinished are not printed for this match.
    switched_ = true;
    finishedAt_ = engine.Clock().Time();
}

// Starts the fight when the intro is over, notices the first fighting frame and applies scripted
// hits. Adoption is tried only while no match is being recorded, so it cannot cut into one in
// progress.
void MatchRecorder::OnFrame() {
    if ((!switched_ || ended_) && watchUnstarted_)
        AdoptUnstarted();
    if (!switched_ || ended_)
        return;
    CombatLogicSingleton* controller = Controller();
    if (controller == nullptr)
        return;
    eng::Engine& engine = *eng::Engine::Current();
    // A threshold crossed, so a frame that jumps past the moment still gives the signal.
    if (!controller->mIsTimelinePrepared && settings_.intro &&
        engine.Clock().Time() - finishedAt_ >= *settings_.intro)
        controller->EnterFrameSyncState();
    // Looks at the controller's state, so it works whether the harness, a timeline or a director
    // began the fight. started_ makes the setup below run once a match.
    if (!started_ && controller->CurState == CombatSubState::Fighting) {
        started_ = true;
        // The part clock is created once and reused; the reset drops the time gathered before this
        // fight, so that WallSplit measures the fight alone.
        if (settings_.timing) {
            if (!parts_) {
                parts_ = std::make_shared<eng::PartClock>();
                engine.SetService<eng::PartClock>(parts_);
            }
            parts_->Reset();
        }
        wallStart_ = lastWall_ = WallSeconds();
        // Starts from the present state, so a fighter who is already dead is not counted as a new
        // death. Each seat gets its zero rows now, because the counting loops only raise rows that
        // exist.
        for (const auto& [id, system] : controller->mSystems) {
            dead_[id] = system && system->IsDead();
            deaths_.emplace_back(id, 0);
            kills_.emplace_back(id, 0);
            diving_[id] = false;
        }
        bots_.Begin(*controller, kFirstRobot);
        Print("fight started");
        NoteFreshness(*controller);
        if (settings_.mode == "brawl")
            Print(BrawlRecords::FreshLine());
    }
    if (!started_)
        return;
    // Scripted hits are applied by fight clock, not by frame. An amount of 30 lowers the health by
    // 30, and a hit on a seat without a character system is skipped.
    if (auto* source = dynamic_cast<HarnessInputSource*>(engine.GetService<MatchInputSource>()))
        for (const auto& [seat, input] : source->Seats())
            for (const InputLine& hit : input->DueHits(controller->CombatTotalTime))
                if (auto system = controller->GetCharacterSystem(seat))
                    system->ChangeHp(hit.attacker, -hit.amount);
}

// Counts a step only when the fight clock has moved, so steps taken while the fight stands still
// do not add up. The exact comparison is sound because lastClock_ is a plain copy of the earlier
// value.
void MatchRecorder::OnFixedStep() {
    CombatLogicSingleton* controller = Controller();
    if (!started_ || ended_ || controller == nullptr)
        return;
    if (controller->CombatTotalTime != lastClock_) {
        ++fixedSteps_;
        lastClock_ = controller->CombatTotalTime;
    }
}

// Does the frame's bookkeeping in a fixed order: deaths, bots, hash, paint and dives, then the
// end. The closing check is last, so a death on the final frame is still counted before Finish
// prints.
void MatchRecorder::OnLateFrame() {
    CombatLogicSingleton* controller = Controller();
    // The brawl's boxes are placed during the intro.
    if (settings_.mode == "brawl" && switched_ && !ended_ && controller != nullptr)
        brawl_.Frame(*controller, started_, controller->CombatTotalTime,
                     [this](std::string line) { Print(std::move(line)); });
    if (!started_ || ended_ || controller == nullptr)
        return;
    ++frames_;
    if (settings_.timing) {
        const double now = WallSeconds();
        frameTimes_.push_back(now - lastWall_);
        lastWall_ = now;
    }
    const float clock = controller->CombatTotalTime;
    for (const auto& [id, system] : controller->mSystems) {
        if (!system)
            continue;
        // Compares with the state of the frame before, so a death or a revival is reported once,
        // on the frame where it changes. A fighter who dies and revives between two late frames
        // goes unnoticed.
        const bool dead = system->IsDead();
        bool& was = dead_[id];
        if (dead && !was) {
            ++totalDeaths_;
            for (auto& [seat, count] : deaths_)
                if (seat == id)
                    ++count;
            // Zero stands for no attacker. An id whose system cannot be found earns no kill,
            // though the death itself is counted.
            const int by = system->MAtkerId();
            const auto killer = by != 0 ? controller->GetCharacterSystem(by) : nullptr;
            if (killer)
                for (auto& [seat, count] : kills_)
                    if (seat == by)
                        ++count;
            // In the brawl only the poison hurts without an attacker.
            const std::string who = killer
                                        ? fmt::format("seat {} ({})", by, CampName(killer->MCamp))
                                    : by == 0 && settings_.mode == "brawl" ? "poison"
                                                                           : "none";
            Print(fmt::format("death: seat {} ({}) by {} at fight clock {:.2f}", id,
                              CampName(system->MCamp), who, clock));
        } else if (!dead && was) {
            ++revivals_;
            Print(fmt::format("revived: seat {} at fight clock {:.2f}", id, clock));
        }
        was = dead;
    }
    bots_.Frame(*controller, static_cast<float>(eng::Engine::Current()->Clock().DeltaTime()));
    if (settings_.mode == "arena")
        WatchDummies(*controller);
    // Hashes once for each new whole second of the fight clock. A jump from 3.9 to 6.1 hashes once
    // and goes on from 6; second 0 is not hashed because lastSecond_ starts there.
    const int second = static_cast<int>(std::floor(clock));
    if (second > lastSecond_) {
        lastSecond_ = second;
        HashFighters();
    }
    WatchPaintAndDives(*controller, clock);
    if (controller->CurState == CombatSubState::Settlement)
        NoteSettlementPhase(clock);
    // The match ends when its settlement screen is opened; the beginner match, which has
    // none, when its last kill ends the fight.
    if (controller->mHasSettlement ||
        (settings_.mode == "guide" && controller->CurState != CombatSubState::Fighting))
        Finish();
}

// Reports changes only, by comparing the paint measurement and each fighter's dive with their
// state a frame earlier.
void MatchRecorder::WatchPaintAndDives(CombatLogicSingleton& controller, float clock) {
    if (PaintManager::isInstanceAlive())
        if (const ColorStatisticsRealTimeWebGL* stats =
                PaintManager::Instance().mColorStatistics.Get()) {
            // The shares are printed on the frame where the calculation is seen to have stopped,
            // when the ratios are no longer being worked on. The clamp affects the printed figures
            // and not the stored ones.
            const bool calculating = stats->IsCalculating();
            if (measuring_ && !calculating)
                Print(fmt::format("shares at fight clock {:.2f}: Camp1 {:.4f}, Camp2 {:.4f}", clock,
                                  std::clamp(stats->color1Ratio, 0.f, 1.f),
                                  std::clamp(stats->color2Ratio, 0.f, 1.f)));
            measuring_ = calculating;
        }
    for (const auto& [id, system] : controller.mSystems) {
        if (!system)
            continue;
        // Both ends of a dive are printed, but dives_ grows only at the start, so a dive still
        // running at the end of the match is counted too.
        const bool diving = system->IsModelRunning(EModelType::Dive);
        bool& was = diving_[id];
        if (diving != was) {
            dives_ += diving ? 1 : 0;
            Print(fmt::format("dive {}: seat {} at fight clock {:.2f}", diving ? "start" : "end",
                              id, clock));
        }
        was = diving;
    }
}

// Called on each frame in the settlement state; the flag lets only the first one through, so the
// printed clock is the moment the phase was first seen.
void MatchRecorder::NoteSettlementPhase(float clock) {
    if (settlementPhase_)
        return;
    settlementPhase_ = true;
    if (settings_.mode == "splash")
        Print(fmt::format("splash end at fight clock {:.4f} s", clock));
}

// Adds the floor's paint pixel by pixel and then the two ratios. A mask that is absent, not
// created or in another format is left out, while the ratios still go in; without a paint manager
// nothing is added.
void MatchRecorder::AddPaint(MatchHash& hash) const {
    if (!PaintManager::isInstanceAlive())
        return;
    const PaintManager& paint = PaintManager::Instance();
    if (const Paintable* floor = paint.FindPaintable(1))
        if (const eng::TargetPtr& mask = floor->GetMask();
            mask && mask->IsCreated() && mask->Format() == eng::TargetFormat::Rgba8)
            hash.AddBytes(mask->Bytes(), mask->ByteSize());
    hash.AddFloat(paint.redRatio);
    hash.AddFloat(paint.blueRatio);
}

// Mixes the fighters' state into the running hash. The result depends on the order of the fighters
// and fields, so any reordering here changes the hashes of otherwise equal matches.
void MatchRecorder::HashFighters() {
    CombatLogicSingleton* controller = Controller();
    if (controller == nullptr)
        return;
    for (const auto& [id, system] : controller->mSystems) {
        // The id goes in before the null check, so an empty seat still leaves its mark on the
        // hash.
        hash_.AddInt(id);
        if (!system)
            continue;
        if (PlayerView* view = system->MPlayerView()) {
            const glm::vec3 p = view->GetTransform().Position();
            const glm::quat r = view->GetTransform().Rotation();
            for (float v : {p.x, p.y, p.z, r.w, r.x, r.y, r.z})
                hash_.AddFloat(v);
        }
        hash_.AddInt(system->CurHp());
        hash_.AddInt(system->IsDead() ? 1 : 0);
        // An absent model is entered as -1 and not skipped, which keeps the number of entries the
        // same.
        for (const auto& [type, model] : system->Models())
            hash_.AddInt(model ? static_cast<std::int32_t>(model->MState()) : -1);
    }
    bots_.Hash(*controller, hash_);
    if (settings_.mode == "brawl")
        brawl_.Hash(hash_);
}

// Works on a copy of the running hash, so wait-fight can print it in mid-fight without changing
// what the match result will show.
std::uint64_t MatchRecorder::ClosedHash() const {
    MatchHash closed = hash_;
    if (CombatLogicSingleton* controller = Controller())
        closed.AddFloat(controller->CombatTotalTime);
    for (const auto& [seat, count] : deaths_) {
        closed.AddInt(seat);
        closed.AddInt(count);
    }
    AddPaint(closed);
    if (settings_.mode == "brawl")
        brawl_.Hash(closed);
    // The settlement's values go in only once the match has ended. A hash taken during the fight
    // therefore covers fewer fields than the one in the result line.
    if (CombatLogicSingleton* controller = Controller(); ended_ && controller != nullptr) {
        closed.AddInt(controller->mSettlementResult);
        if (const SettlementData* data = controller->mSettlementData.get()) {
            closed.AddInt(data->IsWin ? 1 : 0);
            closed.AddInt(data->IsFirst ? 1 : 0);
            closed.AddInt(data->ItemId);
            closed.AddBytes(data->ItemIcon.data(), data->ItemIcon.size());
            closed.AddInt(data->ItemNum);
            closed.AddInt(data->TrophyNum);
            closed.AddInt(data->BrawlRank);
            closed.AddInt(data->LookAdResult);
        }
    }
    return closed.Value();
}

// Closes the record and prints the report, from the painted shares to the result line with the
// hash. OnLateFrame calls it once, since ended_ turns the hooks off.
void MatchRecorder::Finish() {
    // Set first, because ClosedHash below includes the settlement only when this flag is on.
    ended_ = true;
    CombatLogicSingleton* controller = Controller();
    const float clock = controller != nullptr ? controller->CombatTotalTime : 0.f;
    // The shares the settlement compared, else (no splash result) those standing now.
    float red = 0.f;
    float blue = 0.f;
    if (controller != nullptr && settings_.mode == "splash") {
        red = controller->SettlementRedRatio;
        blue = controller->SettlementBlueRatio;
    } else if (PaintManager::isInstanceAlive()) {
        red = PaintManager::Instance().redRatio;
        blue = PaintManager::Instance().blueRatio;
    }
    // The values the result compares: the shares × 10000, cut toward zero.
    const int a = static_cast<int>(red * 10000.f);
    const int b = static_cast<int>(blue * 10000.f);
    // Compares the cut numbers and not the raw shares: 0.45671 and 0.45678 both become 4567, which
    // makes a draw. This string is what expect-result checks.
    winner_ = a > b ? "camp1" : b > a ? "camp2" : "draw";
    Print(fmt::format("final shares: Camp1 {:.5f} ({}), Camp2 {:.5f} ({})", red, a, blue, b));
    std::string kills = "kills:";
    int camp1 = 0;
    int camp2 = 0;
    // Lists each seat and also sums by camp. In a brawl, where each seat has its own camp, the two
    // sums cover just the fighters of Camp1 and Camp2.
    for (const auto& [seat, count] : kills_) {
        kills += fmt::format(" seat {} {},", seat, count);
        const auto system = controller != nullptr ? controller->GetCharacterSystem(seat) : nullptr;
        if (system && system->MCamp == CombatCamp::Camp1)
            camp1 += count;
        else if (system && system->MCamp == CombatCamp::Camp2)
            camp2 += count;
    }
    Print(fmt::format("{} Camp1 {}, Camp2 {}", kills, camp1, camp2));
    Print(fmt::format("winner by painted share: {}", winner_));
    if (controller != nullptr && controller->mSettlementData) {
        const SettlementData& data = *controller->mSettlementData;
        const int pending = GameDataMgr::Instance().MAccountData
                                ? GameDataMgr::Instance().MAccountData->CachedTrophyNum
                                : 0;
        Print(fmt::format(
            "settlement: result {}, IsWin {}, TrophyNum {}, BrawlRank {}, pending trophies {}",
            controller->mSettlementResult, data.IsWin, data.TrophyNum, data.BrawlRank, pending));
    }
    int fired = 0;
    // The index is the HitKind value, and the line below names the four as floor, fighter, block
    // and box, so its order must follow the enum. Without a bullet manager the counts stay at
    // zero.
    int hits[4] = {0, 0, 0, 0};
    if (BulletManager::isInstanceAlive()) {
        const BulletManager& bullets = BulletManager::Instance();
        fired = bullets.Requested();
        for (int k = 0; k < 4; ++k)
            hits[k] = bullets.Hits(static_cast<BulletManager::HitKind>(k));
    }
    Print(fmt::format(
        "counts: bullets fired {}, hits floor {}, fighter {}, block {}, box {}, paint stamps {}, "
        "dives {}, deaths {}, revivals {}, pool misses {}",
        fired, hits[0], hits[1], hits[2], hits[3],
        controller != nullptr ? controller->PaintStampCount : 0, dives_, totalDeaths_, revivals_,
        EffectManager::IsInstanceCreated() ? EffectManager::Instance().PoolMisses() : 0));
    if (settings_.mode == "brawl" && controller != nullptr) {
        Print(brawl_.TallyLine());
        Print(brawl_.ResultLine(*controller));
    }
    if (!bots_.Empty()) {
        const std::map<int, int> kills(kills_.begin(), kills_.end());
        const std::map<int, int> deaths(deaths_.begin(), deaths_.end());
        for (std::string& bot : bots_.Lines(kills, deaths))
            Print(std::move(bot));
    }
    std::string line = fmt::format(
        "match result: mode {}, fight {:.2f} s, frames {}, fixed steps {}, deaths {}, "
        "hash {:016x}",
        settings_.mode, clock, frames_, fixedSteps_, totalDeaths_, ClosedHash());
    // Timing is appended only when it was asked for. The real time is noted in fightWall_, which
    // otherwise stays 0 and makes StepPausedBaseline return at once.
    if (settings_.timing && !frameTimes_.empty()) {
        const double wall = WallSeconds() - wallStart_;
        fightWall_ = wall;
        std::vector<double> sorted = frameTimes_;
        std::sort(sorted.begin(), sorted.end());
        // Picks the sample at that fraction of the sorted list: with 200 frames, 0.99 gives index
        // 198. The minimum keeps the index inside the list when the fraction comes close to 1.
        auto at = [&](double q) {
            return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(
                                                          q * static_cast<double>(sorted.size())))];
        };
        double total = 0.0;
        for (const double t : sorted)
            total += t;
        // The speed factor is fight time over real time, so a 90 s fight played in 3 s prints 30x.
        line += fmt::format(
            ", wall {:.3f} s, {:.0f}x, frame p50 {:.3f} ms, p99 {:.3f} ms, max {:.3f} ms, mean "
            "{:.4f} ms",
            wall, wall > 0.0 ? clock / wall : 0.0, at(0.5) * 1e3, at(0.99) * 1e3,
            sorted.back() * 1e3, total / static_cast<double>(sorted.size()) * 1e3);
        Print(std::move(line));
        Print(WallSplit(wall));
        return;
    }
    Print(std::move(line));
}

// Shows each timed part as a percentage of the real time, and what is left as the rest. With 4 s
// in all and parts of 1 s and 2 s, it prints 25%, 50% and a rest of 25%.
std::string MatchRecorder::WallSplit(double wall) const {
    std::string line = "wall split:";
    double timed = 0.0;
    for (int part = 0; part < MatchParts::Count; ++part) {
        const double seconds = parts_ ? parts_->Seconds(part) : 0.0;
        timed += seconds;
        line += fmt::format(" {} {:.1f}%,", MatchParts::Name(part),
                            wall > 0.0 ? seconds / wall * 100.0 : 0.0);
    }
    // Cut at zero, because the timed parts could add up to slightly more than the wall time
    // measured around them.
    const double rest = std::max(0.0, wall - timed);
    line +=
        fmt::format(" the rest {:.1f}% of {:.3f} s", wall > 0.0 ? rest / wall * 100.0 : 0.0, wall);
    return line;
}

// Looks the recorder up without creating one, so null means that there is no engine or no recorder
// yet. The pointer is const: callers can read the match but not change or print through it.
const MatchRecorder* Recorder() {
    eng::Engine* engine = eng::Engine::Current();
    if (engine == nullptr)
        return nullptr;
    const auto* slot = engine->GetService<RecorderSlot>();
    return slot != nullptr ? slot->recorder.Get() : nullptr;
}

namespace {

// The fight's frame count stepped again on the settlement screen, where the fight is paused:
// what the frames cost without the fight, beside what they cost with it.
void StepPausedBaseline(eng::ui::Driver& driver, const std::function<bool()>& stop) {
    eng::Engine& engine = *eng::Engine::Current();
    const auto* slot = engine.GetService<RecorderSlot>();
    MatchRecorder* recorder = slot != nullptr ? slot->recorder.Get() : nullptr;
    // The fight's wall time is above zero only after a finished match that was recorded with
    // timing, so there is nothing to compare with otherwise.
    if (recorder == nullptr || recorder->FightWall() <= 0.0)
        return;
    const int frames = recorder->Frames();
    const double start = WallSeconds();
    int stepped = 0;
    for (; stepped < frames && !stop(); ++stepped)
        driver.Step();
    const double wall = WallSeconds() - start;
    if (stepped == 0 || wall <= 0.0)
        return;
    // The last figure compares cost per frame, so a baseline cut short by the stop still works. A
    // fight of 1000 frames in 2 s against 500 paused frames in 0.5 s gives 2 / 0.5 * 500 / 1000,
    // or 2 times.
    recorder->Print(fmt::format(
        "paused baseline: {} frames in {:.3f} s ({:.3f} ms a frame); the fight's took {:.2f} "
        "times as long",
        stepped, wall, wall * 1e3 / stepped, recorder->FightWall() / wall * stepped / frames));
}

}  // namespace

// ----- verbs -----

void Register(eng::ui::Script& script, std::function<bool()> stop, Options options) {
    // The recorder is made at registration and not by start-match, since a beginner match that the
    // game opens itself must find it already watching. Without an engine the verbs are still
    // registered.
    if (eng::Engine* engine = eng::Engine::Current())
        EnsureRecorder(*engine).WatchUnstarted(options.matchTiming);
    // The script is captured by reference, so it must outlive the verb; the stop function and the
    // options are copied.
    script.RegisterVerb(
        "start-match",
        [&script, stop, options](eng::ui::Driver& driver, const std::vector<std::string>& args) {
            StartMatch(script, driver, stop, options, args);
        });
    script.RegisterVerb("wait-match-end", [stop, options](eng::ui::Driver& driver,
                                                          const std::vector<std::string>& args) {
        if (args.size() != 1)
            throw eng::ui::DriverError("usage: wait-match-end TIMEOUT");
        const double timeout = Seconds(args[0]);
        // Waits for two things: the recorder must have ended, and the settlement screen must be
        // open or the match gone. The timeout runs in game time.
        StepUntil(
            driver, stop,
            [] {
                const MatchRecorder* recorder = Recorder();
                return recorder != nullptr && recorder->Ended() && SettlementScreenOpen();
            },
            timeout, true, "the end of the match");
        // One more frame, so the run's watch reports the screen.
        driver.Step();
        // Comes after the extra frame, so the frames it measures are those of a settlement screen
        // that is already open.
        if (options.matchTiming)
            StepPausedBaseline(driver, stop);
    });
    script.RegisterVerb("wait-fight", [stop](eng::ui::Driver& driver,
                                             const std::vector<std::string>& args) {
        if (args.size() != 1)
            throw eng::ui::DriverError("usage: wait-fight SECONDS");
        const double seconds = Seconds(args[0]);
        // The limit is the wanted fight clock plus 600 s of game time, which leaves room for the
        // intro and for pauses before the clock gets there.
        StepUntil(
            driver, stop,
            [seconds] {
                // Once the match has ended its clock will not reach the target, so the wait fails
                // at once and does not run into the timeout.
                const MatchRecorder* recorder = Recorder();
                if (recorder != nullptr && recorder->Ended())
                    throw eng::ui::DriverError("the match ended before the fight clock reached " +
                                               fmt::format("{}", seconds));
                CombatLogicSingleton* controller = Controller();
                return controller != nullptr && controller->CurState == CombatSubState::Fighting &&
                       controller->CombatTotalTime >= seconds;
            },
            seconds + 600.0, true, "the fight clock");
        eng::Engine& engine = *eng::Engine::Current();
        // Printing needs a recorder that can be changed, which Recorder() does not give, so the
        // components are looked up in the world.
        for (MatchRecorder* recorder : engine.World().FindComponents<MatchRecorder>(true))
            recorder->Print(
                fmt::format("hash at fight clock {}: {:016x}", args[0], recorder->ClosedHash()));
    });
    script.RegisterVerb(
        "expect-result", [](eng::ui::Driver&, const std::vector<std::string>& args) {
            if (args.size() != 1 || (args[0] != "camp1" && args[0] != "camp2" && args[0] != "draw"))
                throw eng::ui::DriverError("usage: expect-result camp1|camp2|draw");
            const MatchRecorder* recorder = Recorder();
            // The winner is set in Finish and cleared by Begin, so it has no meaning before the
            // match has ended.
            if (recorder == nullptr || !recorder->Ended())
                throw eng::ui::DriverError("expect-result needs an ended match (wait-match-end)");
            if (recorder->Winner() != args[0])
                throw eng::ui::DriverError(
                    fmt::format("the winner is {}, not {}", recorder->Winner(), args[0]));
        });
    script.RegisterVerb(
        "leave-match", [](eng::ui::Driver& driver, const std::vector<std::string>& args) {
            if (!args.empty())
                throw eng::ui::DriverError("usage: leave-match");
            GamePlayManager* modes = GameLogicSingleton::Instance().MGamePlayMgr();
            if (modes == nullptr)
                throw eng::ui::DriverError("leave-match needs the game modes");
            // The arena summary is printed while the match still stands, before the switch to the
            // city is asked for.
            for (MatchRecorder* recorder :
                 eng::Engine::Current()->World().FindComponents<MatchRecorder>(true))
                recorder->Leaving();
            modes->ChangeGamePlayState(GamePlayStateType::MainCity);
            // Steps a single frame and does not wait for the city to load. A following start-match
            // is refused until the scene is ready, so the script has to wait for that itself.
            driver.Step();
        });
    // Whoever starts the fight (the harness, a camera timeline, a mode's director).
    script.RegisterVerb("wait-fight-start", [stop](eng::ui::Driver& driver,
                                                   const std::vector<std::string>& args) {
        if (args.size() != 1)
            throw eng::ui::DriverError("usage: wait-fight-start TIMEOUT");
        StepUntil(
            driver, stop,
            [] {
                // Asks the controller and not the recorder, so it also serves a fight that the
                // recorder is not following. It holds only during the fighting state, which means
                // a fight already over does not satisfy it.
                const CombatLogicSingleton* controller = Controller();
                return controller != nullptr && controller->CurState == CombatSubState::Fighting;
            },
            Seconds(args[0]), true, "the fight to start");
    });
}

}  // namespace Marrowfen::Quillory::HeadlessMatch
