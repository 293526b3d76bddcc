// Runs the built executable as a user would and reads what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/sha256.h"
#include "engine/paint/png_io.h"
#include "engine/prefs/sqlite_preferences.h"
#include "tests/support/package_inputs.h"

// Starts the built game as a child process with chosen arguments and environment, then judges it
// by its exit status, its captured output and the files it leaves. Tests go through the fixture's
// Run or RunOnData, or fill a Launch themselves; RunGame turns that into an Outcome, which
// InOrder, Has and small text cutters read. Runs of one test share state through the data folder
// under root_, so a test removes that folder when its next run must begin as a new player.
// Expected exit codes are 0 for a normal end, 1 for a failed script or time limit, 2 for a failed
// start-up or scene switch and 64 for refused settings.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Preference that records the player's consent: the tests expect the integer 1 after the agree
// button and no stored value at all after disagreeing.
constexpr const char* kConsentKey = "LS_OstrelPrivacyGranted";

// What one run left behind. The status stays -1 when the process could not be started; otherwise
// it is the exit code, or 128 plus the signal number when a signal ended the process, so a SIGKILL
// reads as 137.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// One start of the executable. The defaults mean no arguments, no extra environment, no signal,
// separate streams, the executable beside the tests and the tests' own working folder, so a test
// fills in just what it varies.
struct Launch {
    // Arguments after the program's name; RunGame puts the executable's path in front as argv[0].
    std::vector<std::string> args;
    // Variables set for the child. An entry here replaces an inherited one of the same name, and
    // an empty value is still passed on, as "NAME=".
    std::map<std::string, std::string> env;
    // Sent once `signalAfter` has been printed.
    int signal = 0;
    // Text looked for in standard output alone. It has to be something the run prints once it is
    // ready for the signal; an empty text would count as found as soon as the first output
    // arrives.
    std::string signalAfter;
    // Standard error into the same pipe as standard output, so their lines keep their order.
    bool mergeErrors = false;
    // Another copy of the executable, and the working folder to start it in (default: this one's).
    fs::path exe;
    // The change of folder happens in the child before the executable is opened, so exe has to be
    // an absolute path whenever this is set.
    fs::path cwd;
};

// The executable sits beside the tests in the same build folder: <build>/app/ferrowick.
fs::path Executable() {
    // On Linux /proc/self/exe links to the running test binary, so the search does not depend on
    // the folder the tests were started from.
    fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    // Climbs from the test binary's folder towards the root and takes the first ancestor that
    // holds app/ferrowick, so the tests may sit at any depth inside the build folder. The root
    // itself is not tried.
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "app" / "ferrowick")) {
            return dir / "app" / "ferrowick";
        }
    }
    // An empty path means not built; RunGame reports that as a test failure instead of throwing
    // here.
    return {};
}

// Runs the executable to its end and collects both streams. It spawns the child on two pipes,
// reads them together until both close or 240 s have passed, sends the requested signal on the
// way, then reaps the child. It does not judge the result: apart from a child that cannot be
// started or does not end, an unexpected exit code is left to the caller.
Outcome RunGame(const Launch& launch) {
    const fs::path exe = launch.exe.empty() ? Executable() : launch.exe;
    EXPECT_FALSE(exe.empty()) << "ferrowick not built beside the tests";

    // The child's environment is built from scratch: first the inherited entries that pass the
    // filter, then those of launch.env. The strings are kept in a vector of their own because envp
    // will hold pointers into them.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // No display either: a run on a desktop behaves as in CI unless a test names one.
        const bool display = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        // Three kinds of entry are dropped: names the launch sets itself, which would otherwise
        // appear twice; FERROWICK_ settings from the developer's shell, which the game would take
        // as its own; and the display variables. A test that wants one of these puts it into
        // launch.env, which is added below without this filter.
        if (launch.env.count(name) == 0 && name.rfind("FERROWICK_", 0) != 0 && !display) {
            envText.push_back(entry);
        }
    }
    for (const auto& [k, v] : launch.env) {
        envText.push_back(k + "=" + v);
    }
    // The pointers refer to the strings' own buffers, so envText must not grow or be changed from
    // here until posix_spawn has returned. The same holds for argText and argv below.
    std::vector<char*> envp;
    for (auto& s : envText) {
        envp.push_back(s.data());
    }
    // posix_spawn takes no count: both the environment and the argument array end at a null
    // pointer.
    envp.push_back(nullptr);
    std::vector<std::string> argText{exe.string()};
    argText.insert(argText.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (auto& s : argText) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    // In each pair, index 0 is the end the test reads and index 1 the end the child writes.
    int outPipe[2];
    int errPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    // With mergeErrors both descriptors 1 and 2 lead to the one output pipe, so the kernel keeps
    // the lines in the order they were written. Outcome.err then stays empty. Two separate pipes
    // would give no way to tell which line came first.
    posix_spawn_file_actions_adddup2(&actions, launch.mergeErrors ? outPipe[1] : errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    if (!launch.cwd.empty()) {
        // File actions run in the order they were added, between the fork and the exec, so the
        // test process itself stays in its own folder.
        posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());
    }
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its copies of the write ends. While one stays open the pipe never
    // reports its end, and the reading loop below would run on to the deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << exe;
        return outcome;
    }

    // The signal is sent once; without this flag it would go out again after each further piece of
    // output, because the awaited text stays in the collected output.
    bool signalled = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Counts the pipes not yet at their end. When it reaches 0 the child has closed its output,
    // which for this program means it has ended or is about to.
    int open = 2;
    // A steady clock, so a change of the system time cannot stretch or cut the limit. 240 s bounds
    // the run as a whole, not the wait for the next line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    // Both pipes are drained in one loop. Reading one to its end first could block for good: the
    // child would stall on the other pipe once that was full, and would never close the first.
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // The 200 ms time-out brings a silent child back to the deadline check about five times a
        // second. Skipping the rest is harmless, since nothing new was read that could contain the
        // awaited text.
        if (poll(fds, 2, 200) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts as readable so that the read below sees the end of the pipe. A closed
            // pipe has descriptor -1, which poll ignores, so its slot can stay in the array.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            // Zero is the end of the pipe, a negative result an error; both retire the pipe. The
            // slot is set to -1 so that it is neither polled nor closed a second time.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
        }
        // Searches everything collected so far and not just the latest piece, because the awaited
        // text may be split between two reads.
        if (launch.signal != 0 && !signalled &&
            outcome.out.find(launch.signalAfter) != std::string::npos) {
            kill(pid, launch.signal);
            signalled = true;
        }
    }
    // Pipes are still open here only if the loop stopped at the deadline.
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    // A run that overstays is killed before waitpid, which would otherwise block on it. The test
    // fails here, and the output gathered so far still goes back to the caller.
    if (open > 0) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "ferrowick did not end in time";
    }
    int status = 0;
    // Reaps the child in every case where it was started, so no zombie is left and the status is
    // final. After this the data folder can be opened without the game still writing to it.
    waitpid(pid, &status, 0);
    // Follows the shell's convention. A normal quit on SIGINT therefore reads 0, while a process
    // killed by it would read 130, which lets the signal test tell the two apart.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

// Each part appears in `text` after the one before it.
testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
    // The search position only moves forward, past the whole of the part just found, so parts
    // cannot overlap and a repeated part needs a second occurrence. For the parts "a", "a" the
    // text "a b a" passes and "a b" fails. Other text may stand between the parts.
    std::size_t at = 0;
    for (const auto& part : parts) {
        const std::size_t found = text.find(part, at);
        if (found == std::string::npos) {
            // A second search from the start tells a missing part from one that came too early.
            // "Out of order" is also what a repeated part gives when the text holds too few copies
            // of it.
            const bool anywhere = text.find(part) != std::string::npos;
            return testing::AssertionFailure()
                   << "\"" << part << "\" " << (anywhere ? "out of order" : "missing") << " in:\n"
                   << text;
        }
        at = found + part.size();
    }
    return testing::AssertionSuccess();
}

// Plain substring test, so a short part also matches inside a longer word or number; that is why
// several tests pass parts with a leading space or a trailing newline.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test a temporary folder of its own, with a home and a data folder in it. The process
// id and the test's name are part of the path, so tests running at the same time in several
// processes do not share data.
class FerrowickApp : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("ferrowick-app-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, for instance after a
        // crash that skipped TearDown.
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh home so the default data folder never touches the real one.
    std::map<std::string, std::string> Env() const {
        // XDG_DATA_HOME is set to empty instead of being left out, because RunGame would otherwise
        // pass on the developer's own value. An empty value counts as unset, so the default data
        // folder falls under HOME, at .local/share/ferrowick, where the command-line tests look
        // for it.
        return {{"HOME", (root_ / "home").string()}, {"XDG_DATA_HOME", ""}};
    }
    // The folder is not created in SetUp: the game makes it on its first run, which is what lets
    // it print "fresh". Tests that need another first run remove it again.
    std::string Data() const { return (root_ / "data").string(); }

    // A run without a data folder setting, so the game would use the default one under the test's
    // home. The argument tests use this to show that a refused command line creates nothing there.
    Outcome Run(std::vector<std::string> args, bool mergeErrors = false) const {
        Launch launch;
        launch.args = std::move(args);
        launch.env = Env();
        launch.mergeErrors = mergeErrors;
        return RunGame(launch);
    }
    // A run on this test's data folder.
    Outcome RunOnData(std::vector<std::string> args, bool mergeErrors = false) const {
        // The folder goes after the test's own arguments, so a list may not end with an option
        // that still waits for its value.
        args.insert(args.end(), {"--data-dir", Data()});
        return Run(std::move(args), mergeErrors);
    }

    std::string WriteScript(const std::string& name, const std::string& text) const {
        const fs::path path = root_ / name;
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the path is handed to the child. An existing file of that name is
        // overwritten, which the looping tests rely on.
        std::ofstream(path) << text;
        return path.string();
    }

    // A copy of the installed read-only data, to break on purpose.
    fs::path CopyReadOnlyData() const {
        // The data is copied into the test's folder because the tests delete and rewrite files in
        // it. The installed folder serves the other tests too and has to stay whole. The copy
        // takes effect only when its path is passed as --readonly-data.
        const fs::path from = Executable().parent_path() / "data" / "ReadOnly";
        const fs::path to = root_ / "readonly";
        fs::copy(from, to, fs::copy_options::recursive);
        return to;
    }

    // Opens the game's preference store from the test process, which is meant for after the run
    // has ended. Passing a fallback the game would not store, such as -1, tells a missing key from
    // a stored 0.
    int StoredInt(const std::string& key, int fallback) const {
        eng::SqlitePreferences prefs(Data());
        return prefs.GetInt(key, fallback);
    }

    fs::path root_;
};

// The clicks of the default script when the consent panel shows.
const std::vector<std::string> kConsentClicks{
    "script: clicked UILoginpage/NegoPolicy/TogglePolicyConsent",
    "script: clicked UILoginpage/NegoPolicy/BtnPolicyAgree",
    "script: clicked UILoginpage/NegoLoginPage/ButStartGame",
};

// The ten start-up lines up to their colon, so a test can check that all steps ran, in order,
// without repeating each step's wording.
std::vector<std::string> StartupSteps() {
    std::vector<std::string> steps;
    for (int i = 1; i <= 10; ++i) {
        steps.push_back("start-up " + std::to_string(i) + "/10: ");
    }
    return steps;
}

// Whole process --------------------------------------------------------------------------------

// Every guide progress line of the run, in order.
std::vector<std::string> ProgressLines(const std::string& out) {
    // The text after "guide progress: " is kept, 16 characters further on; the time stamp before
    // it is dropped, so the results can be compared with fixed step names.
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find("guide progress: "); at != std::string::npos)
            lines.push_back(line.substr(at + 16));
    return lines;
}

