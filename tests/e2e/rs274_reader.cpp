#include "e2e/rs274_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

double CanonCommand::num(size_t i) const {
  // A missing argument reads as 0, and so does text that strtod cannot convert, so a malformed
  // command shows up as a wrong position and not as an error.
  if (i >= args.size()) return 0.0;
  return std::strtod(args[i].c_str(), nullptr);
}

std::string rs274_path() {
  for (const char* p : {"/usr/bin/rs274", "/usr/local/bin/rs274"}) {
    if (access(p, X_OK) == 0) return p;
  }
  return std::string();
}

std::vector<CanonCommand> parse_canon(const std::string& text) {
  std::vector<CanonCommand> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // "   12 N..... NAME(args)", or "   26 N70    NAME(args)" when the
    // program numbers its lines.
    std::istringstream fields(line);
    int sequence = 0;
    std::string block;
    // Lines that do not start with a number and a word beginning with N are skipped, so other
    // output does not become a command.
    if (!(fields >> sequence >> block) || block.empty() || block[0] != 'N') continue;
    std::string rest;
    std::getline(fields, rest);
    rest = trim(rest);
    size_t open = rest.find('(');
    size_t close = rest.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    CanonCommand c;
    c.source_line = sequence;
    c.name = trim(rest.substr(0, open));
    std::string args = rest.substr(open + 1, close - open - 1);
    // Comment text may hold commas, so it is kept whole as one untrimmed argument. The last
    // closing parenthesis was taken above for a like reason: the text may hold parentheses too.
    if (c.name != "COMMENT" && c.name != "MESSAGE") {
      std::istringstream as(args);
      std::string a;
      while (std::getline(as, a, ',')) c.args.push_back(trim(a));
    } else {
      c.args.push_back(args);
    }
    out.push_back(std::move(c));
  }
  return out;
}

Rs274Run run_rs274(const std::string& program, const std::string& scratch_name) {
  Rs274Run run;
  const std::string exe = rs274_path();
  if (exe.empty()) return run;
  run.found = true;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("moltracore-e2e-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto ngc = dir / (scratch_name + ".ngc");
  const auto canon = dir / (scratch_name + ".canon");
  const auto err = dir / (scratch_name + ".err");
  {
    // The enclosing block closes the stream, and so flushes it, before the interpreter opens the
    // file.
    std::ofstream out(ngc, std::ios::binary);
    out << program;
  }
  const std::string cmd = exe + " -g '" + ngc.string() + "' '" + canon.string() + "' 2>'" +
                          err.string() + "' </dev/null >/dev/null";
  // rs274 keeps its machine state in shared memory, so two interpreters at
  // once (from other test processes too, not only this run's) can crash
  // with a bus error: one at a time across processes.
  const auto lock_path = std::filesystem::temp_directory_path() / "moltracore-rs274.lock";
  const int lock_fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd >= 0) flock(lock_fd, LOCK_EX);
  int status = std::system(cmd.c_str());
  // Closing the descriptor releases the lock.
  if (lock_fd >= 0) close(lock_fd);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.commands = parse_canon(read_file(canon));
  run.errors = read_file(err);
  // rs274 prints "executing" on stderr before it starts; only other lines
  // are complaints about the program.
  std::istringstream es(run.errors);
  std::string line, kept;
  while (std::getline(es, line)) {
    if (trim(line) != "executing" && !trim(line).empty()) kept += line + "\n";
  }
  run.errors = kept;
  std::filesystem::remove_all(dir);
  return run;
}

std::vector<Motion> motions(const std::vector<CanonCommand>& commands) {
  std::vector<Motion> out;
  double x = 0, y = 0, z = 0, feed = 0, speed = 0;
  int spindle = 0, tool = 0, selected = 0;
  for (const CanonCommand& c : commands) {
    if (c.name == "SET_FEED_RATE") {
      feed = c.num(0);
      continue;
    }
    // SET_SPINDLE_SPEED(spindle, speed), START_SPINDLE_CLOCKWISE(spindle), ...
    if (c.name == "SET_SPINDLE_SPEED") {
      speed = c.num(1);
      continue;
    }
    if (c.name == "START_SPINDLE_CLOCKWISE") {
      spindle = 1;
      continue;
    }
    if (c.name == "START_SPINDLE_COUNTERCLOCKWISE") {
      spindle = -1;
      continue;
    }
    if (c.name == "STOP_SPINDLE_TURNING") {
      spindle = 0;
      continue;
    }
    // SELECT_TOOL names the tool (T), CHANGE_TOOL puts it in the spindle
    // (M6); the latter's argument is a pocket of the tool table.
    if (c.name == "SELECT_TOOL") {
      selected = static_cast<int>(c.num(0));
      continue;
    }
    if (c.name == "CHANGE_TOOL") {
      tool = selected;
      continue;
    }
    Motion m;
    m.start_x = x;
    m.start_y = y;
    m.start_z = z;
    m.feed = feed;
    m.spindle = spindle;
    m.speed = speed;
    m.tool = tool;
    m.source_line = c.source_line;
    if (c.name == "STRAIGHT_TRAVERSE" || c.name == "STRAIGHT_FEED") {
      m.kind = c.name == "STRAIGHT_FEED" ? Motion::Feed : Motion::Traverse;
      m.x = c.num(0);
      m.y = c.num(1);
      m.z = c.num(2);
    } else if (c.name == "ARC_FEED") {
      // ARC_FEED(first_end, second_end, first_axis, second_axis, rotation, axis_end_point, ...)
      m.kind = Motion::Arc;
      m.x = c.num(0);
      m.y = c.num(1);
      m.cx = c.num(2);
      m.cy = c.num(3);
      m.rotation = static_cast<int>(c.num(4));
      m.z = c.num(5);
    } else {
      continue;
    }
    x = m.x;
    y = m.y;
    z = m.z;
    out.push_back(m);
  }
  return out;
}

}  // namespace e2e
