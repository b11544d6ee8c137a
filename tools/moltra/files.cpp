#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli_error.h"

namespace moltra {

namespace {

std::string reason(int err) { return err != 0 ? std::strerror(err) : "write failed"; }

// Writes text to path; returns 0 or the errno of the failure.
int write_whole_file(const std::string& path, const std::string& text) {
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return errno != 0 ? errno : EIO;
  size_t written = text.empty() ? 0 : std::fwrite(text.data(), 1, text.size(), f);
  int err = (written == text.size()) ? 0 : (errno != 0 ? errno : EIO);
  if (std::fflush(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
  return err;
}

std::string temporary_name(const std::string& path, size_t serial) {
  std::filesystem::path p(path);
  std::filesystem::path tmp = p.parent_path() / ("." + p.filename().string() + ".moltra-" +
                                                 std::to_string(serial) + ".tmp");
  return tmp.string();
}

}  // namespace

std::string read_text_file(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) fail_input(path + ": is a directory");
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fail_input(path + ": cannot read: " + reason(errno));
  std::string text;
  char chunk[65536];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, got);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) fail_input(path + ": cannot read");
  return text;
}

void write_outputs(const std::vector<OutputFile>& files) {
  std::vector<std::string> temporaries;
  auto discard = [&temporaries] {
    std::error_code ec;
    for (const std::string& t : temporaries) std::filesystem::remove(t, ec);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const OutputFile& file = files[i];
    if (file.path == "-") continue;
    std::error_code ec;
    if (std::filesystem::is_directory(file.path, ec)) {
      discard();
      fail_input(file.path + ": cannot write: is a directory");
    }
    std::string tmp = temporary_name(file.path, i);
    int err = write_whole_file(tmp, file.text);
    if (err != 0) {
      std::error_code rm;
      std::filesystem::remove(tmp, rm);
      discard();
      fail_input(file.path + ": cannot write: " + reason(err));
    }
    temporaries.push_back(tmp);
  }
  size_t next = 0;
  for (const OutputFile& file : files) {
    if (file.path == "-") continue;
    std::error_code ec;
    std::filesystem::rename(temporaries[next], file.path, ec);
    if (ec) {
      discard();
      fail_input(file.path + ": cannot write: " + ec.message());
    }
    ++next;
  }
  for (const OutputFile& file : files) {
    if (file.path != "-") continue;
    std::fwrite(file.text.data(), 1, file.text.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace moltra
