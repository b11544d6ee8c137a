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

// Why a generation gave no program.
enum class GcodeRefusal {
  None,
  UnwritableMove,  // a record's motion section wrote nothing
  UnusablePost,    // the text is no post the generator can use
};

struct GcodeOutput {
  std::string program;   // every line followed by a line feed; empty when refused
  std::string messages;  // joined by line feeds; when refused, the last one says why
  size_t line_count = 0;
  GcodeRefusal refusal = GcodeRefusal::None;
};

// The whole generation: types and data hold one type and kRecordDoubles
// doubles per record (data.size() >= kRecordDoubles * types.size()).
GcodeOutput generate_gcode(std::string_view post_text, std::span<const int32_t> types,
                           std::span<const double> data, const JobSettings& settings);

}  // namespace mt
