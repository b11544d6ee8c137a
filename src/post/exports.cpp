// Exports of the post definition language: expression evaluation and the
// parse probe of a post text.
#include <string>
#include <string_view>

#include "frame/boundary.h"
#include "frame/text.h"
#include "post/expression.h"
#include "post/post_definition.h"
#include "post/post_summary.h"
#include "post/post_text.h"

extern "C" {

// Exposes the post language through two independent C entry points: one evaluates a single
// expression against the caller's names and values, the other parses a whole post text and returns
// probe numbers and a summary. Both check their required pointers before entering mt::guarded,
// which runs the actual work.
MT_API int32_t mt_cam_eval(const char* expr, const char* names, const double* values,
                           int32_t count, double* out) {
  if (expr == nullptr || out == nullptr) return MT_EBADARGS;
  return mt::guarded([&]() -> int32_t {
    mt::NumberTable table;
    if (count >= 1 && names != nullptr && values != nullptr) {
      const auto pieces = mt::split_lines(names, static_cast<size_t>(count));
      for (size_t i = 0; i < pieces.size(); ++i) {
        // Names are matched by position with values. Names that differ only in case share one key,
        // and the later value replaces the earlier.
        table.insert_or_assign(mt::upper_cased(pieces[i]), values[i]);
      }
    }
    *out = mt::evaluate_expression(mt::tokenize_expression(expr), table);
    return 0;
  });
}

MT_API int32_t mt_cam_parse_probe(const char* post_text, double* probe, int32_t probe_count,
                                  char* buf, int32_t cap, int32_t* out_len) {
  if (post_text == nullptr || probe == nullptr || out_len == nullptr ||
      probe_count < mt::kPostProbeCount) {
    return MT_EBADARGS;
  }
  return mt::guarded([&]() -> int32_t {
    const mt::PostDefinition def = mt::parse_post_definition(post_text);
    const std::string summary = mt::build_post_summary(def);
    mt::fill_post_probe(def, probe);
    // The probe is already filled here, even when delivering the text gives a negative code.
    const int32_t written = mt::deliver_text(summary, buf, cap, out_len);
    return written < 0 ? written : mt::kPostProbeCount;
  });
}

}  // extern "C"
