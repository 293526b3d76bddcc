// The whole process as a new user starts it: from spawning the executable on a fresh data folder
// to the start page shown and to the first screen open, read from its event lines as they arrive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// POSIX leaves the declaration of this variable to the program. RunOnce passes it on, so the child
// starts with the same environment as the benchmark.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// <build>/bench/bench_startup beside <build>/app/ferrowick.
fs::path Executable() {
    // The link resolves to the running binary itself, so the result does not depend on the working
    // directory.
    const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
    return here.parent_path() / "app" / "ferrowick";
}

struct Timings {
    std::optional<double> startPage;    // seconds from spawn
    std::optional<double> firstScreen;  // seconds from spawn
    // Stays -1 when the pipe or the spawn fails, which the caller's test for status 0 then
    // rejects.
    int status = -1;
};

Timings RunOnce(const fs::path& exe, const fs::path& dataDir) {
    std::vector<std::string> argText{exe.string(), "--headless", "--data-dir", dataDir.string()};
    std::vector<char*> argv;
    // The pointers lead into the strings of argText, so that vector must stay alive and unchanged
    // until the spawn has returned.
    for (auto& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    Timings t;
    if (pipe(out) != 0)
        return t;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child applies these in the order they were added: its stdout becomes the pipe, its
    // stderr is discarded, and the read end it inherited is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Taken before the spawn, so the cost of creating the process is part of both timings.
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end: while it stays open, read never reports the end of
    // the stream and the loop would run on to the deadline.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return t;
    }
    std::string text;
    std::size_t scanned = 0;
    const auto deadline = start + std::chrono::seconds(120);
    char buffer[4096];
    while (Clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        // Waiting in slices of 200 ms lets the loop look at the deadline even while the child
        // prints nothing.
        if (poll(&fd, 1, 200) <= 0)
            continue;
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        // One time stamp serves the whole chunk, so two event lines that arrive in the same read
        // get equal times.
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        text.append(buffer, static_cast<std::size_t>(n));
        // scanned stays just past the last complete line, so half a line at the end of a chunk
        // waits for its rest. After "ab\ncd" it is 3, and "cd" is looked at again with the next
        // chunk.
        for (std::size_t nl; (nl = text.find('\n', scanned)) != std::string::npos;
             scanned = nl + 1) {
            const std::string_view line(text.data() + scanned, nl - scanned);
            if (!t.startPage && line.find("] start page shown") != std::string_view::npos)
                t.startPage = now;
            if (!t.firstScreen && line.find("] screen opened: ") != std::string_view::npos)
                t.firstScreen = now;
        }
    }
    close(out[0]);
    int status = 0;
    if (Clock::now() >= deadline)
        kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus the signal number, so one killed at the deadline
    // gives 137 and counts as failed.
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return t;
}

// One iteration is one process on a fresh data folder; the repetitions give the median.
void BM_StartupToFirstScreen(benchmark::State& state) {
    const fs::path exe = Executable();
    if (!fs::exists(exe)) {
        state.SkipWithError("the game executable is not built beside the benchmarks");
        return;
    }
    const fs::path root =
        fs::temp_directory_path() / ("ferrowick-bench-startup-" + std::to_string(getpid()));
    int run = 0;
    for (auto _ : state) {
        const fs::path data = root / std::to_string(run++);
        fs::remove_all(data);
        const Timings t = RunOnce(exe, data);
        if (t.status != 0 || !t.startPage || !t.firstScreen) {
            state.SkipWithError("the run did not reach the first screen with status 0");
            break;
        }
        // The registration asks for manual time, so this value is the reported one and the child's
        // shutdown after its first screen is left out.
        state.SetIterationTime(*t.firstScreen);
        state.counters["start_page_s"] = *t.startPage;
        state.counters["first_screen_s"] = *t.firstScreen;
        state.counters["start_page_share"] = *t.startPage / *t.firstScreen;
    }
    fs::remove_all(root);
}
BENCHMARK(BM_StartupToFirstScreen)
    ->Iterations(1)
    ->Repetitions(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(true);

}  // namespace
