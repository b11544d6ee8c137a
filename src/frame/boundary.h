// Helpers shared by every export: the output-buffer protocol and the one
// place where C++ exceptions are stopped before they reach the caller.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "moltracore.h"

namespace mt {

// Length of a result text as the boundary reports it. Texts of 2^31 bytes or
// more are outside the interface; they are reported as INT32_MAX so that no
// buffer can ever be judged large enough for them.
inline int32_t text_length(std::string_view text) {
  return text.size() >= static_cast<size_t>(INT32_MAX) ? INT32_MAX
                                                       : static_cast<int32_t>(text.size());
}

// True when a buffer of cap bytes at buf holds text and its NUL.
inline bool text_fits(std::string_view text, const char* buf, int32_t cap) {
  return buf != nullptr && text.size() < static_cast<size_t>(INT32_MAX) &&
         static_cast<int64_t>(cap) >= static_cast<int64_t>(text.size()) + 1;
}

// Copies text and one NUL into buf; the caller has checked text_fits.
inline void copy_text(std::string_view text, char* buf) {
  if (!text.empty()) std::memcpy(buf, text.data(), text.size());
  buf[text.size()] = '\0';
}

// The output-buffer protocol for one text: writes the length (when out_len
// is given), copies length + 1 bytes when they fit and returns the length,
// otherwise returns MT_EBUFS and leaves buf untouched.
inline int32_t deliver_text(std::string_view text, char* buf, int32_t cap,
                            int32_t* out_len = nullptr) {
  if (out_len != nullptr) *out_len = text_length(text);
  if (!text_fits(text, buf, cap)) return MT_EBUFS;
  copy_text(text, buf);
  return text_length(text);
}

// Number of elements an argument array must hold is checked by the caller;
// this tells whether a pointer/count pair is acceptable: a positive count
// needs a pointer, a negative count is never acceptable.
inline bool array_ok(const void* ptr, int32_t count) {
  return count >= 0 && (count == 0 || ptr != nullptr);
}

// Runs the body of an export; any exception becomes `on_error` (by default
// MT_EINTERNAL), so nothing escapes across the C boundary.
template <typename Result, typename Body>
Result guarded(Result on_error, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return on_error;
  }
}

template <typename Body>
int32_t guarded(Body&& body) noexcept {
  return guarded<int32_t>(MT_EINTERNAL, static_cast<Body&&>(body));
}

}  // namespace mt
