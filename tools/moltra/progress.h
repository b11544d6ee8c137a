// A progress line on a terminal for long runs: what the tool is doing and
// for how long, redrawn in place on standard error and wiped at the end.
// Nothing is shown when standard error is no terminal or the run is short.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace moltra {

class Progress {
 public:
  // Shows only on a terminal, and only when `wanted` (another part of the
  // tool may draw its own line).
  explicit Progress(const std::string& command, bool wanted = true);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // What is being done now ("packing 120 pieces").
  void stage(const std::string& text);
  // Wipes the line and stops; later stages show nothing.
  void finish();

 private:
  void run();

  std::string command_;
  std::chrono::steady_clock::time_point started_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::string stage_;
  bool stop_ = false, shown_ = false;
  std::thread thread_;
};

}  // namespace moltra
