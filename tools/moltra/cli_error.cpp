#include "cli_error.h"

#include "moltracore.h"

namespace moltra {

std::string one_line_text(const std::string& text) {
  std::string line(text);
  // Without the unsigned cast, bytes from 0x80 up could compare as negative and UTF-8 text would
  // turn into '?'.
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line;
}

std::string library_code_text(int32_t code) {
  switch (code) {
    case MT_EBADARGS: return "bad arguments (-1)";
    case MT_EBUFS: return "result does not fit (-2)";
    case MT_EKIND: return "move of an unknown kind (-3)";
    case MT_EINTERNAL: return "internal failure (-4)";
    case MT_ETOOLCHANGE: return "the post cannot write a change of tool or speed (-5)";
    case MT_ENOBASE: return "the post's base post was not given (-6)";
    case MT_EFEED: return "the post cannot write a change of feed (-7)";
    case MT_EMOVE: return "the post cannot write a move of the toolpath (-8)";
    case MT_EDWELL: return "the post cannot write a dwell (-9)";
    case MT_EPOST: return "the text is no usable post of this language (-10)";
    case MT_EROTARY: return "the post wraps an axis round a rotary one, which the library does not write (-11)";
    default: return "unexpected result " + std::to_string(code);
  }
}

void fail_library(const char* name, int32_t code) {
  throw CliError(exit_library, std::string("library call ") + name + " failed: " +
                                   library_code_text(code));
}

}  // namespace moltra
