#include "cam/run_context.h"

namespace mt {

void report_unsupported(RunContext&, std::string_view) {}

}  // namespace mt