// Two runs on one data folder. The first begins with no data and has to show the consent panel,
// play the guide match and store both the consent and the finished guide. The second must find
// those, skip the panel and the guide, and go straight to the main city.
TEST_F(FerrowickApp, AFirstRunAgreesPressesStartAndEntersTheBeginnerMatchAndASecondRunDoesAgain) {
    const Outcome first = RunOnData({"--headless", "--seed", "1"});
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_TRUE(Has(first.out, "data folder " + Data() + ": fresh")) << first.out;
    EXPECT_TRUE(InOrder(first.out, StartupSteps()));
    EXPECT_TRUE(Has(first.out, "start-up 6/10: tables and profile ready (new profile)"));
    EXPECT_TRUE(InOrder(
        first.out,
        {"start page shown: privacy consent", kConsentClicks[0], kConsentClicks[1],
         kConsentClicks[2], "start-up 8/10", "game mode: None -> Guide",
         "switch started: row 3 Scene_Guide_01", "switch row 3 Scene_Guide_01: scene loaded after",
         "switch finished: row 3 Scene_Guide_01 in", "screen opened: UICombatGuide",
         "script: wait-scene-ready", "script done", "quit: "}));
    // The beginner match, played through its steps to the main city.
    EXPECT_TRUE(InOrder(
        first.out,
        {"guide: Move on", "fight started", "guide: Move off", "guide: Shot on", "guide: Shot off",
         "guide: Dive on", "guide: Dive off", "guide: DiveFinish on", "guide: Skill on",
         "guide: Skill off", "guide: SkillFinish on", "game mode: Guide -> MainCity",
         "screen opened: UIMainCityMain", "script: CombatGuideOver = 1", "script done", "quit: "}))
        << first.out;
    EXPECT_TRUE(Has(first.out, "screen closed: UICombatGuide")) << first.out;
    EXPECT_TRUE(Has(first.out, "death: seat 4 (Camp2) by seat 1 (Camp1)")) << first.out;
    EXPECT_TRUE(Has(first.out, "death: seat 5 (Camp2) by seat 1 (Camp1)")) << first.out;
    // The progress lines are checked in two ways. The six lines that start and end a guide step
    // must appear exactly once and in this order; the lines for the player's finished actions are
    // only counted, because their place among the others is not fixed here.
    const std::vector<std::string> progress = ProgressLines(first.out);
    const std::vector<std::string> steps{"02_启动射击引导", "04_结束射击引导",
                                         "05_启动潜水引导", "07_结束潜水引导",
                                         "08_启动技能引导", "10_结束击杀技能引导"};
    std::vector<std::string> directorSteps;
    for (const std::string& line : progress)
        if (std::find(steps.begin(), steps.end(), line) != steps.end())
            directorSteps.push_back(line);
    // Comparing the whole filtered list catches a repeated step as well as a missing or misplaced
    // one, which InOrder would let through.
    EXPECT_EQ(directorSteps, steps) << first.out;
    for (const char* once : {"00_开始引导", "01_完成移动动作", "03_完成射击动作", "06_完成潜水动作",
                             "09_完成技能动作"})
        EXPECT_EQ(std::count(progress.begin(), progress.end(), once), 1) << once << first.out;
    // This line would report that the opponent died without the skill being used, so it must be
    // absent from a run that follows the guide.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), "11_没放技能杀死了AI"), 0) << first.out;
    EXPECT_FALSE(Has(first.out, "quit requested")) << first.out;
    EXPECT_FALSE(Has(first.out, "wall clock:")) << "the system clock is the default";
    EXPECT_TRUE(Has(first.out, " 0 errors")) << first.out;
    EXPECT_EQ(StoredInt(kConsentKey, 0), 1);
    EXPECT_EQ(StoredInt("CombatGuideOver", 0), 1);

    // No seed and no clearing of the data folder: what the first run stored is the input of this
    // one. The same default script runs again, so its consent clicks and its guide part have to be
    // reported as not shown and skipped instead of failing.
    const Outcome second = RunOnData({"--headless"});
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    EXPECT_TRUE(Has(second.out, ": kept from an earlier run")) << second.out;
    EXPECT_TRUE(Has(second.out, "start-up 6/10: tables and profile ready (saved profile)"));
    EXPECT_FALSE(Has(second.out, "start page shown: privacy consent")) << second.out;
    EXPECT_TRUE(InOrder(
        second.out,
        {"start page shown: start button",
         "script: UILoginpage/NegoPolicy/TogglePolicyConsent not shown",
         "script: UILoginpage/NegoPolicy/BtnPolicyAgree not shown", kConsentClicks[2],
         "game mode: None -> MainCity", "screen opened: UIMainCityMain",
         "script: run-if-mode Guide guide-steps.script: skipped (mode MainCity)", "script done"}))
        << second.out;
    EXPECT_FALSE(Has(second.out, "Scene_Guide_01")) << second.out;
}

// The beginner screen reveals each control with its hint and ends with no hint shown.
TEST_F(FerrowickApp, TheBeginnerScreenShowsEachStepsHintThenNone) {
    // Taken from the installed data beside the executable, not from the source tree, so the test
    // also covers that the script was installed.
    const std::string script =
        (Executable().parent_path() / "data/scripts/guide-screen.script").string();
    const Outcome r = RunOnData({"--headless", "--seed", "3", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string show = "show: UIMainCanvas/UICombatGuide";
    EXPECT_TRUE(InOrder(
        r.out,
        {"screen opened: UICombatGuide", show, "NegoCombat/ImgMoveGuide2/", "guide: Shot on", show,
         "NegoCombat/ImgShotGuide2/", "guide: Dive on", show, "NegoCombat/ImgDiveGuide/",
         "guide: Skill on", show, "NegoCombat/ImgSkillGuide/", "guide: SkillFinish on", show,
         "game mode: Guide -> MainCity", "script: CombatGuideOver = 1", "script done"}))
        << r.out;
    // Each show lists only its own step's hint, and the last none.
    std::vector<std::string> shows;
    // Cuts the output into slices, each from one "show" heading to the next, the last one to the
    // end of the output.
    for (std::size_t at = r.out.find(show); at != std::string::npos;) {
        const std::size_t next = r.out.find(show, at + 1);
        shows.push_back(
            r.out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    // Four steps have a hint and the fifth listing comes after them. For that slice i is 4, which
    // equals no h, so the check below demands that all four hints are absent from it.
    ASSERT_EQ(shows.size(), 5u) << r.out;
    const char* hints[] = {"ImgMoveGuide2", "ImgShotGuide2", "ImgDiveGuide", "ImgSkillGuide"};
    // Checks every listing against every hint, so a hint that stays visible into the next step
    // fails too. A slice is cut at the first following line that begins with "[", where the
    // listing ends and stamped log lines resume; a hint named further down does not count.
    for (std::size_t i = 0; i < shows.size(); ++i)
        for (std::size_t h = 0; h < std::size(hints); ++h)
            EXPECT_EQ(Has(shows[i].substr(0, shows[i].find("\n[")),
                          std::string("NegoCombat/") + hints[h] + "/"),
                      i == h)
                << i << " " << hints[h] << "\n"
                << shows[i];
    EXPECT_TRUE(Has(r.out, " 0 errors")) << r.out;
}

TEST_F(FerrowickApp, TheSameSeedPlaysTheBeginnerMatchTheSameWay) {
    // Keeps the lines from the change into guide mode onwards, that line included, and leaves out
    // those that may differ between equal matches. Comparing the whole output would fail on timing
    // alone.
    auto fromGuide = [](const std::string& out) {
        std::string lines;
        std::istringstream in(out);
        bool on = false;
        for (std::string line; std::getline(in, line);) {
            on = on || line.find("game mode: None -> Guide") != std::string::npos;
            // Wall times and the simulated services' answers are no part of the match.
            if (on && line.find("quit: ") == std::string::npos &&
                line.find("simulated ") == std::string::npos)
                lines += line + "\n";
        }
        return lines;
    };
    const Outcome a = RunOnData({"--headless", "--seed", "2"});
    ASSERT_EQ(a.status, 0) << a.out << a.err;
    // The second run must also be a first run. With the data kept, the finished guide would be
    // remembered and no beginner match would be played.
    fs::remove_all(Data());
    const Outcome b = RunOnData({"--headless", "--seed", "2"});
    ASSERT_EQ(b.status, 0) << b.out << b.err;
    // Two empty texts would be equal, so this guards the comparison below against passing when the
    // guide was never entered.
    EXPECT_FALSE(fromGuide(a.out).empty()) << a.out;
    EXPECT_EQ(fromGuide(a.out), fromGuide(b.out));
}

TEST_F(FerrowickApp, TheGuideOverPreferenceEntersTheMainCityInBothSpellings) {
    // The option is tried with its value as a separate argument and joined by an equals sign. In
    // the joined form only the first "=" separates option and value; the second belongs to the
    // preference.
    for (const auto& pref : {std::vector<std::string>{"--pref", "CombatGuideOver=1"},
                             std::vector<std::string>{"--pref=CombatGuideOver=1"}}) {
        // Cleared for each spelling, since the preference stored by the first would let the second
        // pass without being read.
        fs::remove_all(Data());
        const Outcome r = RunOnData(pref);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(InOrder(
            r.out, {"preference CombatGuideOver = 1 (int)", "start-up 10/10",
                    "switch started: row 1 Scene_MainCity", "switch finished: row 1 Scene_MainCity",
                    "screen opened: UIMainCityMain", "script done"}));
        EXPECT_TRUE(Has(r.out, "game mode: None -> MainCity")) << r.out;
        EXPECT_FALSE(Has(r.out, "Scene_Guide_01")) << r.out;
    }
}

TEST_F(FerrowickApp, ThePolicyLinkOpensThePageAndDisagreeingQuitsWithStatus0StoringNoConsent) {
    const std::string script = WriteScript("disagree.script",
                                           "wait-hidden UICommon/OverlayCanvas/HealthyGameAdv 10s\n"
                                           "click UILoginpage/NegoPolicy/BtnPolicyLink\n"
                                           "click UILoginpage/NegoPolicy/BtnPolicyDisagree\n"
                                           "wait 5s\n"
                                           "click UILoginpage/NegoLoginPage/ButStartGame\n");
    // The disagree click is the script's third line, and the quit it asks for is noticed at the
    // fourth, the wait. That is why the stop is expected at ":4:" and why the click on the start
    // button after it may leave no trace.
    const Outcome r = RunOnData({"--script", script});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"open URL: file://", "/privacy/index.html\n",
                        "script: clicked UILoginpage/NegoPolicy/BtnPolicyLink", "quit requested",
                        "script: clicked UILoginpage/NegoPolicy/BtnPolicyDisagree",
                        "script stopped at " + script + ":4: the game is quitting", "quit: "}));
    EXPECT_FALSE(Has(r.out, "ButStartGame")) << r.out;
    EXPECT_FALSE(Has(r.out, "start-up 8/10")) << r.out;
    // The fallback -1 comes back only because nothing is stored. A stored 0 would fail, so
    // declining must leave the key out and not just write a refusal.
    EXPECT_EQ(StoredInt(kConsentKey, -1), -1);
}

// Takes one table out of a copied package, both the file and its manifest entry. The package stays
// consistent with itself, so the failure has to come from loading the tables at step 5, not from
// checking the package earlier.
TEST_F(FerrowickApp, APackageWithoutOneTableFileEndsTheStartUpWithStatus2) {
    const fs::path readOnly = CopyReadOnlyData();
    const fs::path manifestPath = readOnly / "Packages/DefaultPackage/manifest.json";
    nlohmann::json manifest = nlohmann::json::parse(std::ifstream(manifestPath));
    auto& assets = manifest["assets"];
    const auto table = std::find_if(assets.begin(), assets.end(), [](const nlohmann::json& a) {
        return a["address"] == "ferrowick_tbscene";
    });
    ASSERT_NE(table, assets.end());
    // Has to come before the erase below, which makes the iterator to the manifest entry invalid.
    fs::remove(readOnly / "Packages/DefaultPackage/files" / (*table)["file"].get<std::string>());
    assets.erase(table);
    std::ofstream(manifestPath) << manifest.dump(2);

    const Outcome r = RunOnData({"--readonly-data", readOnly.string()});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, "Tabrel加载配置表失败")) << r.err;
    EXPECT_TRUE(InOrder(r.out, {"start-up 5/10", "start-up failed", "quit: "}));
    EXPECT_FALSE(Has(r.out, "start-up 6/10")) << r.out;
    EXPECT_FALSE(Has(r.out, "script done")) << r.out;
}

