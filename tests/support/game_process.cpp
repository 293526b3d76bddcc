/*
 * Runs the built game as a child process and reads back its exit code and output, and offers
 * helpers to compare pixels of pictures. RunGame finds the program through GameExecutable, blocks
 * until the child exits, then loads the log file.
 */
#include "tests/support/game_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <fstream>
#include <sstream>

extern char** environ;

namespace fs = std::filesystem;

fs::path GameExecutable() {
    fs::path dir = fs::read_symlink("/proc/self/exe").parent_path();
    // From /w/build/tests it tries /w/build/tests/app, /w/build/app, then /w/app; the root itself
    // is not tried.
    for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
        if (fs::exists(dir / "app" / "ferrowick"))
            return dir / "app" / "ferrowick";
    return {};
}

GameOutcome RunGame(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> argText{GameExecutable().string()};
    argText.insert(argText.end(), args.begin(), args.end());
    // The pointers refer into argText, which must not grow or change from here until the spawn.
    std::vector<char*> argv;
    for (auto& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    // rfind from position 0 matches only a prefix, so MY_FERROWICK_X stays.
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("FERROWICK_", 0) != 0)
            envText.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Descriptor 2 copies 1 after the log is opened, so both streams share one file offset and
    // don't overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    GameOutcome outcome;
    // A failed spawn returns non-zero and leaves status at -1.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    outcome.out = text.str();
    return outcome;
}

std::array<float, 3> ScreenPixel(const eng::HostImage& image, int x, int y) {
    float rgba[4];
    // In a picture 600 rows high, screen row 0 is stored row 599.
    image.GetPixel(x, image.Height() - 1 - y, rgba);
    return {rgba[0] * 255.f, rgba[1] * 255.f, rgba[2] * 255.f};
}

bool NearColor(const std::array<float, 3>& got, const std::array<float, 3>& want, float tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(got[c] - want[c]) > tolerance)
            return false;
    return true;
}
