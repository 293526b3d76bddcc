/*
 * Starts Xvfb in a child process and learns over a pipe which display it chose. The constructor
 * forks, the child sends its output to a log file and becomes Xvfb, and the parent waits for the
 * number before it sets the environment. A failed start leaves pid_ at 0 and a reason in failure_.
 * Code that reads DISPLAY must therefore run after the constructor has returned.
 */
#include "private_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

PrivateXServer::PrivateXServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) {
        failure_ = "no pipe for Xvfb's display number";
        return;
    }
    logPath_ = (std::filesystem::temp_directory_path() /
                ("xvfb-" + std::to_string(getpid()) + "-" + std::to_string(fds[0]) + ".log"))
                   .string();
    std::vector<std::string> args = {
        "Xvfb",      "-displayfd", std::to_string(fds[1]),
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp"};
    // execvp needs a null-terminated array of writable pointers. They point into args, so args
    // must stay unchanged until the exec.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int log = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // No shell: the arguments reach Xvfb as they are. The server ends with this process even
    // when a test aborts before its destructor runs.
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execvp("Xvfb", argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream flushes copied
        // from the parent.
        _exit(127);
    }
    if (log >= 0)
        close(log);
    // The parent drops its write end so that read returns 0 once the child is gone; a missing Xvfb
    // then fails at once instead of using up the 10 s.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        failure_ = "Xvfb could not be started (install xvfb)";
        return;
    }
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The number may arrive in pieces, so reading goes on until its newline: "9" and then "9\n"
    // give display ":99".
    while (number.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              end - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            break;
        char buffer[32];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        failure_ = "Xvfb did not start within 10 s (is xvfb installed?): " + ReadAll(logPath_);
        return;
    }
    pid_ = pid;
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

PrivateXServer::~PrivateXServer() {
    if (pid_ != 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!logPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(logPath_, ec);
    }
}