// Breaks a role that the guide match needs, so the first scene switch fails after the start-up has
// succeeded. The game is expected to recover into the main city, yet to remember the failure and
// end with status 2.
TEST_F(FerrowickApp, ASwitchThatFailsReturnsToTheMainCityAndTheRunExitsWith2) {
    // Role 1001's template gets a component no one knows, so instantiating it throws.
    const fs::path readOnly = CopyReadOnlyData();
    const fs::path folder = readOnly / "Packages/DefaultPackage";
    nlohmann::json manifest = nlohmann::json::parse(std::ifstream(folder / "manifest.json"));
    // Notes that the role was found. If its address were renamed, nothing would be broken and the
    // run would fail later for no visible reason; the assertion after the loop says so at once.
    bool changed = false;
    for (auto& asset : manifest["assets"]) {
        if (asset["address"] != "Role1001") {
            continue;
        }
        const fs::path file = folder / "files" / asset["file"].get<std::string>();
        nlohmann::json tree = nlohmann::json::parse(std::ifstream(file));
        tree["objects"][0]["components"].push_back({{"id", 99}, {"type", "NoSuchComponent"}});
        const std::string bytes = tree.dump();
        // The hash is taken from the exact bytes that are written below, in binary mode. Name,
        // hash and size in the manifest are then all brought in line with it, so the package's one
        // defect is the unknown component.
        const std::string sha = eng::Sha256Hex(bytes);
        // Package files are named by their hash.
        fs::remove(file);
        asset["file"] = sha + file.extension().string();
        asset["sha256"] = sha;
        asset["size"] = bytes.size();
        std::ofstream(folder / "files" / asset["file"].get<std::string>(), std::ios::binary)
            << bytes;
        changed = true;
    }
    ASSERT_TRUE(changed);
    std::ofstream(folder / "manifest.json", std::ios::trunc) << manifest.dump(2);

    // The failed switch is to row 3 and the recovery goes to row 1. The two negative checks make
    // sure that the guide scene was neither reported as finished nor had its screen opened before
    // the fallback.
    const Outcome r = RunOnData({"--readonly-data", readOnly.string()});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"switch started: row 3 Scene_Guide_01",
                        "scene switch failed: [ResMgr] ChageScene failed sceneId=3: ",
                        "game mode: Guide -> MainCity", "switch started: row 1 Scene_MainCity",
                        "switch finished: row 1 Scene_MainCity", "screen opened: UIMainCityMain",
                        "a scene switch failed"}));
    EXPECT_FALSE(Has(r.out, "switch finished: row 3")) << r.out;
    EXPECT_FALSE(Has(r.out, "screen opened: UICombatGuide")) << r.out;
}

TEST_F(FerrowickApp, AManifestThatDoesNotParseShowsThePatchWindowsMessageBox) {
    const fs::path readOnly = CopyReadOnlyData();
    // A cut-off object, which no JSON parser accepts. The file exists, so this covers a damaged
    // manifest and not a missing one.
    std::ofstream(readOnly / "Packages/DefaultPackage/manifest.json") << "{ \"format\": 1, ";
    // The window shows a copy of its hidden box template.
    const std::string script =
        WriteScript("patch.script",
                    "wait-shown PatchWindow/UIWindow/MessgeBox[1] 20s\n"
                    "expect-shown PatchWindow/UIWindow/MessgeBox[1]\n"
                    "expect-text PatchWindow/UIWindow/MessgeBox[1]/txt_content Failed to "
                    "initialize package !\n");
    // Status 0 here means that the script reached its end: showing the message box is a state the
    // game waits in, not an exit. The start-up itself stays at step 3.
    const Outcome r = RunOnData({"--readonly-data", readOnly.string(), "--script", script});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"start-up 3/10", "script: expect-shown PatchWindow/UIWindow/MessgeBox[1]",
                        "script done"}));
    EXPECT_FALSE(Has(r.out, "start-up 4/10")) << r.out;
}

// Both ways a run can be cut short must give status 1 and say where it stood, on standard output
// and on standard error alike, so that either stream alone is enough to find the cause.
TEST_F(FerrowickApp, AFailedExpectationOrTheTimeLimitEndsWithStatus1AndWhereTheRunStood) {
    struct Case {
        const char* name;
        std::string script;  // "" = the default script
        std::vector<std::string> extra;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"failed expectation",
         "expect-shown UILoginpage/NoSuchPanel\n",
         {},
         {"script failed: ", ":1: expected \"UILoginpage/NoSuchPanel\" shown", "start-up step "}},
        {"time limit",
         "",
         {"--seconds", "1"},
         {"time limit of 1 s reached at ", ":2: wait-hidden UICommon/OverlayCanvas/HealthyGameAdv",
          "game mode None"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Data());
        std::vector<std::string> args = c.extra;
        // Without a script of its own the case runs the default one; the one-second limit then
        // strikes at that script's second line, where it waits for the opening notice to go.
        if (!c.script.empty()) {
            args.insert(args.end(), {"--script", WriteScript("case.script", c.script)});
        }
        const Outcome r = RunOnData(args);
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(InOrder(r.out, c.said));
        EXPECT_TRUE(InOrder(r.err, c.said));
        EXPECT_FALSE(Has(r.out, "script done")) << r.out;
    }
}

TEST_F(FerrowickApp, InterruptAndTerminateEndThroughTheNormalQuit) {
    // The data folder is kept between the two signals. That does no harm, as the awaited text
    // "start page shown" begins both the line for the consent panel and the one for the start
    // button.
    for (int sig : {SIGINT, SIGTERM}) {
        // Paced real frames, far from any time-out: only the signal can end the wait.
        const std::string script = WriteScript("long.script", "wait 500s\n");
        Launch launch;
        launch.args = {"--script", script, "--fixed-delta", "0", "--data-dir", Data()};
        launch.env = Env();
        // The signal goes out after the start page is reported, so it meets a game that is fully
        // running. The script's 500 s wait is longer than RunGame's 240 s limit, so an ignored
        // signal ends as a killed run and a failed test.
        launch.signal = sig;
        launch.signalAfter = "start page shown";
        const Outcome r = RunGame(launch);
        EXPECT_EQ(r.status, 0) << strsignal(sig) << "\n" << r.out << r.err;
        EXPECT_TRUE(InOrder(r.out, {"quit requested", "quit: "})) << strsignal(sig);
    }
}

// Installation --------------------------------------------------------------------------------

// The printable runs of four characters or more in a file, as `strings` lists them.
std::vector<std::string> PrintableRuns(const fs::path& file) {
    // Opened in binary and read character by character, since an executable has no lines and may
    // hold any byte.
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> runs;
    std::string run;
    for (char c; in.get(c);) {
        // Keeps the ASCII range from the space to "~". Bytes from 0x80 up fail one of the two
        // bounds whether char is signed or not, so encoded text beyond ASCII splits a run instead
        // of joining it.
        if (c >= 0x20 && c < 0x7f) {
            run.push_back(c);
            continue;
        }
        if (run.size() >= 4)
            runs.push_back(run);
        run.clear();
    }
    // A run that reaches the end of the file has no closing byte after it and is added here.
    if (run.size() >= 4)
        runs.push_back(run);
    return runs;
}

// A C or C++ source file that exists: what a sanitizer records of each file it instruments.
bool IsSourceFile(const std::string& path) {
    // Built once, on first use; the function may be called for many strings of a large executable.
    static const std::regex kSource(R"(.*\.(c|cc|cpp|h|hpp|inl))");
    std::error_code ec;
    // The overload with an error code returns false where the other would throw. That matters
    // because the strings come out of a binary and need not be usable paths at all.
    return std::regex_match(path, kSource) && fs::is_regular_file(path, ec);
}

// Shows that the app folder can be moved: the copy is started from an unrelated, empty working
// folder and has to find its scripts, scenarios and pages beside itself. Last, the binary is
// searched for paths of the machine it was built on.
TEST_F(FerrowickApp, ACopyOfTheBuiltAppFolderRunsElsewhereOnTheDataBesideIt) {
    const fs::path copy = root_ / "elsewhere" / "app";
    fs::create_directories(copy.parent_path());
    fs::copy(Executable().parent_path(), copy, fs::copy_options::recursive);
    const fs::path work = root_ / "work";
    fs::create_directories(work);
    // Every call gets a data folder of its own name, so each of the four runs is a first run and
    // none depends on what another stored.
    auto runCopy = [&](std::vector<std::string> args, const std::string& data) {
        Launch launch;
        launch.exe = copy / "ferrowick";
        launch.cwd = work;
        launch.env = Env();
        launch.args = std::move(args);
        launch.args.insert(launch.args.end(), {"--data-dir", (root_ / data).string()});
        return RunGame(launch);
    };

    const Outcome plain = runCopy({}, "plain");
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    EXPECT_TRUE(InOrder(plain.out, {"start page shown: privacy consent", "start-up 10/10",
                                    "script done", "quit: "}));

    const Outcome adsDown = runCopy({"--verbose", "--sdk-scenario", "ads-down"}, "ads-down");
    EXPECT_EQ(adsDown.status, 0) << adsDown.out << adsDown.err;
    EXPECT_TRUE(InOrder(adsDown.out, {"simulated ads.Start -> fail 40001 ad network unavailable",
                                      "start-up 10/10", "script done"}))
        << adsDown.err;

    const std::string script = WriteScript("link.script",
                                           "wait-hidden UICommon/OverlayCanvas/HealthyGameAdv 10s\n"
                                           "click UILoginpage/NegoPolicy/BtnPolicyLink\n");
    // The link must name the copy's own page. A run that still used the original build folder
    // would open a page too, so the full path is compared and not just its end.
    const Outcome link = runCopy({"--script", script}, "link");
    EXPECT_EQ(link.status, 0) << link.out << link.err;
    EXPECT_TRUE(
        Has(link.out, "open URL: file://" + (copy / "data/privacy/index.html").string() + "\n"))
        << link.out << link.err;

    // An unknown scenario must fail with status 2 and name the folder that was searched, which
    // again has to be the one in the copy.
    const Outcome nosuch = runCopy({"--sdk-scenario", "nosuch"}, "nosuch");
    EXPECT_EQ(nosuch.status, 2) << nosuch.out << nosuch.err;
    EXPECT_TRUE(Has(nosuch.err, "sdk-scenario: no scenario \"nosuch\" in " +
                                    (copy / "data/sdk/scenarios").string() + "\n"))
        << nosuch.err;

    // No path of the build machine, but the editor-simulation mode's content folder and the
    // generated folders it reads beside it. A sanitized build also names every instrumented
    // source file (the compiler does not remap those).
    const std::vector<std::string> runs = PrintableRuns(copy / "ferrowick");
    // The build's own binary tells whether it was sanitized, by the names of the sanitizers'
    // runtime functions, so the test needs no setting from the build system.
    const bool sanitized = std::any_of(runs.begin(), runs.end(), [](const std::string& r) {
        return Has(r, "__asan_init") || Has(r, "__ubsan_handle_") || Has(r, "__tsan_init");
    });
    const std::string source = FERROWICK_SOURCE_DIR;
    // The executable lies at <build>/app/ferrowick, so two steps up give the build folder.
    const std::string build = Executable().parent_path().parent_path().string();
    const std::string allowed[] = {source + "/content", FERROWICK_PACKAGE_INPUT_DIRS};
    std::vector<std::string> offending;
    for (const std::string& run : runs) {
        if (!Has(run, source) && !Has(run, build))
            continue;
        // An allowed string must match as a whole. A longer path below the content folder is still
        // reported, so a new source path compiled in somewhere does not slip through under an
        // allowed beginning.
        if (std::find(std::begin(allowed), std::end(allowed), run) != std::end(allowed))
            continue;
        if (sanitized && IsSourceFile(run))
            continue;
        offending.push_back(run);
    }
    std::string shown;
    // Shows the first 20 at most; the failure message still gives the full number.
    for (std::size_t i = 0; i < offending.size() && i < 20; ++i)
        shown += "  " + offending[i] + "\n";
    EXPECT_TRUE(offending.empty()) << offending.size() << " strings name the build tree:\n"
                                   << shown;
}

