#include "cli_error.h"
#include "commands.h"
namespace moltra {
int run_vectric(const Words&) { fail_usage("not yet"); }
}  // namespace moltra
