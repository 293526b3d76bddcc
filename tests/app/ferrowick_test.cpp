// Runs the built executable as a user would and reads what it prints.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The executable sits beside the tests in the same build folder: <build>/app/ferrowick.
fs::path Executable() {
    fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        if (fs::exists(dir / "app" / "ferrowick")) {
            return dir / "app" / "ferrowick";
        }
    }
    return {};
}

// Runs the game with `args` and the environment plus `extraEnv`; when `signalAfterLine` is
// given, sends that signal once the first line of that text has been printed.
Outcome RunGame(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& extraEnv = {}, int signal = 0,
                const std::string& signalAfter = "") {
    const fs::path exe = Executable();
    EXPECT_FALSE(exe.empty()) << "ferrowick not built beside the tests";

    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (extraEnv.count(name) == 0 && name.rfind("FERROWICK_", 0) != 0) {
            envText.push_back(entry);
        }
    }
    for (const auto& [k, v] : extraEnv) {
        envText.push_back(k + "=" + v);
    }
    std::vector<char*> envp;
    for (auto& s : envText) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argText{exe.string()};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : argText) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    EXPECT_EQ(pipe(outPipe), 0);
    EXPECT_EQ(pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    Outcome outcome;
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        ADD_FAILURE() << "cannot start " << exe;
        return outcome;
    }

    bool signalled = false;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (poll(fds, 2, 200) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? outcome.out : outcome.err).append(buffer, static_cast<std::size_t>(n));
        }
        if (signal != 0 && !signalled && outcome.out.find(signalAfter) != std::string::npos) {
            kill(pid, signal);
            signalled = true;
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            close(fd.fd);
        }
    }
    if (open > 0) {
        kill(pid, SIGKILL);
        ADD_FAILURE() << "ferrowick did not end in time";
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

class FerrowickApp : public testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("ferrowick-app-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "home");
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh home so the default data folder never touches the real one.
    std::map<std::string, std::string> Env() const {
        return {{"HOME", (root_ / "home").string()}, {"XDG_DATA_HOME", ""}};
    }
    std::string Data() const { return (root_ / "data").string(); }

    fs::path root_;
};

TEST_F(FerrowickApp, APlainRunPrintsTheStartLinesOneLinePerSecondAndTheQuitLine) {
    const Outcome r = RunGame({}, Env());
    EXPECT_EQ(r.status, 0) << r.err;
    // The installed package's version is the hash of its manifest: any 16 hex digits.
    const std::regex expected(
        "ferrowick 0\\.1\\.0 headless, platform Android, data ~/\\.local/share/ferrowick\n"
        "engine: target 70 fps, fixed step 0\\.020 s\n"
        "package DefaultPackage: offline, version [0-9a-f]{16}, [1-9][0-9]* assets\n"
        "frame 70, time 1\\.00 s, fixed steps 50\n"
        "frame 140, time 2\\.00 s, fixed steps 100\n"
        "quit: 140 frames, 100 fixed steps, 0 errors\n");
    EXPECT_TRUE(std::regex_match(r.out, expected)) << r.out << r.err;
    EXPECT_TRUE(fs::is_directory(root_ / "home/.local/share/ferrowick"));
    EXPECT_TRUE(fs::exists(root_ / "home/.local/share/ferrowick/preferences.sqlite3"));
}

TEST_F(FerrowickApp, SecondsAndFixedDeltaInBothSpellingsSetTheFrames) {
    for (const auto& args : {std::vector<std::string>{"--seconds", "5", "--fixed-delta", "0.02"},
                             std::vector<std::string>{"--seconds=5", "--fixed-delta=0.02"}}) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--data-dir", Data()});
        const Outcome r = RunGame(full, Env());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("frame 150, time 3.00 s, fixed steps 150\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("quit: 250 frames, 250 fixed steps, 0 errors\n"), std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("data " + Data() + "\n"), std::string::npos) << r.out;
    }
}

TEST_F(FerrowickApp, SettingsComeFromTheEnvironmentToo) {
    auto env = Env();
    env["FERROWICK_PLATFORM"] = "iphone";
    env["FERROWICK_SECONDS"] = "1";
    env["XDG_DATA_HOME"] = (root_ / "xdg").string();
    const Outcome r = RunGame({}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("ferrowick 0.1.0 headless, platform IPhone, data " +
                              (root_ / "xdg" / "ferrowick").string() + "\n",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("quit: 70 frames"), std::string::npos) << r.out;
}

TEST_F(FerrowickApp, SecondsZeroQuitsRightAfterStartUp) {
    const Outcome r = RunGame({"--seconds", "0", "--data-dir", Data()}, Env());
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the start-up's own frames run (the package, then one table load a frame).
    EXPECT_NE(r.out.find("package DefaultPackage: offline, version "), std::string::npos) << r.out;
    std::smatch quit;
    ASSERT_TRUE(std::regex_search(
        r.out, quit, std::regex("quit: ([0-9]+) frames, [0-9]+ fixed steps, 0 errors\n")))
        << r.out;
    EXPECT_LT(std::stoi(quit[1]), 70) << r.out;
}

TEST_F(FerrowickApp, VersionAndHelpPrintAndExitZero) {
    const Outcome version = RunGame({"--version"}, Env());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "ferrowick 0.1.0\n");

    const Outcome help = RunGame({"--help"}, Env());
    EXPECT_EQ(help.status, 0);
    for (const char* name :
         {"--seconds", "--fixed-delta", "--headless", "--data-dir", "--readonly-data", "--platform",
          "--dev", "--language", "--screen-size", "--log-level", "--help", "--version"}) {
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    }
    EXPECT_FALSE(fs::exists(root_ / "home/.local/share/ferrowick")) << "help must not create data";
}

TEST_F(FerrowickApp, BadArgumentsPrintTheAllowedValuesAndExit64) {
    struct Case {
        std::vector<std::string> args;
        const char* errorHas;
    };
    const Case cases[] = {
        {{"--platform", "pc"},
         "allowed values: android, iphone, browser, windows-editor, macos-editor, windows-player"},
        {{"--seconds", "x"}, "'x' for --seconds"},
        {{"--nope"}, "unknown setting --nope"},
    };
    for (const auto& c : cases) {
        const Outcome r = RunGame(c.args, Env());
        EXPECT_EQ(r.status, 64) << c.args.front();
        EXPECT_NE(r.err.find(c.errorHas), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(FerrowickApp, AnUnwritableDataFolderFailsStartUpWithStatus2) {
    std::ofstream(root_ / "plain-file") << "x";
    const std::string bad = (root_ / "plain-file" / "data").string();
    const Outcome r = RunGame({"--data-dir", bad}, Env());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("start-up failed"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(bad), std::string::npos) << r.err;
}

TEST_F(FerrowickApp, InterruptAndTerminateEndThroughTheNormalQuit) {
    for (int sig : {SIGINT, SIGTERM}) {
        // Paced real frames, far from the time limit: only the signal can end it.
        const Outcome r = RunGame({"--seconds", "600", "--fixed-delta", "0", "--data-dir", Data()},
                                  Env(), sig, "\nframe ");
        EXPECT_EQ(r.status, 0) << strsignal(sig) << "\n" << r.err;
        EXPECT_TRUE(std::regex_search(r.out, std::regex("\nquit: \\d+ frames, \\d+ fixed steps, "
                                                        "0 errors\n$")))
            << r.out;
    }
}

}  // namespace