// A first run's start-up, as a new player starts it, has nothing to warn about (the default
// script's lines up to the first scene, without the beginner match).
TEST_F(FerrowickApp, AFreshVerboseRunLogsNoWarningOrError) {
    // Reuses the installed start script so that this test follows changes to it, and drops the
    // lines with run-if-mode, which would play the guide match.
    std::ifstream in(Executable().parent_path() / "data/scripts/start.script");
    std::string start;
    for (std::string line; std::getline(in, line);)
        if (!Has(line, "run-if-mode"))
            start += line + "\n";
    const Outcome r = RunOnData({"--verbose", "--script", WriteScript("start-only.script", start)});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Proves that the verbose log was written to this stream. Without it the search for warnings
    // below would pass on an empty log.
    ASSERT_TRUE(Has(r.err, " [LOG] ")) << "the run logged nothing: " << r.err;
    std::string flagged;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        // The brackets and spaces are part of the search, so a message that merely mentions a
        // warning in its words is not taken for one.
        for (const char* level : {" [WARNING] ", " [ERROR] ", " [ASSERT] ", " [EXCEPTION] "}) {
            if (Has(line, level))
                flagged += line + "\n";
        }
    }
    EXPECT_EQ(flagged, "");
    EXPECT_TRUE(Has(r.out, " fixed steps, 0 errors\n")) << r.out;
}

// Platform services through the start-up ------------------------------------------------------

TEST_F(FerrowickApp, TheDefaultScenarioLogsInBeforeStepTwoAndStartsAnalyticsOnlyAfterConsent) {
    // The streams are merged because the test compares places across them: the services' log lines
    // and the script's lines must be seen in the order they were written.
    const Outcome r = RunOnData({"--verbose"}, true);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(
        InOrder(r.out, {"-----ChannelSdkMgr.InitSdk--Start-", "[Sim] store.InitAntiAddictionLogin",
                        "[Sim] aux.Init", "-----ChannelSdkMgr.InitSdk--End-", "start-up 1/10",
                        "-----ChannelSdkBase.LoginSdkAsync--Start-",
                        "-----ChannelSdkMgr.LoginSdk--End-", "start-up 2/10"}));
    // A script line is printed once done: the analytics start inside the agree click.
    const std::size_t checked = r.out.find(kConsentClicks[0]);
    const std::size_t agreed = r.out.find(kConsentClicks[1]);
    const std::size_t firstAnalytics = r.out.find("[Sim] analytics.");
    ASSERT_NE(agreed, std::string::npos) << r.out;
    ASSERT_NE(firstAnalytics, std::string::npos) << r.out;
    EXPECT_GT(firstAnalytics, checked) << r.out;
    EXPECT_LT(firstAnalytics, agreed) << r.out;
    // Searching from both ends and landing on the same place rules out a second start.
    EXPECT_EQ(r.out.find("[Sim] analytics.Start"), r.out.rfind("[Sim] analytics.Start"))
        << "started once";
    EXPECT_TRUE(Has(r.out, "start-up 10/10")) << r.out;
}

TEST_F(FerrowickApp, ScenariosRefusingOrNeverAnsweringTheLoginStopTheStartUpAtStepOne) {
    // A refused login makes the game quit by itself, which counts as a normal end with status 0
    // and stops the script early. The login stage never reports its end and start-up step 1 is not
    // reached.
    const Outcome quit = RunOnData({"--verbose", "--sdk-scenario", "login-quit"}, true);
    EXPECT_EQ(quit.status, 0) << quit.out;
    EXPECT_TRUE(InOrder(quit.out, {"-----ChannelSdkMgr.InitSdk--Start-",
                                   "simulated store.InitAntiAddictionLogin -> fail 2003",
                                   "quit requested", "script stopped at ", "quit: "}));
    EXPECT_FALSE(Has(quit.out, "InitSdk--End-")) << quit.out;
    EXPECT_FALSE(Has(quit.out, "start-up 1/10")) << quit.out;

    fs::remove_all(Data());
    // Its last wait is cut to 5 s so that the login that never answers fails quickly. The click on
    // the start button has to succeed first: the page is up although the start-up stands at step
    // 0.
    const std::string script =
        WriteScript("short.script",
                    "wait-hidden UICommon/OverlayCanvas/HealthyGameAdv 10s\n"
                    "click-if-shown UILoginpage/NegoPolicy/TogglePolicyConsent\n"
                    "click-if-shown UILoginpage/NegoPolicy/BtnPolicyAgree\n"
                    "click UILoginpage/NegoLoginPage/ButStartGame\n"
                    "wait-scene-ready 5s\n");
    const Outcome never =
        RunOnData({"--sdk-scenario=login-never", "--script", script, "--verbose"}, true);
    // Unlike a refusal, silence does not make the game quit. The run ends through the script's
    // time-out, hence status 1 and no "quit requested".
    EXPECT_EQ(never.status, 1) << never.out;
    EXPECT_TRUE(InOrder(never.out, {"-----ChannelSdkMgr.InitSdk--Start-",
                                    "script: clicked UILoginpage/NegoLoginPage/ButStartGame",
                                    "script failed: ", "timeout after 5s", "start-up step 0/10"}));
    EXPECT_FALSE(Has(never.out, "InitSdk--End-")) << never.out;
    EXPECT_FALSE(Has(never.out, "quit requested")) << never.out;
}

TEST_F(FerrowickApp, TheAdNetworkDownLoadsNoAdvertAndTheStartUpGoesOn) {
    const Outcome r = RunOnData({"--verbose", "--sdk-scenario", "ads-down"}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(InOrder(
        r.out, {"[Sim] ads.Start", "simulated ads.Start -> fail 40001 ad network unavailable",
                "start-up 10/10", "screen opened: UICombatGuide"}));
    // Neither kind of advert may be asked for after the network failed to start, while the
    // start-up completes and the guide opens as usual.
    EXPECT_FALSE(Has(r.out, "[Sim] ads.LoadRewardVideoAd")) << r.out;
    EXPECT_FALSE(Has(r.out, "[Sim] ads.LoadFullScreenVideoAd")) << r.out;
}

// Command line -------------------------------------------------------------------------------

TEST_F(FerrowickApp, VersionAndHelpPrintAndExitZero) {
    const Outcome version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared as a whole, so nothing else may be printed with the version, neither an engine line
    // nor a notice about the display.
    EXPECT_EQ(version.out, "ferrowick 0.1.0\n");

    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* name :
         {"--seconds", "--fixed-delta", "--headless", "--data-dir", "--readonly-data", "--platform",
          "--dev", "--language", "--screen-size", "--log-level", "--script", "--seed", "--pref",
          "--verbose", "--wall-clock", "--help", "--version"}) {
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    }
    // Run leaves --data-dir out, so any folder the game created would be the default one under the
    // test's home.
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/ferrowick")) << "help must not create data";
}

// A refused command line has one form: status 64, the offending argument and the usage on standard
// error, and nothing on standard output. The data folder must not have been created either, so the
// arguments have to be checked before anything is opened.
TEST_F(FerrowickApp, BadArgumentsPrintTheUsageWithTheOffendingArgumentAndExit64) {
    struct Case {
        std::vector<std::string> args;
        const char* errorHas;
    };
    // Some pairs differ in one detail. "--pref==1" has an empty name before its value, while a
    // bare "--pref" has no value at all. 30 February has the right shape but is no date, so the
    // value is named; a date without a time has the wrong shape, so the expected shape is named.
    const Case cases[] = {
        {{"--platform", "pc"},
         "allowed values: android, iphone, browser, windows-editor, macos-editor, windows-player"},
        {{"--seconds", "x"}, "'x' for --seconds"},
        {{"--nope"}, "unknown setting --nope"},
        {{"--pref", "CombatGuideOver"}, "malformed preference 'CombatGuideOver' for --pref"},
        {{"--pref==1"}, "malformed preference '=1' for --pref"},
        {{"--pref"}, "missing value for --pref"},
        {{"--seed", "-3"}, "--seed"},
        {{"--script", "/no/such/file.script"}, "'/no/such/file.script' for --script"},
        {{"--wall-clock", "2026-02-30T10:00:00"}, "'2026-02-30T10:00:00' for --wall-clock"},
        {{"--wall-clock=2026-03-01"}, "YYYY-MM-DDTHH:MM:SS"},
    };
    for (const auto& c : cases) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.status, 64) << c.args.front();
        EXPECT_NE(r.err.find(c.errorHas), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: ferrowick"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/ferrowick")) << "no data on bad arguments";
}

