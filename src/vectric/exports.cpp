// mt_gcode_vectric: G-code from a toolpath with a Vectric-format post.
#include "frame/boundary.h"
#include "vectric/vectric_writer.h"

extern "C" {

MT_API int32_t mt_gcode_vectric(const char* pp_text, const int32_t* kinds, const double* moves,
                                int32_t count, double spindle_speed, double tool_number,
                                double safe_z, char* buf, int32_t cap, int32_t* out_len,
                                int32_t* out_lines) {
  if (pp_text == nullptr || out_len == nullptr || out_lines == nullptr ||
      !mt::array_ok(kinds, count) || !mt::array_ok(moves, count)) {
    return MT_EBADARGS;
  }
  return mt::guarded([&] {
    mt::VectricProgram program = mt::generate_vectric_program(
        pp_text, kinds, moves, count, spindle_speed, tool_number, safe_z);
    if (program.status != 0) return program.status;
    *out_lines = program.line_count;
    return mt::deliver_text(program.text, buf, cap, out_len);
  });
}

}  // extern "C"
