// Input files and standard input; outputs written so that a failed or
// interrupted run leaves every file as it was and never replaces anything
// that is not a regular file.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "cli_error.h"

namespace moltra {

namespace fs = std::filesystem;

namespace {

std::string reason(int err) { return err != 0 ? std::strerror(err) : "write failed"; }

// Writes all of text to an open descriptor; returns 0 or the errno.
int write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno != 0 ? errno : EIO;
    }
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Temporary files that an interrupt must remove: plain C strings in an
// array fixed before the handler is installed, since the handler may only
// call async-signal-safe functions.
char* volatile* volatile pending_temporaries = nullptr;
volatile size_t pending_count = 0;

extern "C" void remove_temporaries_and_end(int signal_number) {
  for (size_t i = 0; i < pending_count; ++i)
    if (char* path = pending_temporaries[i]) ::unlink(path);
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Installs the interrupt handler for the lifetime of a write and forgets
// the temporaries (removing those still there) when it ends.
struct TemporaryGuard {
  std::vector<char*> slots;
  const int signals[3] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction previous[3] = {};

  explicit TemporaryGuard(size_t capacity) : slots(capacity, nullptr) {
    pending_temporaries = slots.data();
    pending_count = slots.size();
    struct sigaction action = {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &action, &previous[i]);
  }
  ~TemporaryGuard() {
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous[i], nullptr);
    pending_count = 0;
    pending_temporaries = nullptr;
    for (char* path : slots) {
      if (path != nullptr) {
        ::unlink(path);
        std::free(path);
      }
    }
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

  // Registers the temporary file of output `slot`.
  void add(size_t slot, const std::string& path) {
    char* copy = ::strdup(path.c_str());
    if (copy == nullptr) throw std::bad_alloc();
    slots[slot] = copy;
  }
  // The temporary was renamed into place: nothing to remove any more.
  void settle(size_t slot) {
    char* path = slots[slot];
    slots[slot] = nullptr;
    std::free(path);
  }
};

// Follows symbolic links to the file they finally name, which need not
// exist yet (a dangling link names the file writing through it creates).
fs::path final_target(const std::string& path) {
  fs::path p = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    fs::file_status st = fs::symlink_status(p, ec);
    if (ec || st.type() != fs::file_type::symlink) return p;
    fs::path target = fs::read_symlink(p, ec);
    if (ec) fail_input(path + ": cannot write: " + ec.message());
    p = target.is_absolute() ? target : p.parent_path() / target;
  }
  fail_input(path + ": cannot write: " + reason(ELOOP));
}

mode_t creation_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

enum class Way { standard_output, direct, replace };

struct Plan {
  Way way = Way::replace;
  fs::path target;
  std::string temporary;
  size_t slot = 0;  // the output's index
};

// Writes the text to a new temporary file beside the target; returns 0 or
// the errno of the failure (the temporary is then already gone).
int write_temporary(const OutputFile& file, Plan& plan, TemporaryGuard& guard, mode_t mode) {
  std::string name = plan.target.filename().string();
  fs::path folder = plan.target.parent_path();
  std::string pattern = (folder / ("." + name + ".moltra-XXXXXX.tmp")).string();
  // mkstemps fills in the name inside the registered copy, so an interrupt
  // right after the creation still finds the file to remove.
  guard.add(plan.slot, pattern);
  int fd = ::mkstemps(guard.slots[plan.slot], 4);
  if (fd < 0) {
    int err = errno != 0 ? errno : EIO;
    guard.settle(plan.slot);  // no file was made under that name
    return err;
  }
  plan.temporary = guard.slots[plan.slot];
  int err = write_all(fd, file.text);
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  return err;
}

int write_direct(const fs::path& target, const std::string& text) {
  int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno != 0 ? errno : EIO;
  int err = write_all(fd, text);
  if (::close(fd) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  return err;
}

bool stdin_taken = false;

// The regular files read in this run, by device and inode, so that no
// output replaces one of them whatever name or link leads to it.
struct InputFile {
  std::string shown;  // as the user gave it, or "standard input"
  dev_t device;
  ino_t inode;
};
std::vector<InputFile> inputs_read;

void note_input(std::FILE* f, const std::string& shown) {
  struct stat st = {};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode))
    inputs_read.push_back({shown, st.st_dev, st.st_ino});
}

}  // namespace