TEST_F(FerrowickApp, WindowSettingsAHeadlessRunCannotHonourAreRefusedWith64) {
    struct Case {
        std::vector<std::string> args;
        const char* errorHas;
    };
    // The first two cases differ only in --headless. The second is refused as well because RunGame
    // hides the display from the child, so the run would be headless anyway. The two sizes lie
    // below and above the range, 10 against a least width of 640 and 20000 against 16384.
    const Case cases[] = {
        {{"--headless", "--screenshot", "x.png"}, "--screenshot needs a window"},
        {{"--screenshot", "x.png"}, "--screenshot needs a window"},
        {{"--window-size", "10x10"}, "width 640..16384, height 360..16384"},
        {{"--window-size", "20000x720"}, "width 640..16384, height 360..16384"},
    };
    for (const auto& c : cases) {
        const Outcome r = Run(c.args);
        EXPECT_EQ(r.status, 64) << c.args.front();
        EXPECT_NE(r.err.find(c.errorHas), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/ferrowick")) << "no data on bad arguments";
}

// Three forms of one setting. An explicit false demands a window and fails with status 2 when
// there is no display; left out, the game falls back to headless and says so in its first line; an
// explicit true is headless without that notice.
TEST_F(FerrowickApp, WithoutADisplayAWindowIsRequiredOnlyWhenHeadlessIsFalse) {
    const Outcome required = RunOnData({"--headless=false"});
    EXPECT_EQ(required.status, 2) << required.out << required.err;
    EXPECT_NE(required.err.find("ferrowick: start-up failed: window unavailable: no display"),
              std::string::npos)
        << required.err;

    const Outcome plain = RunOnData({});
    EXPECT_EQ(plain.status, 0) << plain.out << plain.err;
    // A reverse search limited to position 0 matches only at the very start, so the notice and the
    // version line must be the first things printed.
    EXPECT_EQ(plain.out.rfind("no display: running headless\nferrowick 0.1.0 headless, ", 0), 0u)
        << plain.out;
    const Outcome headless = RunOnData({"--headless"});
    EXPECT_EQ(headless.status, 0) << headless.out << headless.err;
    EXPECT_EQ(headless.out.rfind("ferrowick 0.1.0 headless, ", 0), 0u) << headless.out;

    const Outcome help = Run({"--help"});
    EXPECT_NE(help.out.find("\nwindow:\n"), std::string::npos) << help.out;
    for (const char* name :
         {"--window-size", "--fullscreen", "--screenshot", "--frame-stats", "--gl-debug"})
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    const auto headlessRow = help.out.find("--headless");
    ASSERT_NE(headlessRow, std::string::npos);
    // The help puts an option's default on the line below its name, so the row checked is the one
    // after the line holding "--headless".
    const auto defaultRow = help.out.find('\n', headlessRow) + 1;
    const std::string row =
        help.out.substr(defaultRow, help.out.find('\n', defaultRow) - defaultRow);
    EXPECT_NE(row.find("default: auto"), std::string::npos) << row;
}

TEST_F(FerrowickApp, ASetWallClockIsPrintedAfterTheEngineLineDatesTheRunAndRepeatsIt) {
    const std::vector<std::string> args{"--wall-clock", "2026-03-01T10:00:00", "--seed", "7",
                                        "--pref",       "CombatGuideOver=1"};
    const Outcome first = RunOnData(args);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    const std::size_t engineLine = first.out.find("\nengine: ");
    ASSERT_NE(engineLine, std::string::npos) << first.out;
    // The match begins at the newline before "engine: ", so the search starts one character later
    // and finds the end of that line. The line following it must be the clock's, which fixes its
    // place and not just its presence.
    const std::size_t next = first.out.find('\n', engineLine + 1) + 1;
    EXPECT_EQ(first.out.substr(next, first.out.find('\n', next) - next),
              "wall clock: 2026-03-01 10:00:00 (set)")
        << first.out;
    // The game's own dates follow it: the development log is named after the moment it opened.
    EXPECT_TRUE(fs::exists(fs::path(Data()) / "Logs" / "log_20260301_100000.txt"));

    // Needed for the comparison: with the old folder the second run would report data kept from an
    // earlier run where the first said "fresh".
    fs::remove_all(Data());
    const Outcome second = RunOnData(args);
    ASSERT_EQ(second.status, 0) << second.out << second.err;
    // The complete outputs are compared, including the closing "quit: " line that the same-seed
    // test leaves out. With the clock set, nothing printed may depend on real time.
    EXPECT_EQ(second.out, first.out);
}

TEST_F(FerrowickApp, AnUnwritableDataFolderFailsStartUpWithStatus2) {
    // A plain file stands where the parent folder should be, so the data folder cannot be created
    // by any user. Taking away permissions would not stop a test that runs as root.
    std::ofstream(root_ / "plain-file") << "x";
    const std::string bad = (root_ / "plain-file" / "data").string();
    const Outcome r = Run({"--data-dir", bad});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("start-up failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

// Settings may also come as FERROWICK_ variables. The launch has no arguments at all, and since
// RunGame drops inherited variables with that prefix, the two given here are the only ones the
// game sees.
TEST_F(FerrowickApp, SettingsComeFromTheEnvironmentToo) {
    auto env = Env();
    env["FERROWICK_PLATFORM"] = "iphone";
    env["FERROWICK_PREF"] = "CombatGuideOver=1";
    // Replaces the empty value from Env, so this is the place that checks that the default data
    // folder follows XDG_DATA_HOME, at xdg/ferrowick.
    env["XDG_DATA_HOME"] = (root_ / "xdg").string();
    Launch launch;
    launch.env = env;
    const Outcome r = RunGame(launch);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(
        r.out.rfind("no display: running headless\nferrowick 0.1.0 headless, platform IPhone\n", 0),
        0u)
        << r.out;
    EXPECT_TRUE(Has(r.out, "data folder " + (root_ / "xdg" / "ferrowick").string() + ": fresh"))
        << r.out;
    EXPECT_TRUE(Has(r.out, "switch started: row 1 Scene_MainCity")) << r.out;
}

// The main city's rewards --------------------------------------------------------------------

TEST_F(FerrowickApp, TheHubWalkClaimsEveryRewardAndStoresWhatWasTaken) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/hub-walk.prefs.json").string();
    const std::string script =
        (Executable().parent_path() / "data/scripts/hub-rewards.script").string();
    // Seed, language and clock are all fixed, since the expected lines hold rewards, Chinese texts
    // and a countdown that starts at ten minutes from the moment it is opened.
    const Outcome r = RunOnData({"--seed", "7", "--language", "zh_CN", "--wall-clock",
                                 "2025-03-01T10:00:00", "--prefs", prefs, "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"preference S_LINKEDWIN = \"{\"SavedDate\":1,\"WinTimes\":5,"
         "\"FetchMaskData\":0}\" (text)",
         "show: UIMainCanvas/UIMainCityMain", "  TextTrophyNums: text \"0/20\"",
         "  BtnFetch01: sprite Hub_Button State 1", "  BtnFetch03: sprite Hub_Button State 1",
         "  BtnFetch05: sprite Hub_Button State 1", "screen opened: UIMainCityRewardCollection",
         "screen opened: UIGain", "screen opened: UIMainCityObtainCountdownReward",
         "text of UIPopupCanvas/UIMainCityObtainCountdownReward/"
         "TextCountdownTime is \"00:10:00\"",
         "tip: 敬请期待", "screen opened: UIADS", "screen closed: UIADS", "script done"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, "  NegoSuppriseRoot/BtnSupprise: sprite Hub_Button")) << r.out;
    // The last hub: every reward taken.
    const std::string last = r.out.substr(r.out.rfind("show: UIMainCanvas/UIMainCityMain"));
    // The slice starts at the last listing of the hub, so the buttons seen in earlier listings do
    // not count. Their absence is how a claimed reward shows on the screen.
    EXPECT_FALSE(Has(last, "BtnFetch")) << last;
    EXPECT_FALSE(Has(last, "BtnSupprise")) << last;
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;

    // The records are stored as JSON text. Each value is read with a fallback other than the
    // expected one, so a missing member fails instead of passing as a zero or an empty list.
    eng::SqlitePreferences stored(Data());
    const auto linked = nlohmann::json::parse(stored.GetString("S_LINKEDWIN", "{}"));
    // The mask started at 0 in the fixture. 42 is 2 + 8 + 32, so bits 1, 3 and 5 are set, the
    // numbers of the three fetch buttons listed at the start of the walk.
    EXPECT_EQ(linked.value("FetchMaskData", -1), 42) << linked.dump();
    const auto bag = nlohmann::json::parse(stored.GetString("S_COUNTDOWNREWARDBAG", "{}"));
    EXPECT_EQ(bag.value("ItemList", nlohmann::json()), nlohmann::json::array()) << bag.dump();
    const auto surprise = nlohmann::json::parse(stored.GetString("S_SUPPRISE_REWARD_DATA", "{}"));
    EXPECT_EQ(surprise.value("UsedTimes", -1), 1) << surprise.dump();
}

TEST_F(FerrowickApp, TheTrophyWalkFliesTheMatchTrophiesInAndClaimsTheFirstTwoTiers) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/trophy-walk.prefs.json")
            .string();
    const std::string script =
        (Executable().parent_path() / "data/scripts/trophy-road.script").string();
    // No clock is set here, as nothing in the walk is expected to depend on the date. The label
    // rises from 50 to 60 when the pending trophies land, and after both claims the hub shows 60
    // against the next target, 80.
    const Outcome r = RunOnData({"--seed", "7", "--prefs", prefs, "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"  TextTrophyNums: text \"50/20\"", "  TextTrophyNums: text \"60/20\"",
         "screen closed: UIMainCityMain", "screen opened: UITrophy",
         "text of UIPopupCanvas/UITrophy/TextCurTrophyNum is \"60\"",
         "  TrophySegItem: sprite Trophy_Panel State 1",
         "  TrophySegItem: sprite Trophy_Panel State 1",
         "  TrophySegItem: sprite Trophy_Panel State 0",
         "  TrophySegItem/ItemGO/NegoCurTrophyNum: sprite Trophy_Marker", "screen opened: UIGain",
         "  TextNum: text \"X300\"", "  TrophySegItem: sprite Trophy_Panel State 2",
         "  ClickBtn: not interactable", "screen opened: UIGain", "screen closed: UITrophy",
         "screen opened: UISelectCombatMode", "screen opened: UIMainCityMain",
         "  TextTrophyNums: text \"60/80\"", "script done"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;

    eng::SqlitePreferences stored(Data());
    // The account record must agree with the screens: no trophies left pending, 60 in the item
    // table under "3", and the two claimed tiers listed by id, 2 and 3. A count that was shown but
    // not stored would come back wrong on the next start.
    const auto account = nlohmann::json::parse(stored.GetString("AAA", "{}"));
    EXPECT_EQ(account.value("CachedTrophyNum", -1), 0) << account.dump();
    EXPECT_EQ(account["ItemInfoDic"].value("3", -1), 60) << account.dump();
    EXPECT_EQ(account["ItemInfoDic"].value("1", -1), 800) << account.dump();
    EXPECT_EQ(account.value("FetchedTrophyIdList", nlohmann::json()), nlohmann::json({2, 3}));
}

// The hub's menu walk: the two first guides through their holes, the settings' name, volume,
// frame counter, privacy link, gift codes and tester panel, then the shop, the advert gifts and
// the seven-day sign-in.
TEST_F(FerrowickApp, TheMenuWalkFollowsTheGuidesAndStoresTheSettingsAndTheCleanedName) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/shop-walk.prefs.json").string();
    const std::string script = (Executable().parent_path() / "data/scripts/shop.script").string();
    const std::vector<std::string> args{
        "--seed",  "7",   "--language", "zh_CN", "--wall-clock", "2025-03-01T10:00:00",
        "--prefs", prefs, "--script",   script};
    // One long walk, so the order of the lines below matters: later screens depend on what the
    // earlier ones gave, such as the money label that reads 2K before an exchange and 3K after it.
    const Outcome r = RunOnData(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"screen opened: UIMainCityMain",
                        "script: clicked UIMainCanvas/UIMainCityMain/BtnSet",
                        "screen opened: UIMainCitySettings",
                        "expect-pref: GuideStart is 1",
                        "script: wait-hidden UIMainCanvas/UIGuideMask",
                        "text of UIMainCanvas/UIMainCitySettings/InputName is \"Varn Shooter**\"",
                        "expect-pref: GuideChangeName is 1",
                        "open URL: ",
                        "screen opened: UIGain",
                        "screen closed: UIGain",
                        "script: cleared UIMainCanvas/UIMainCitySettings/NegoCDKEY/InputCDKEY",
                        "screen opened: UIObtainRole",
                        "tip: 测试崩溃已上报，即将抛出异常…",
                        "screen closed: UIMainCitySettings",
                        "screen opened: UIMainCityMain",
                        "screen opened: UIMall",
                        "  TextMoney: text \"2K\"",
                        "  MallPool/BtnGaCha/TextGaCha: text \"1\"",
                        "  MallExchangeItem/ItemNum: text \"X1000\"",
                        "  MallRechargeItem/ItemNum: text \"X7\"",
                        "tip: 无新角色",
                        "screen opened: UIGain",
                        "  TextMoney: text \"3K\"",
                        "screen closed: UIMall",
                        "screen opened: UIGacha",
                        "screen opened: UIGain",
                        "screen opened: UIMall",
                        "screen opened: UIMainCityMain",
                        "screen opened: UIMovieGift",
                        "  MovieGiftItem/TextTip: text \"立即领取\"",
                        "screen opened: UIGain",
                        "screen opened: UIGain",
                        "screen opened: UIGain",
                        "tip: 次数已经用完",
                        "  TextTip: text \"00:09:59\"",
                        "  TextTip: text \"00:09:57\"",
                        "screen closed: UIMovieGift",
                        "screen opened: UISign",
                        "screen opened: UIGain",
                        "tip: 天数未达到",
                        "screen opened: UIGain",
                        "show: UIPopupCanvas/UISign/Nego01",
                        "  Nego01AnimRoot/TextTip: text \"已领取\"",
                        "screen closed: UISign",
                        "script done"}))
        << r.out;
    // Every role is owned by then: the strip shows no role, promotion or role exchange.
    const std::size_t strip = r.out.find("show: UIMainCanvas/UIMall/ScrollMall");
    // The listing is cut at the next "script: show" line, so the three names are looked for in
    // this strip alone and not in the screens that follow.
    ASSERT_NE(strip, std::string::npos);
    const std::string shown = r.out.substr(strip, r.out.find("script: show", strip) - strip);
    for (const char* name : {"MallRoleItem", "MallPromotionItem", "Spr_Mall_Role"})
        EXPECT_FALSE(Has(shown, name)) << shown;
    // The expired code opens nothing; the crash is the run's only error.
    const std::string afterExpired = r.out.substr(r.out.find("EXPIRED01"));
    // Covers the stretch from typing the expired code to the button pressed next. The gain screen
    // opens many times in this walk, so searching the whole output would prove nothing.
    EXPECT_FALSE(Has(afterExpired.substr(0, afterExpired.find("BtnBackDoor")), "UIGain"));
    EXPECT_TRUE(Has(r.out, ", 1 errors")) << r.out;
    EXPECT_TRUE(Has(r.err, "[TestCrash] time=")) << r.err;
    // The game never prints the access code; only the script's own echo of what it typed does.
    std::istringstream lines(r.out + r.err);
    // Both streams are searched line by line, so that the script's echo can be left out without
    // hiding a leak elsewhere in the output.
    for (std::string line; std::getline(lines, line);) {
        if (!Has(line, "script: typed")) {
            EXPECT_FALSE(Has(line, "63917")) << line;
        }
    }

    // Read from the store after the process has ended, which shows that the guides, the frame
    // counter and the cleaned name were saved and not just displayed.
    eng::SqlitePreferences stored(Data());
    EXPECT_EQ(stored.GetInt("GuideStart", 0), 1);
    EXPECT_EQ(stored.GetInt("GuideChangeName", 0), 1);
    EXPECT_EQ(stored.GetInt("LS_ShowFps", 0), 1);
    const auto account = nlohmann::json::parse(stored.GetString("AAA", "{}"));
    EXPECT_EQ(account.value("AccountName", ""), "Varn Shooter**") << account.dump();
}

// With the seven-day track complete the hub's sign-in button opens the monthly calendar.
TEST_F(FerrowickApp, TheCalendarWalkClaimsTheFirstDayTwiceAndRefusesTheSecond) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/sign-daily.prefs.json")
            .string();
    const std::string script =
        (Executable().parent_path() / "data/scripts/sign-daily.script").string();
    // The set clock makes it 1 March, a month of 31 days, and the walk looks for the cell Nego31.
    // Two gain screens stand around one refusal tip: the first day is claimed, the second is
    // refused as too early, and the first is claimed again.
    const Outcome r = RunOnData({"--seed", "7", "--language", "zh_CN", "--wall-clock",
                                 "2025-03-01T10:00:00", "--prefs", prefs, "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"screen opened: UISignDaily", "  TextSignedNum: text \"每 日 签 到\"",
         "script: expect-shown UIPopupCanvas/UISignDaily/ScrollDaily/"
         "Viewport/NegoContent/Nego31",
         "screen opened: UIGain", "tip: 天数未达到", "screen opened: UIGain",
         "  Nego01AnimRoot/TextTip: text \"已领取\"", "screen closed: UISignDaily", "script done"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
}

TEST_F(FerrowickApp, APrefsFileStoresItsMembersAndABadOneExits64NamingIt) {
    const std::string good = WriteScript(
        "good.json", R"({"CombatGuideOver": 1, "Volume": 0.5, "Name": "x", "Rec": {"A": [1, 2]}})");
    // The file gives Name as "x" and the option as "y". Both are reported, the file first, so a
    // single --pref overrides a member of the file whatever it holds.
    const Outcome r = RunOnData({"--prefs", good, "--pref", "Name=y"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out, {"preference CombatGuideOver = 1 (int)", "preference Volume = 0.5 (float)",
                "preference Name = \"x\" (text)", "preference Rec = \"{\"A\":[1,2]}\" (text)",
                "preference Name = \"y\" (text)", "screen opened: UIMainCityMain"}))
        << r.out;
    eng::SqlitePreferences stored(Data());
    // A nested object is stored as compact JSON text, without the blanks of the source file. Whole
    // numbers become integers, 0.5 a float and strings text, as the printed types above show.
    EXPECT_EQ(stored.GetString("Rec"), R"({"A":[1,2]})");
    EXPECT_EQ(stored.GetString("Name"), "y");

    // Three ways to be unusable: no such file, JSON that is not an object, and a member of a kind
    // that cannot be stored. In the last case the valid member before it does not save the file.
    // The message has to name the file each time.
    const struct {
        std::string file, named;
    } bad[] = {
        {(root_ / "missing.json").string(), "missing.json"},
        {WriteScript("list.json", "[1, 2]"), "not a JSON object"},
        {WriteScript("flag.json", R"({"A": 1, "Flag": true})"), "member 'Flag'"},
    };
    for (const auto& c : bad) {
        const Outcome b = Run({"--prefs", c.file});
        EXPECT_EQ(b.status, 64) << c.file;
        EXPECT_TRUE(Has(b.err, c.named)) << b.err;
        EXPECT_TRUE(Has(b.err, c.file)) << b.err;
    }
}

TEST_F(FerrowickApp, WithoutAdvertsTheHubCountsNoSurpriseAndKeepsTheBoxInTheBag) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/hub-walk.prefs.json").string();
    const std::string script =
        (Executable().parent_path() / "data/scripts/hub-advert-fails.script").string();
    // Same hub, seed and clock as the walk that claims every reward, but no advert loads. Whatever
    // is paid for by an advert must stay unclaimed: the surprise count at 0, the box still in the
    // bag and no fetch bit set.
    const Outcome r =
        RunOnData({"--seed", "7", "--language", "zh_CN", "--wall-clock", "2025-03-01T10:00:00",
                   "--sdk-scenario", "ads-load-error", "--prefs", prefs, "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"tip: 广告播放失败", "expect-pref: S_SUPPRISE_REWARD_DATA/UsedTimes is 0",
                        "screen opened: UIMainCityObtainCountdownReward",
                        "expect-pref: S_COUNTDOWNREWARDBAG/ItemList/0/RewardId is 13",
                        "expect-pref: S_LINKEDWIN/FetchMaskData is 0", "script done"}))
        << r.out;
    EXPECT_FALSE(Has(r.out, "screen opened: UIMainCityRewardCollection")) << r.out;
}

