// The progress line: a thread that redraws it twice a second while the main
// thread waits for the library.
#include "progress.h"

#include <unistd.h>

#include <cstdio>

#include "numbers.h"

namespace moltra {

namespace {

// Runs shorter than this show no progress at all.
constexpr std::chrono::milliseconds quiet_time{1000};
constexpr std::chrono::milliseconds redraw_every{500};

}  // namespace

Progress::Progress(const std::string& command, bool wanted)
    : command_(command), started_(std::chrono::steady_clock::now()) {
  if (wanted && ::isatty(STDERR_FILENO) == 1) thread_ = std::thread([this] { run(); });
}

Progress::~Progress() { finish(); }

void Progress::stage(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = text;
}

void Progress::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Progress::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_for(lock, quiet_time, [this] { return stop_; })) return;
  while (!stop_) {
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // Carriage return and erase-line: the line is redrawn where it stands.
    std::fprintf(stderr, "\r\033[K%s: %s, %s s", command_.c_str(), stage_.c_str(),
                 fixed_text(seconds, 0).c_str());
    std::fflush(stderr);
    shown_ = true;
    wake_.wait_for(lock, redraw_every, [this] { return stop_; });
  }
  if (shown_) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
}

}  // namespace moltra
