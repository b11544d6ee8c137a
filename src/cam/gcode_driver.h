// The whole G-code generation of one call: post text, records and settings
// in, program text and messages out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cam/gcode_job.h"

namespace mt {

struct GcodeOutput {
  std::string program;   // every line followed by a line feed
  std::string messages;  // joined by line feeds
  size_t line_count = 0;
};

// The whole generation: types and data hold one type and kRecordDoubles
// doubles per record (data.size() >= kRecordDoubles * types.size()).
GcodeOutput generate_gcode(std::string_view post_text, std::span<const int32_t> types,
                           std::span<const double> data, const JobSettings& settings);

}  // namespace mt