TEST_F(FerrowickApp, ExpectPrefReadsAPointerIntoAStoredRecordAndFailsNamingWhatIsMissing) {
    // The part before the first slash names the preference and the rest is a path inside its JSON.
    // With Rec holding {"A":[1,2],"B":"x"}, A/1 is the second element, 2, as indices count from 0.
    // A text value is compared without its quotes. The four failures are a wrong value, a path to
    // nothing, a path into a value that is no record and an unknown preference.
    const struct {
        std::string line;
        int status;
        std::string says;
    } cases[] = {
        {"expect-pref Rec/A/1 2", 0, "expect-pref: Rec/A/1 is 2"},
        {"expect-pref Rec/B x", 0, "expect-pref: Rec/B is x"},
        {"expect-pref Plain 7", 0, "expect-pref: Plain is 7"},
        {"expect-pref Rec/A/1 3", 1, "preference Rec/A/1: expected 3, actual 2"},
        {"expect-pref Rec/C 1", 1, "preference Rec: /C names nothing"},
        {"expect-pref Plain/A 1", 1, "preference Plain is not JSON"},
        {"expect-pref Gone 1", 1, "no preference \"Gone\""},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty store, so the preferences come from this command line
        // alone.
        fs::remove_all(Data());
        const std::string script = WriteScript("pref.script", c.line + "\n");
        const Outcome r = RunOnData(
            {"--pref", "Rec={\"A\":[1,2],\"B\":\"x\"}", "--pref", "Plain=7", "--script", script});
        EXPECT_EQ(r.status, c.status) << c.line << r.out << r.err;
        EXPECT_TRUE(Has(r.out + r.err, c.says)) << c.line << r.out << r.err;
    }
}

TEST_F(FerrowickApp, TheScreenVerbsExistOnlyInDevelopmentBuilds) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/hub-walk.prefs.json").string();
    const std::string script =
        (Executable().parent_path() / "data/scripts/reward-screens-dev.script").string();
    const Outcome dev =
        RunOnData({"--dev", "--language", "zh_CN", "--prefs", prefs, "--script", script});
    // The rest of the test compares this run with two others: the same script with development
    // off, and an unknown screen with it on.
    ASSERT_EQ(dev.status, 0) << dev.out << dev.err;
    EXPECT_TRUE(InOrder(
        dev.out, {"script: open-screen UIGacha", "screen opened: UIGacha", "screen closed: UIGacha",
                  "screen opened: UIGain", "show: UIPopupCanvas/UIGain", "  TextItemName: text",
                  "screen closed: UIGain", "screen opened: UIMall", "screen closed: UIMall",
                  "script: open-screen UIMainCityReward", "screen opened: UIMainCityReward",
                  "screen closed: UIMainCityReward", "script: open-screen UIGain",
                  "script: open-screen UIMainCityRewardCollection",
                  "screen opened: UIMainCityRewardCollection", "  BtnResult: sprite Hub_Button",
                  "screen closed: UIMainCityRewardCollection", "script done"}))
        << dev.out;
    // The spin (after its half-second delay) and the second before the prize: within 7 s.
    const auto at = [&](const std::string& line) {
        // Finds the line by the bracket that closes its time stamp, then walks back to the opening
        // one; for "[  12.50] screen ..." the result is 12.5. The conversion skips the blanks and
        // stops at the bracket. A line that is missing gives -1.
        const std::size_t end = dev.out.find("] " + line);
        const std::size_t start = dev.out.rfind('[', end);
        return end == std::string::npos ? -1.0 : std::stod(dev.out.substr(start + 1, end - start));
    };
    EXPECT_LT(at("screen closed: UIGacha") - at("screen opened: UIGacha"), 7.0) << dev.out;
    // Without its record the gain screen closes at once: the run never shows it open.
    const std::size_t bare = dev.out.find("script: open-screen UIGain");
    ASSERT_NE(bare, std::string::npos);
    // Searches from the bare request onwards, because an earlier part of the script did open the
    // gain screen properly.
    EXPECT_EQ(dev.out.find("screen opened: UIGain", bare), std::string::npos) << dev.out;

    fs::remove_all(Data());
    // With development off the verb does not exist at all, so the script fails as it would for a
    // misspelt word, with status 1.
    const Outcome plain = RunOnData({"--dev=false", "--prefs", prefs, "--script", script});
    EXPECT_EQ(plain.status, 1) << plain.out << plain.err;
    EXPECT_TRUE(Has(plain.out + plain.err, "unknown verb \"open-screen\""))
        << plain.out << plain.err;

    fs::remove_all(Data());
    const std::string bad = WriteScript("bad.script", "open-screen UINothing\n");
    const Outcome unknown = RunOnData({"--dev", "--prefs", prefs, "--script", bad});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(Has(unknown.out + unknown.err, "unknown screen \"UINothing\"")) << unknown.out;
}

// The fight's paint, dumped when the match is left: both sides' colours on the floor's mask.
TEST_F(FerrowickApp, APaintDumpOfABattleShowsBothSidesColoursOnTheFloor) {
    const fs::path scripts = Executable().parent_path() / "data/scripts";
    std::ifstream in(scripts / "splash-battle.script");
    std::string text;
    // Copies the installed battle script up to the line that waits for the match's end. The loop's
    // condition drops that line and what follows, and the lines added next leave the match after
    // 20 s of fighting instead.
    for (std::string line; std::getline(in, line) && line.rfind("wait-match-end", 0) != 0;)
        text += line + "\n";
    text += "wait-fight 20\nleave-match\nwait-scene-ready 60s\n";
    const std::string script = WriteScript("battle.script", text);
    // The rewritten script runs from the test's folder, so the input file of the same name has to
    // lie beside it there.
    fs::copy_file(scripts / "splash-battle.input", root_ / "splash-battle.input");
    const fs::path dump = root_ / "paint";
    const Outcome r = RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "7",
                                 "--script", script, "--paint-dump", dump.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::string error;
    const auto mask = eng::LoadPng((dump / "match_01" / "1_mask.png").string(), &error);
    ASSERT_TRUE(mask.has_value()) << error << r.out;
    // The sides' colours of the tuning asset: camp 1 (1, 0.5, 0), camp 2 (0, 0.4, 1).
    const float sides[2][3] = {{1.f, 128.f / 255.f, 0.f}, {0.f, 102.f / 255.f, 1.f}};
    // Two separate tallies: a pixel in a side's pure colour and fully opaque goes into counts,
    // while any pixel with some alpha goes into painted. Blended rims are therefore painted but
    // belong to neither side.
    int counts[2] = {0, 0};
    int painted = 0;
    for (int j = 0; j < mask->Height(); ++j) {
        for (int i = 0; i < mask->Width(); ++i) {
            float px[4];
            mask->GetPixel(i, j, px);
            if (px[3] > 0.f) {
                ++painted;
            }
            for (int side = 0; side < 2; ++side) {
                // The image holds 8 bits per channel, so neighbouring values lie about 0.0039
                // apart. A tolerance of 0.001 thus accepts just the one stored value and merely
                // absorbs rounding in the conversion to float.
                if (std::abs(px[0] - sides[side][0]) < 1e-3f &&
                    std::abs(px[1] - sides[side][1]) < 1e-3f &&
                    std::abs(px[2] - sides[side][2]) < 1e-3f && px[3] > 0.99f) {
                    ++counts[side];
                }
            }
        }
    }
    const int total = mask->Width() * mask->Height();
    // 20 s of six fighters paint a good part of the floor, nearly all of it in the pure colours
    // (the rest is the splashes' soft rims).
    EXPECT_GT(counts[0], total / 50) << counts[0];
    // Each side must cover more than a fiftieth of the mask, 2 per cent, so a match in which one
    // side hardly painted does not pass on the other's colour.
    EXPECT_GT(counts[1], total / 50) << counts[1];
    // At least about four fifths of the painted pixels must be pure. The division comes first and
    // rounds down: for 1003 painted pixels the bound is 200 * 4 = 800.
    EXPECT_GT(counts[0] + counts[1], painted / 5 * 4) << painted;
}

}  // namespace

