// The exports of post execution: the whole G-code generation, running
// chosen sections, and formatting single words as the sections do. The
// argument checks and the buffer protocol of these exports live here.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cam/gcode_driver.h"
#include "cam/gcode_job.h"
#include "cam/run_context.h"
#include "cam/section_runner.h"
#include "cam/word_format.h"
#include "frame/boundary.h"
#include "frame/text.h"
#include "post/post_definition.h"
#include "post/post_text.h"

namespace {

static_assert(mt::kRecordDoubles == MT_LEGACY_RECORD_DOUBLES);
static_assert(mt::kJobSettingCount == MT_LEGACY_SETTING_COUNT);

// At most `count` line-feed separated names or values of the caller; none
// for a null text or a count below 1.
std::vector<std::string_view> caller_pieces(const char* text, int32_t count) {
  if (text == nullptr || count < 1) return {};
  return mt::split_lines(text, static_cast<size_t>(count));
}

// How many leading fields a record of this type reads; 0 for the types that
// only end a canned cycle. The arc's direction (d11) is left out: any value
// selects a section, NaN included.
size_t named_fields(int32_t type) {
  switch (type) {
    case mt::ToolChange: return 3;
    case mt::Rapid: return 2;
    case mt::LinearFrom: return 6;
    case mt::Linear: return 4;
    case mt::Arc: return 11;
    case mt::Position: return 2;
    case mt::DrillHole: return 8;
  }
  return 0;
}

// Whether every setting and every record field that the generation reads is
// a finite number: an infinity or a NaN has no text in a program.
bool toolpath_finite(const int32_t* types, const double* data, int32_t count,
                     const double* settings) {
  for (size_t k = 0; k < mt::kJobSettingCount; ++k) {
    if (!std::isfinite(settings[k])) return false;
  }
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const double* record = data + i * mt::kRecordDoubles;
    const size_t named = named_fields(types[i]);
    for (size_t k = 0; k < named; ++k) {
      if (!std::isfinite(record[k])) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" {

MT_API int32_t mt_cam_gcode_legacy(const char* post_text, const int32_t* types,
                                   const double* data, int32_t count, const double* settings,
                                   int32_t settings_count, char* buf, int32_t cap,
                                   int32_t* out_len, int32_t* out_lines, char* msg_buf,
                                   int32_t msg_cap, int32_t* msg_len) {
  if (post_text == nullptr || settings == nullptr || settings_count < MT_LEGACY_SETTING_COUNT ||
      out_len == nullptr || out_lines == nullptr || msg_len == nullptr ||
      !mt::array_ok(types, count) || !mt::array_ok(data, count) ||
      !toolpath_finite(types, data, count, settings))
    return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    const auto n = static_cast<size_t>(count);
    const mt::GcodeOutput out = mt::generate_gcode(
        post_text, std::span<const int32_t>(types, n),
        std::span<const double>(data, n * mt::kRecordDoubles),
        mt::job_settings_from(std::span<const double>(settings, mt::kJobSettingCount)));

    if (out.refusal != mt::GcodeRefusal::None) {
      // No program; the messages say why, for a caller that gave room.
      *out_len = 0;
      *out_lines = 0;
      *msg_len = mt::text_length(out.messages);
      if (msg_buf != nullptr && mt::text_fits(out.messages, msg_buf, msg_cap))
        mt::copy_text(out.messages, msg_buf);
      return out.refusal == mt::GcodeRefusal::UnwritableMove ? MT_EMOVE : MT_EPOST;
    }
    *out_len = mt::text_length(out.program);
    *out_lines = out.line_count >= static_cast<size_t>(INT32_MAX)
                     ? INT32_MAX
                     : static_cast<int32_t>(out.line_count);
    *msg_len = mt::text_length(out.messages);
    const bool fits = mt::text_fits(out.program, buf, cap) &&
                      (msg_buf == nullptr || mt::text_fits(out.messages, msg_buf, msg_cap));
    if (!fits) return MT_EBUFS;
    mt::copy_text(out.program, buf);
    if (msg_buf != nullptr) mt::copy_text(out.messages, msg_buf);
    return mt::text_length(out.program);
  });
}

MT_API int32_t mt_cam_runsection(const char* post_text, const int32_t* sections,
                                 int32_t section_count, const char* num_names,
                                 const double* num_values, int32_t num_count,
                                 const char* text_names, const char* text_values,
                                 int32_t text_count, char* buf, int32_t cap,
                                 int32_t* out_len, int32_t* out_lines) {
  if (post_text == nullptr || out_len == nullptr || out_lines == nullptr ||
      !mt::array_ok(sections, section_count)) {
    return MT_EBADARGS;
  }
  return mt::guarded([&]() -> int32_t {
    const mt::PostDefinition def = mt::parse_post_definition(post_text);
    mt::RunContext ctx;
    if (num_count > 0 && num_values != nullptr) {
      const auto names = caller_pieces(num_names, num_count);
      for (size_t i = 0; i < names.size(); ++i) {
        ctx.numbers[mt::upper_cased(names[i])] = num_values[i];
      }
    }
    if (text_count > 0) {
      const auto names = caller_pieces(text_names, text_count);
      const auto values = caller_pieces(text_values, text_count);
      for (size_t i = 0; i < std::min(names.size(), values.size()); ++i) {
        ctx.strings[mt::upper_cased(names[i])] = std::string(values[i]);
      }
    }
    const std::span<const int32_t> requested(sections, static_cast<size_t>(section_count));
    const std::vector<std::string> lines = mt::run_sections(def, requested, ctx);
    *out_lines = static_cast<int32_t>(
        std::min(lines.size(), static_cast<size_t>(std::numeric_limits<int32_t>::max())));
    return mt::deliver_text(mt::join_lines(lines), buf, cap, out_len);
  });
}

MT_API int32_t mt_cam_fmtcoord(double value, int32_t decimals, int32_t plus_sign,
                               char separator, char* buf, int32_t cap) {
  return mt::guarded([&] {
    return mt::deliver_text(mt::format_coordinate(value, decimals, plus_sign != 0, separator),
                            buf, cap);
  });
}

MT_API int32_t mt_cam_fmtfeed(double value, int32_t decimals, double step, double maximum,
                              char separator, char* buf, int32_t cap) {
  return mt::guarded([&] {
    return mt::deliver_text(mt::format_rate(value, decimals, step, maximum, separator), buf,
                            cap);
  });
}

MT_API int32_t mt_cam_fmtint(double value, char* buf, int32_t cap) {
  return mt::guarded(
      [&] { return mt::deliver_text(mt::format_integer(value), buf, cap); });
}

}  // extern "C"
