// Fetching a text result from an export with the output-buffer protocol:
// call once to learn the length, allocate length + 1 bytes, call again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli_error.h"
#include "moltracore.h"

namespace moltra {

// `call(buf, cap, out_len)` runs the export and returns its result. Returns
// the result of the call that fitted (>= 0) with the text in `text`; any
// other negative result is reported as a library failure of `name`.
template <typename Call>
int32_t fetch_text(const char* name, std::string& text, Call&& call) {
  int32_t length = 0;
  int32_t rc = call(static_cast<char*>(nullptr), int32_t{0}, &length);
  // The same arguments give the same text, so the second call fits; a
  // third try only guards against a library that breaks that promise.
  for (int attempt = 0; attempt < 3 && rc == MT_EBUFS; ++attempt) {
    if (length < 0 || length == INT32_MAX) break;
    std::vector<char> buf(static_cast<size_t>(length) + 1, '\0');
    int32_t again = 0;
    rc = call(buf.data(), length + 1, &again);
    if (rc >= 0) {
      text.assign(buf.data(), static_cast<size_t>(again < 0 ? 0 : again));
      return rc;
    }
    length = again;
  }
  if (rc < 0) fail_library(name, rc);
  text.clear();  // fitted into no buffer: an empty text is the only one that can
  return rc;
}

}  // namespace moltra