// From the hub to a match and back ------------------------------------------------------------

namespace {

// Path of a script in the data folder that was installed beside the executable, the copy a
// player's build would use.
std::string InstalledScript(const std::string& name) {
    return (Executable().parent_path() / "data/scripts" / name).string();
}

// Returns the lines that hold the marker, each cut to begin at it. The time stamp in front is lost
// on purpose, so that lists from two runs can be compared directly.
std::vector<std::string> Lines(const std::string& text, const std::string& marker) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const auto at = line.find(marker); at != std::string::npos)
            out.push_back(line.substr(at));
    return out;
}

}  // namespace

TEST_F(FerrowickApp,
       ModeSelectionTipsTheClosedModeShowsTheHelpAndSendsTheLockedBrawlToTheTrophies) {
    // Sets the preference of each first-use guide to 1, the value the menu walk finds after a
    // guide was followed. Otherwise a guide's mask could cover the buttons that the script wants
    // to press.
    std::vector<std::string> args{"--language", "zh_CN", "--pref", "CombatGuideOver=1"};
    for (const char* guide :
         {"GuideStart", "GuideChangeName", "MainCityOpenMatch", "GuideSelectCombatMode",
          "GuideSettlement", "MainCityOpenTrophy", "GuideTrophy", "MainCityOpenRole", "GuideRole"})
        args.insert(args.end(), {"--pref", std::string(guide) + "=1"});
    args.insert(args.end(), {"--script", InstalledScript("mode-select.script")});
    const Outcome r = RunOnData(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"screen opened: UISelectCombatMode",
         "  BtnMode02Anim/NegoMode2Locked/TextLocked: text \"达到50奖杯解锁\"", "tip: 暂未开放",
         "is \"八人混战，在缩小的安全区内坚持到最后。\"", "screen opened: UIMainCityMain",
         "screen closed: UISelectCombatMode", "screen opened: UITrophy", "script done"}));
    // The closed mode must not appear under its Chinese name in any listing.
    EXPECT_FALSE(Has(r.out, "text \"吃鸡模式\"")) << r.out;
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
}

TEST_F(FerrowickApp, TheFirstSplashMatchThroughTheScreensSeatsTheScriptedBotsTheSameEachRun) {
    // Holds the roster lines of both runs, so that the second can be compared with the first after
    // the loop.
    std::vector<std::vector<std::string>> rosters;
    for (int run = 0; run < 2; ++run) {
        // Both runs must begin as the player's first match, which is the one with scripted
        // opponents; a data folder kept from the first run would make the second run a later
        // match.
        fs::remove_all(Data());
        const Outcome r =
            RunOnData({"--seed", "11", "--language", "zh_CN", "--pref", "CombatGuideOver=1",
                       "--pref", "GuideStart=1", "--pref", "GuideChangeName=1", "--script",
                       InstalledScript("splash-loop.script")});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(InOrder(
            r.out, {"screen opened: UISelectCombatMode", "screen opened: UIAutoMatch",
                    "  Img_01/SeatItem/TextName: text \"Varn Shooter\"",
                    "  Img_01/SeatItem/MeGO/Text: text \"ME\"",
                    "  Img_06/SeatItem/TextName: text \"阿蓝\"", "game mode: MainCity -> Combat",
                    "screen opened: UICombatMain", "screen opened: UISettlement"}));
        // The camera timeline starts the fight; the bots play the match out.
        EXPECT_TRUE(InOrder(
            r.out, {"game mode: MainCity -> Combat", "camera: timeline CameraTimeline_P plays",
                    "camera: stage EnterScene", "fight started", "camera: stage FollowCharacter",
                    "camera: stage WaitSettlement", "screen opened: UISettlement"}))
            << r.out;
        EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
        rosters.push_back(Lines(r.out, "roster: "));
    }
    // Asserted before the indexing below: one player and five bots. The player comes first, so bot
    // i is found at roster line i + 1.
    ASSERT_EQ(rosters[0].size(), 6u);
    EXPECT_TRUE(Has(rosters[0][0], "seat 1 ") && Has(rosters[0][0], "(player)")) << rosters[0][0];
    const char* ais[] = {"AI 203", "AI 203", "AI 204", "AI 204", "AI 204"};
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Has(rosters[0][static_cast<std::size_t>(i + 1)], ais[i])) << rosters[0][i + 1];
    // Equal rosters from the same seed, including every detail on those lines and not just the AI
    // numbers checked above.
    EXPECT_EQ(rosters[0], rosters[1]);
}

TEST_F(FerrowickApp, TheBrawlThroughTheScreensSeatsEightFightersOnEightCamps) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/brawl-walk.prefs.json")
            .string();
    // The fixture has what the brawl needs, and the walk accepts a trial role by watching an
    // advert before it goes on to the match.
    const Outcome r = RunOnData({"--seed", "5", "--language", "zh_CN", "--prefs", prefs, "--script",
                                 InstalledScript("brawl-walk.script")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"screen opened: UITryUse", "show: UIPopupCanvas/UITryUse",
                        "simulated ads.reward -> OnRewardArrived", "screen closed: UITryUse",
                        "screen opened: UIBrawlMatch", "game mode: MainCity -> Brawl",
                        "screen opened: UICombatBrawl", "game mode: Brawl -> MainCity"}))
        << r.out;
    const auto roster = Lines(r.out, "roster: ");
    ASSERT_EQ(roster.size(), 8u) << r.out;
    // The trial role, the only level-0 role owned, fights at level 1.
    EXPECT_TRUE(Has(roster[0], "(player)")) << roster[0];
    EXPECT_TRUE(Has(roster[0], "role-level 1002001")) << roster[0];
    // A set drops repeats, so eight entries from eight roster lines means that no two fighters
    // share a camp.
    std::set<std::string> camps;
    for (const auto& line : roster) {
        std::smatch m;
        // Asserted for each line, because the capture read next exists only after a match.
        ASSERT_TRUE(std::regex_search(line, m, std::regex("camp ([0-9]+)"))) << line;
        camps.insert(m[1]);
    }
    EXPECT_EQ(camps.size(), 8u);
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
}

TEST_F(FerrowickApp, TheSettlementWalkClaimsAWinLeavesALossAndRanksTheBrawl) {
    // Three matches in one run: a win worth 10 trophies with a reward to collect, a loss worth 0
    // that offers just the way back, and a brawl finished fourth, worth 2. The preferences for the
    // first settlement and its guide must be set before the second match starts.
    const Outcome r =
        RunOnData({"--seed", "3", "--language", "zh_CN", "--pref", "CombatGuideOver=1", "--script",
                   InstalledScript("settlement-walk.script")});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {"screen opened: UISettlement",
                                "  NegoResult/TextResultTip: text \"胜利\"",
                                "  NegoResult/TextTrophyNum: text \"+10\"",
                                "  BtnShowReward/Text:",
                                "screen opened: UIMainCityRewardCollection",
                                "screen opened: UIGain",
                                "game mode: Combat -> MainCity",
                                "expect-pref ISFirstSettlement 1",
                                "expect-pref GuideSettlement 1",
                                "screen opened: UISettlement",
                                "  NegoResult/TextResultTip: text \"失败\"",
                                "  NegoResult/TextTrophyNum: text \"+0\"",
                                "  BtnGobackMainCity/Text:",
                                "game mode: Combat -> MainCity",
                                "game mode: MainCity -> Brawl",
                                "screen opened: UISettlement",
                                "  NegoResult/TextResultTip: text \"排名4\"",
                                "  NegoResult/TextResult: text \"排名:4\"",
                                "  NegoResult/TextTrophyNum: text \"+2\"",
                                "script done"}));
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
}

namespace {

TEST_F(FerrowickApp, TheRolesWalkShowsTheRolesGuideStoryAndSkinsAndEntersTheArena) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/roles-walk.prefs.json")
            .string();
    const std::string script = (Executable().parent_path() / "data/scripts/roles.script").string();
    // The avatar lines follow the role on show: choosing 1002 adds it to the cached list, and
    // going back to 1001 keeps both. The levelling part is a refusal: 3 of 5 pieces are owned, so
    // the tip about missing pieces must come and the level must still read 1 later on.
    const Outcome r =
        RunOnData({"--seed", "5", "--language", "zh_CN", "--prefs", prefs, "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {"avatar: current 1001, shown 1001, cached 1001, camera on",
                                "screen opened: UIRole",
                                "show: UIMainCanvas/UIRole",
                                "RoleName: text \"坦西\"",
                                "tip: 登场成功",
                                "expect-pref: MainCityOpenRole is 1",
                                "expect-pref: GuideRole is 1",
                                "TextLevel is \"Lv.1\"",
                                "TextHp is \"1000\"",
                                "TextAtk is \"330\"",
                                "TextMoveSpeed is \"4.8\"",
                                "TextPieceNum is \"3/5\"",
                                "TextCostMoney is \"200\"",
                                "tip: 未解锁",
                                "avatar: current 1002, shown 1002, cached 1001 1002, camera on",
                                "tip: 暂未开放",
                                "tip: 未解锁",
                                "avatar: current 1001, shown 1001, cached 1001 1002, camera on",
                                "tip: 碎片不足",
                                "screen opened: UIRoleStory",
                                "show: UIPopupCanvas/UIRoleStory",
                                "screen opened: UISkin",
                                "show: UIMainCanvas/UISkin",
                                "tip: 未获得该皮肤",
                                "screen opened: UIRole",
                                "TextLevel is \"Lv.1\"",
                                "screen opened: UIMainCityMain",
                                "game mode: MainCity -> Arena",
                                "screen opened: UICombatArena",
                                "script done"}))
        << r.out;
}

TEST_F(FerrowickApp, TheTrialOfferCallsBackOnceWhenTheAdvertPlaysAndWhenItFailsAndIsClosed) {
    const std::string prefs =
        (fs::path(FERROWICK_SOURCE_DIR) / "content/scripts/fixtures/hub-walk.prefs.json").string();
    // This script belongs to the test and lies in the source tree; it is not among the installed
    // ones.
    const std::string script =
        (fs::path(FERROWICK_SOURCE_DIR) / "tests/app/try-use.script").string();
    // Counts all occurrences, moving on one character after each. The point of the test is that
    // the callback comes exactly once, which a plain search could not show.
    const auto count = [](const std::string& text, const std::string& line) {
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    };
    // The same script serves both outcomes. When the advert plays, the offer closes by itself and
    // the later press on the close button finds nothing; when the advert fails, the offer stays
    // open and that press is what closes it. Either way one callback is due.
    const Outcome played = RunOnData({"--dev", "--language", "zh_CN", "--sdk-scenario", "default",
                                      "--prefs", prefs, "--script", script});
    ASSERT_EQ(played.status, 0) << played.out << played.err;
    EXPECT_TRUE(InOrder(played.out, {"screen opened: UITryUse", "try-use: close callback",
                                     "not shown, not clicked", "script done"}))
        << played.out;
    EXPECT_TRUE(Has(played.out, "screen closed: UITryUse")) << played.out;
    EXPECT_EQ(count(played.out, "try-use: close callback"), 1) << played.out;

    fs::remove_all(Data());
    const Outcome failed = RunOnData({"--dev", "--language", "zh_CN", "--sdk-scenario",
                                      "ads-load-error", "--prefs", prefs, "--script", script});
    ASSERT_EQ(failed.status, 0) << failed.out << failed.err;
    EXPECT_TRUE(InOrder(failed.out,
                        {"screen opened: UITryUse", "tip: 广告播放失败", "try-use: close callback",
                         "clicked UIPopupCanvas/UITryUse/NegoPanel/BtnClose", "script done"}))
        << failed.out;
    EXPECT_EQ(count(failed.out, "try-use: close callback"), 1) << failed.out;
}

}  // namespace

