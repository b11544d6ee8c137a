#include "cli_error.h"

#include "moltracore.h"

namespace moltra {

std::string library_code_text(int32_t code) {
  switch (code) {
    case MT_EBADARGS: return "bad arguments (-1)";
    case MT_EBUFS: return "result does not fit (-2)";
    case MT_EKIND: return "move of an unknown kind (-3)";
    case MT_EINTERNAL: return "internal failure (-4)";
    default: return "unexpected result " + std::to_string(code);
  }
}

void fail_library(const char* name, int32_t code) {
  throw CliError(exit_library, std::string("library call ") + name + " failed: " +
                                   library_code_text(code));
}

}  // namespace moltra