void refuse_output_onto_input(const std::string& path) {
  if (path.empty()) fail_usage("an output file name is empty");
  if (path == "-") return;
  struct stat st = {};
  // stat follows links: a link to an input is that input.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  for (const InputFile& input : inputs_read) {
    if (input.device != st.st_dev || input.inode != st.st_ino) continue;
    std::string what = input.shown == path ? "is also an input of this run"
                       : input.shown == "standard input"
                           ? "is the file read as standard input"
                           : "is the input " + input.shown + " (the same file)";
    fail_usage(path + ": this output " + what +
               "; give the output another name (nothing is written)");
  }
}

std::string read_text_file(const std::string& path) {
  std::FILE* f = nullptr;
  bool is_stdin = path == "-";
  if (is_stdin) {
    if (stdin_taken) fail_usage("standard input ('-') can be read only once");
    stdin_taken = true;
    f = stdin;
  } else {
    std::error_code ec;
    if (fs::is_directory(path, ec)) fail_input(path + ": is a directory");
    errno = 0;
    f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) fail_input(path + ": cannot read: " + reason(errno));
  }
  note_input(f, is_stdin ? "standard input" : path);
  std::string text;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  bool failed = std::ferror(f) != 0;
  int err = errno;
  if (!is_stdin) std::fclose(f);
  std::string shown = is_stdin ? "standard input" : path;
  if (failed) fail_input(shown + ": cannot read: " + reason(err));
  return text;
}

void write_stdout(const std::string& text) {
  if (text.empty()) return;
  size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
  if (written != text.size() || std::fflush(stdout) != 0)
    fail_input("standard output: cannot write: " + reason(errno));
}

void finish_stdout() {
  errno = 0;
  bool lost = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  int err = errno;
  if (std::fclose(stdout) != 0 && !lost) {
    lost = true;
    err = errno;
  }
  if (lost) fail_input("standard output: cannot write: " + reason(err));
}

void write_outputs(const std::vector<OutputFile>& files) {
  TemporaryGuard guard(files.size());
  std::vector<Plan> plans(files.size());
  mode_t new_file_mode = creation_mode();
  // Nothing is written when any output would replace an input.
  for (const OutputFile& file : files) refuse_output_onto_input(file.path);
  for (size_t i = 0; i < files.size(); ++i) {
    const OutputFile& file = files[i];
    Plan& plan = plans[i];
    plan.slot = i;
    if (file.path == "-") {
      plan.way = Way::standard_output;
      continue;
    }
    plan.target = final_target(file.path);
    std::error_code ec;
    fs::file_status st = fs::status(plan.target, ec);
    mode_t mode = new_file_mode;
    switch (st.type()) {
      case fs::file_type::directory:
        fail_input(file.path + ": cannot write: is a directory");
      case fs::file_type::regular:
        mode = static_cast<mode_t>(st.permissions()) & 07777;
        break;
      case fs::file_type::not_found:
      case fs::file_type::none:
        break;
      default:
        plan.way = Way::direct;  // a FIFO, a device, a socket: written, never replaced
        continue;
    }
    int err = write_temporary(file, plan, guard, mode);
    if (err != 0) fail_input(file.path + ": cannot write: " + reason(err));
  }
  // What cannot be taken back comes first, so that its failure still
  // leaves every regular file untouched.
  for (size_t i = 0; i < files.size(); ++i) {
    if (plans[i].way == Way::standard_output) write_stdout(files[i].text);
    if (plans[i].way != Way::direct) continue;
    int err = write_direct(plans[i].target, files[i].text);
    if (err != 0) fail_input(files[i].path + ": cannot write: " + reason(err));
  }
  for (size_t i = 0; i < files.size(); ++i) {
    Plan& plan = plans[i];
    if (plan.way != Way::replace) continue;
    if (::rename(plan.temporary.c_str(), plan.target.c_str()) != 0)
      fail_input(files[i].path + ": cannot write: " + reason(errno));
    guard.settle(plan.slot);
  }
}

}  // namespace moltra
