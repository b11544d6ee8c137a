// The Vectric exports: argument checks, the mapping of the writer's outcome
// to result codes, and the copy of the program into the caller's buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "frame/boundary.h"
#include "vectric/vectric_moves.h"
#include "vectric/vectric_writer.h"

namespace {

int32_t result_code(mt::VectricStatus status) {
  switch (status) {
    case mt::VectricStatus::kOk:
      return MT_OK;
    case mt::VectricStatus::kUnknownKind:
      return MT_EKIND;
    case mt::VectricStatus::kUnwritableToolChange:
      return MT_ETOOLCHANGE;
    case mt::VectricStatus::kUnwritableFeed:
      return MT_EFEED;
    case mt::VectricStatus::kMissingBase:
      return MT_ENOBASE;
    case mt::VectricStatus::kUnwritableMove:
      return MT_EMOVE;
    case mt::VectricStatus::kUnwritableDwell:
      return MT_EDWELL;
    case mt::VectricStatus::kNotAPost:
      return MT_EPOST;
    case mt::VectricStatus::kRotary:
      return MT_EROTARY;
    case mt::VectricStatus::kBadUnits:
      return MT_EBADARGS;
    case mt::VectricStatus::kTooLong:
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
    if (program.status != mt::VectricStatus::kOk) return result_code(program.status);
    *out_lines = program.line_count;
    return mt::deliver_text(program.text, buf, cap, out_len);
  });
}

// The elements of a move record that the writer reads, bit k for element k;
// none for a kind the call does not know (MT_EKIND answers for it). The
// arc's direction (element 6) is left out: any value chooses one, NaN too.
uint32_t read_elements(int32_t kind, bool extended) {
  switch (kind) {
    case static_cast<int32_t>(mt::VectricMoveKind::kToolChange): return extended ? 0x7u : 0x3u;
    case static_cast<int32_t>(mt::VectricMoveKind::kRapid): return 0x7u;
    case static_cast<int32_t>(mt::VectricMoveKind::kFeed): return 0xFu;
    case static_cast<int32_t>(mt::VectricMoveKind::kArc): return 0x3Fu;
    case static_cast<int32_t>(mt::VectricMoveKind::kDwell): return extended ? 0x1u : 0x0u;
  }
  return 0;
}

// Whether the scalar arguments and every element the writer reads are finite
// numbers: an infinity or a NaN has no text in a program.
bool moves_finite(const int32_t* kinds, const double* moves, int32_t count, double spindle_speed,
                  double tool_number, double safe_z, bool extended) {
  if (!std::isfinite(spindle_speed) || !std::isfinite(tool_number) || !std::isfinite(safe_z)) {
    return false;
  }
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    const double* record = moves + i * mt::kVectricRecordDoubles;
    const uint32_t read = read_elements(kinds[i], extended);
    for (size_t k = 0; k < mt::kVectricRecordDoubles; ++k) {
      if ((read >> k & 1u) != 0 && !std::isfinite(record[k])) return false;
    }
  }
  return true;
}

// Both exports: the checks, the job, the program. The basic one passes no
// base post or job information and reads its moves unextended.
int32_t run_job(const char* pp_text, const char* base_text, const char* job_info,
                const int32_t* kinds, const double* moves, int32_t count, double spindle_speed,
                double tool_number, double safe_z, bool extended, char* buf, int32_t cap,
                int32_t* out_len, int32_t* out_lines) {
  if (!arguments_ok(pp_text, kinds, moves, count, out_len, out_lines) ||
      !moves_finite(kinds, moves, count, spindle_speed, tool_number, safe_z, extended)) {
    return MT_EBADARGS;
  }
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
  job.extended = extended;
  return deliver(job, buf, cap, out_len, out_lines);
}

}  // namespace

extern "C" {

MT_API int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                                int32_t count, double spindle_speed, double tool_number,
                                double safe_z, char* buf, int32_t cap, int32_t* out_len,
                                int32_t* out_lines) {
  return run_job(pp_text, nullptr, nullptr, kinds, moves, count, spindle_speed, tool_number, safe_z,
                 false, buf, cap, out_len, out_lines);
}

MT_API int32_t mt_gcode_vectric_job(const char* pp_text, const char* base_text,
                                    const char* job_info, const int32_t* kinds,
                                    const double* moves, int32_t count, double spindle_speed,
                                    double tool_number, double safe_z, char* buf, int32_t cap,
                                    int32_t* out_len, int32_t* out_lines) {
  return run_job(pp_text, base_text, job_info, kinds, moves, count, spindle_speed, tool_number,
                 safe_z, true, buf, cap, out_len, out_lines);
}

}  // extern "C"