// The local player's controls in a splash match: keys, the pad and three fingers on the in-match
// controls reach the fighter's input of the frame, each line checked by the script itself.
TEST_F(FerrowickApp, TheInputDemoDrivesTheLocalFighterThroughEveryControl) {
    const std::string script =
        (Executable().parent_path() / "data/scripts/input-demo.script").string();
    // The script checks the details and fails the run by itself; the list below makes sure that
    // the expected steps really ran, in order. "mask 2 " and "mask 4 " end in a blank so that they
    // do not match a longer number such as 2048.
    const Outcome r =
        RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "7", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(
        InOrder(r.out, {"input: move (0.00, 1.00)", "input: move (0.00, 1.00)", "mask 8388608",
                        "mask 2048", "mask 2 ", "angle 90", "mask 4 ", "script done"}))
        << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
}

// A splash match whose fight the camera timeline starts: 3 s into the intro, then the follow,
// revive and settlement stages as the player falls, revives and the match ends.
TEST_F(FerrowickApp, TheSplashCameraTimelineStartsTheFightAndFollowsTheMatchsStages) {
    const std::string script =
        (Executable().parent_path() / "data/scripts/splash-camera.script").string();
    const Outcome r =
        RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "7", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"script: start-match splash intro=timeline", "camera: timeline CameraTimeline_P plays",
         "fight started", "camera: stage FollowCharacter", "death: seat 1 (Camp1) by seat 4",
         "camera: stage Revive", "camera: stage FollowCharacter", "splash end at fight clock",
         "camera: stage WaitSettlement", "match result: mode splash", "quit: "}))
        << r.out;
    // "[   3.87] camera: ..." : the game time of a line.
    auto timeOf = [&](const std::string& line) {
        // Takes the number between the last "[" before the line and the line itself; the
        // conversion ignores leading blanks and stops at the closing bracket. For "[   3.87]
        // camera: ..." that gives 3.87, and a line that does not occur gives -1.
        const auto at = r.out.find(line);
        const auto open = r.out.rfind('[', at);
        return at == std::string::npos ? -1.0 : std::stod(r.out.substr(open + 1, at - open - 1));
    };
    const double plays = timeOf("camera: timeline CameraTimeline_P plays");
    const double started = timeOf("fight started");
    // The fight has to begin 3 s of game time after the timeline starts. The upper bound allows
    // 0.15 s for the frames it takes to notice, but no second cause that would start the fight
    // late.
    EXPECT_GE(started - plays, 3.0) << r.out;
    EXPECT_LE(started - plays, 3.15) << r.out;
    // The same place found from both ends shows that the fight started a single time, although a
    // timeline and a match could each try to start it.
    EXPECT_EQ(r.out.find("fight started"), r.out.rfind("fight started")) << "once";
    EXPECT_TRUE(Has(r.out, ", 0 errors")) << r.out;
}

// The guide verbs stop the script naming file, line and what they saw.
TEST_F(FerrowickApp, TheGuideVerbsRefuseBadInputNamingFileLineAndWhatTheySaw) {
    // Each case pairs a script with the message it must produce. The number in the message is the
    // line in the file, comments counted, so the script that opens with a comment fails at 2. A
    // run begins in mode None, so run-if-mode None does try to read its file; a fault inside that
    // file is reported under its own name and line.
    const struct {
        std::string lines;
        std::string says;
    } cases[] = {
        {"wait-guide Sideways 1s", ":1: unknown guide state \"Sideways\""},
        {"wait-mode Lobby 1s", ":1: unknown mode \"Lobby\""},
        {"wait-mode MainCity soon", ":1: bad number \"soon\""},
        {"wait-guide Move 1s",
         ":1: timed out after 1 s waiting for guide step Move; no guide director"},
        {"wait-mode Arena 0.5s",
         ":1: timed out after 0.5 s waiting for game mode Arena; the mode is"},
        {"walk-to No/Such/Object", ":1: "},
        {"fight-until guide=Skill", ":1: usage: fight-until guide=STATE|over TIMEOUT"},
        {"dive sideways", ":1: usage: dive on|off"},
        {"tap-skill", ":1: no open screen shows an on-screen button for \"gamepad/start\""},
        {"# a comment\nrun-if-mode None missing.script", ":2: run-if-mode: cannot read"},
        {"run-if-mode None ../start.script",
         ":1: run-if-mode: \"../start.script\" is not a script"},
        {"run-if-mode None inner.script", "inner.script:2: unknown verb \"no-such-verb\""},
        {"wait-fight-start 0.5s", ":1: timed out waiting for the fight to start"},
    };
    // Written once before the loop and left in place, beside the scripts that name it, since a
    // script is looked up next to the one that calls it.
    WriteScript("inner.script", "# inside\nno-such-verb\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        fs::remove_all(Data());
        const std::string script = WriteScript("guide.script", c.lines + "\n");
        const Outcome r = RunOnData({"--headless", "--script", script});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_TRUE(Has(r.out + r.err, "script failed: ")) << r.out << r.err;
        EXPECT_TRUE(Has(r.out + r.err, c.says)) << r.out << r.err;
    }
}

TEST_F(FerrowickApp, TheArenaStartsItsFightOnceAndItsDummiesNeverDie) {
    const std::string script = (Executable().parent_path() / "data/scripts/arena.script").string();
    // Same match on the same seed each time. That the fight starts once and that no fighter dies
    // are read from the output as a whole, so a death at any moment until the return to the main
    // city fails the test.
    const Outcome r =
        RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "5", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out, {"game mode: MainCity -> Arena", "switch finished: row 4 Scene_Arena_01",
                "match: arena, 15 fighters, seed 5, scene Scene_Arena_01", "fight started",
                "game mode: Arena -> MainCity", "screen opened: UIMainCityMain", "script done"}))
        << r.out;
    EXPECT_TRUE(Has(r.out, "screen opened: UICombatArena")) << r.out;
    EXPECT_EQ(r.out.find("fight started"), r.out.rfind("fight started")) << r.out;
    EXPECT_FALSE(Has(r.out, "death:")) << r.out;
    EXPECT_TRUE(Has(r.out, " 0 errors")) << r.out;
}

// The splash match's screens as a player meets them: the side's role icons, the controls, two
// kills in the feed with the double banner, then the pause screen with a volume change and the
// resume, which finds the countdown where the pause left it.
TEST_F(FerrowickApp, TheSplashScreensShowTheMatchAndPauseIt) {
    const std::string script =
        (Executable().parent_path() / "data/scripts/splash-screens.script").string();
    const Outcome r =
        RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "7", "--script", script});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(
        r.out,
        {"sprite Spr_Role_Icon_1001", "sprite Spr_Role_Icon_1002", "sprite Spr_Role_Icon_1003",
         "input: move (0.00, 1.00)", "VictimName1: text", "VictimName2: text", "TextDouble",
         "screen opened: UICombatSettings", "ImgRoleIcon: sprite Spr_Role_Icon_", "slider 0.8",
         "expect-pref: SFX_Volume is 0", "screen closed: UICombatSettings",
         "match result: mode splash", "screen closed: UICombatMain", "script done"}))
        << r.out;
    // The countdown stood still through the pause.
    const auto first = r.out.find("TextLeftTime: text ");
    // Starts one character after the first match, to find the listing made after the pause. If
    // there is no first one either, this search finds nothing as well, so the assertion below
    // covers both.
    const auto second = r.out.find("TextLeftTime: text ", first + 1);
    ASSERT_NE(second, std::string::npos) << r.out;
    // Compares the two countdown lines up to their line ends. The script took one before and one
    // after the pause, so any time that ran on meanwhile would show as a difference.
    EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first),
              r.out.substr(second, r.out.find('\n', second) - second));
    EXPECT_NE(r.out.find(", 0 errors"), std::string::npos) << r.out;
}

// The brawl's count of fighters standing, a pause and resume, and leaving for the main city; then
// a splash match left through the pause screen.
TEST_F(FerrowickApp, TheInMatchScreensCountTheBrawlAndLeadBackThroughThePause) {
    // Each case is an installed script with the lines it must print. In the brawl the number
    // standing falls from 8 to 6 before the pause, so the label is seen to follow the match and
    // not just to show its starting value.
    const struct {
        const char* script;
        std::vector<std::string> lines;
    } cases[] = {
        {"brawl-screens.script",
         {"screen opened: UICombatBrawl", "TextPlayersLeftNum is \"8\"",
          "TextPlayersLeftNum is \"6\"", "screen opened: UICombatSettings",
          "screen closed: UICombatSettings", "expect-shown", "game mode: Brawl -> MainCity",
          "screen opened: UIMainCityMain", "script done"}},
        {"splash-exit.script",
         {"screen opened: UICombatMain", "screen opened: UICombatSettings",
          "screen closed: UICombatSettings", "game mode: Combat -> MainCity",
          "screen opened: UIMainCityMain", "script done"}},
    };
    // The second case runs on the first one's data folder; the guide is switched off by preference
    // in both, so each begins at the main city.
    for (const auto& c : cases) {
        const Outcome r = RunOnData({"--headless", "--pref", "CombatGuideOver=1", "--seed", "7",
                                     "--script", InstalledScript(c.script)});
        ASSERT_EQ(r.status, 0) << c.script << r.out << r.err;
        EXPECT_TRUE(InOrder(r.out, c.lines)) << c.script << r.out;
        EXPECT_NE(r.out.find(", 0 errors"), std::string::npos) << c.script << r.out;
    }
}

// The arena with a button-cast role: the skill tap starts its cooldown before the next line, so a
// tap on the mask shows the cooling-down tip in the chosen language; the exit leads back.
TEST_F(FerrowickApp, TheArenaSkillMaskTapShowsTheCooldownTipAndTheExitLeadsBack) {
    // An empty language list leaves the setting out, so the first case checks the tip in the
    // default language, English, and the second the Chinese one.
    const struct {
        std::vector<std::string> language;
        const char* tip;
    } cases[] = {{{}, "tip: Cooling down..."}, {{"--language", "zh_CN"}, "tip: Cd中..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tip);
        fs::remove_all(Data());
        std::vector<std::string> args = {"--headless",
                                         "--pref",
                                         "CombatGuideOver=1",
                                         "--seed",
                                         "5",
                                         "--script",
                                         InstalledScript("arena-skill.script")};
        // The language goes after the common arguments; for the first case nothing is added.
        args.insert(args.end(), c.language.begin(), c.language.end());
        const Outcome r = RunOnData(args);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        // The tip must stand between the skill tap and the report of the click on the mask. A
        // script line is printed once it is done, so the tip has to come out while that click is
        // being handled.
        EXPECT_TRUE(
            InOrder(r.out, {"screen opened: UICombatArena", "script: tap-skill", c.tip,
                            "clicked UIMainCanvas/UICombatArena/NegoCombat/BtnSkill/"
                            "ImgSkillCdMask",
                            "screen opened: UICombatSettings", "game mode: Arena -> MainCity",
                            "screen opened: UIMainCityMain", "script done"}))
            << r.out;
        EXPECT_NE(r.out.find(", 0 errors"), std::string::npos) << r.out;
    }
}
