#pragma once
// A private X server (Xvfb) for tests that open real windows, with Mesa's software GL.

#include <sys/types.h>
#include <string>

class PrivateXServer {
public:
    // Starts Xvfb on a display it picks itself, with one screen of `width` x `height` at 24
    // bits; waits at most 10 s for it. On success the process environment gets DISPLAY,
    // LIBGL_ALWAYS_SOFTWARE=1, SDL_VIDEODRIVER=x11 and SDL_AUDIODRIVER=dummy.
    explicit PrivateXServer(int width = 640, int height = 480);
    // Stops and reaps the server.
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Running() const { return pid_ != 0; }
    // ":N", empty when it did not start.
    const std::string& Display() const { return display_; }
    // Why it did not start, with what Xvfb printed.
    const std::string& Failure() const { return failure_; }

private:
    pid_t pid_ = 0;
    std::string display_;
    std::string failure_;
    std::string logPath_;
};
