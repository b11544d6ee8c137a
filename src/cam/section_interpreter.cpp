#include "cam/section_interpreter.h"

namespace mt {

void run_section(const PostDefinition&, int32_t, RunContext&, std::vector<std::string>&) {}

}  // namespace mt
