// The Vectric exports: argument checks, the mapping of the writer's outcome
// to result codes, and the copy of the program into the caller's buffer.
#include "frame/boundary.h"
#include "vectric/vectric_writer.h"

namespace {

int32_t result_code(mt::VectricStatus status) {
  switch (status) {
    case mt::VectricStatus::ok:
      return MT_OK;
    case mt::VectricStatus::unknown_kind:
      return MT_EKIND;
    case mt::VectricStatus::unwritable_tool_change:
      return MT_ETOOLCHANGE;
    case mt::VectricStatus::unwritable_feed:
      return MT_EFEED;
    case mt::VectricStatus::missing_base:
      return MT_ENOBASE;
    case mt::VectricStatus::too_long:
      return MT_EINTERNAL;
  }
  return MT_EINTERNAL;
}

// The arguments both exports need; the base post and job information may be
// NULL.
bool arguments_ok(const char* pp_text, const int32_t* kinds, const double* moves, int32_t count,
                  const int32_t* out_len, const int32_t* out_lines) {
  return pp_text != nullptr && out_len != nullptr && out_lines != nullptr &&
         mt::array_ok(kinds, count) && mt::array_ok(moves, count);
}

int32_t deliver(const mt::VectricJob& job, char* buf, int32_t cap, int32_t* out_len,
                int32_t* out_lines) {
  return mt::guarded([&] {
    mt::VectricProgram program = mt::generate_vectric_program(job);
    if (program.status != mt::VectricStatus::ok) return result_code(program.status);
    *out_lines = program.line_count;
    return mt::deliver_text(program.text, buf, cap, out_len);
  });
}

}  // namespace

extern "C" {

MT_API int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                                int32_t count, double spindle_speed, double tool_number,
                                double safe_z, char* buf, int32_t cap, int32_t* out_len,
                                int32_t* out_lines) {
  if (!arguments_ok(pp_text, kinds, moves, count, out_len, out_lines)) return MT_EBADARGS;
  mt::VectricJob job;
  job.post_text = pp_text;
  job.kinds = kinds;
  job.moves = moves;
  job.count = count;
  job.spindle_speed = spindle_speed;
  job.tool_number = tool_number;
  job.safe_z = safe_z;
  return deliver(job, buf, cap, out_len, out_lines);
}

MT_API int32_t mt_gcode_vectric_job(const char* pp_text, const char* base_text,
                                    const char* job_info, const int32_t* kinds,
                                    const double* moves, int32_t count, double spindle_speed,
                                    double tool_number, double safe_z, char* buf, int32_t cap,
                                    int32_t* out_len, int32_t* out_lines) {
  if (!arguments_ok(pp_text, kinds, moves, count, out_len, out_lines)) return MT_EBADARGS;
  mt::VectricJob job;
  job.post_text = pp_text;
  if (base_text != nullptr) job.base_text = std::string_view(base_text);
  if (job_info != nullptr) job.job_info = job_info;
  job.kinds = kinds;
  job.moves = moves;
  job.count = count;
  job.spindle_speed = spindle_speed;
  job.tool_number = tool_number;
  job.safe_z = safe_z;
  job.extended = true;
  return deliver(job, buf, cap, out_len, out_lines);
}

}  // extern "C"
