// Named pipes, for the tests of what must read one and of what must never wait for one.
// POSIX only.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <future>
#include <string_view>
#include <thread>

namespace ryk::test {

inline bool makeNamedPipe(const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
}

// Writes all of text into an open pipe, waiting while the pipe is full. A reader that has
// gone makes the write fail, without the signal that would end the test.
inline bool writeWhole(int pipe, std::string_view text) {
    ::fcntl(pipe, F_SETFL, ::fcntl(pipe, F_GETFL) & ~O_NONBLOCK);  // NOLINT: variadic
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    bool written = true;
    while (!text.empty() && written) {
        const ssize_t count = ::write(pipe, text.data(), text.size());
        written = count > 0 || (count < 0 && errno == EINTR);
        text.remove_prefix(count > 0 ? static_cast<std::size_t>(count) : 0);
    }
    const timespec now{};
    while (::sigtimedwait(&brokenPipe, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return written;
}

// Writes text into the pipe once something has opened it for reading, and closes it.
// Gives up, returning false, when nothing reads the pipe within the waiting time.
inline bool feedNamedPipe(const std::filesystem::path& path, std::string_view text,
                          std::chrono::milliseconds waiting = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + waiting;
    for (;;) {
        // Without a reader, a non-blocking open for writing fails at once.
        const int pipe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // NOLINT: variadic
        if (pipe >= 0) {
            const bool written = writeWhole(pipe, text);
            ::close(pipe);
            return written;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// While it lives, nothing waits for a writer of the pipe for longer than a few seconds: a
// reader still waiting then gets an empty pipe, so that a test fails instead of hanging.
class PipeWatch {
public:
    explicit PipeWatch(std::filesystem::path path)
        : watch_([this, path = std::move(path), ended = ended_.get_future()] {
              if (ended.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
                  // Before the feed, which is what lets the waiting reader go on.
                  releasedAReader_ = true;
                  feedNamedPipe(path, "", std::chrono::milliseconds(0));
              }
          }) {}
    ~PipeWatch() {
        ended_.set_value();
        watch_.join();
    }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // True once the watch had to let a waiting reader go on.
    [[nodiscard]] bool releasedAReader() const { return releasedAReader_; }

private:
    std::promise<void> ended_;
    std::atomic<bool> releasedAReader_{false};
    std::thread watch_;
};

}  // namespace ryk::test
