// The summary text and probe values of a post that the host inspects.
#include "post/post_summary.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/number_format.h"
#include "post/post_text.h"

namespace mt {
namespace {

// Turns a parsed post definition into two views for the host: a labelled text and a flat array of
// doubles. The text grows in one string, which append_list and the callbacks given to it both
// write to, so labels, separators and items land in call order. Variables pass through
// sorted_by_name first, which makes their lines independent of the order of declaration.
constexpr int32_t kNumberVarDecimals = 6;

// Appends label and the items, each written by `write`, with the separator
// between them.
template <typename Items, typename Write>
void append_list(std::string& out, std::string_view label, const Items& items, char separator,
                 Write&& write) {
  // The label is written before the loop, so an empty collection still yields its line, such as
  // "ABS=" with nothing after it. Each label but the first brings its own leading line feed, so
  // none is added at the end.
  out += label;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += separator;
    write(item);
    first = false;
  }
}

// Variables by upper-cased name in byte order; names are unique that way.
template <typename Var>
std::vector<std::pair<std::string, const Var*>> sorted_by_name(const std::vector<Var>& vars) {
  std::vector<std::pair<std::string, const Var*>> sorted;
  sorted.reserve(vars.size());
  // The pointers refer to elements of the caller's vector, so the result must be used before that
  // vector changes or goes away. Upper-casing the key puts "alpha" before "Beta"; in plain byte
  // order the lower-case name would come last.
  for (const Var& var : vars) sorted.emplace_back(upper_cased(var.name), &var);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return sorted;
}

}  // namespace

std::string build_post_summary(const PostDefinition& def) {
  std::string out;
  append_list(out, "SEC=", def.sections, ',',
              [&](const auto& entry) { out += std::to_string(entry.first); });
  const auto word = [&](const std::string& w) { out += w; };
  append_list(out, "\nMOTION=", def.motion_words, ',', word);
  append_list(out, "\nABS=", def.abs_words, ',', word);
  append_list(out, "\nINCR=", def.incr_words, ',', word);
  append_list(out, "\nSVAR=", sorted_by_name(def.string_vars), ';', [&](const auto& entry) {
    out += entry.first;
    out += '=';
    out += entry.second->value;
  });
  append_list(out, "\nNVAR=", sorted_by_name(def.number_vars), ';', [&](const auto& entry) {
    out += entry.first;
    out += '=';
    out += format_fixed(entry.second->value, 1, kNumberVarDecimals);
  });
  append_list(out, "\nDRILL=", def.drill_cycles, ';', [&](const DrillCycle& cycle) {
    out += std::to_string(cycle.section);
    out += ':';
    out += std::to_string(cycle.next_section);
    out += ':';
    out += cycle.code;
    out += ':';
    // Any mode other than 1 or 0 is written as "-". Section 1081 with no following section, code
    // G81 and mode 1 reads "1081:0:G81:1".
    out += cycle.retract_mode == 1 ? "1" : cycle.retract_mode == 0 ? "0" : "-";
  });
  return out;
}

// A value is known to the reader only by its index, so reordering these lines changes what the
// host sees, and an added value also needs a larger kPostProbeCount. The array must have room for
// all of them; nothing here checks it.
void fill_post_probe(const PostDefinition& def, double* probe) {
  const auto flag = [](bool b) { return b ? 1.0 : 0.0; };
  const auto count = [](size_t n) { return static_cast<double>(n); };
  probe[0] = count(def.sections.size());
  probe[1] = def.coord_decimals;
  probe[2] = def.int_721;
  probe[3] = def.feed_decimals;
  probe[4] = def.spindle_decimals;
  // The separator travels as its byte code, 46 for a point. Going through unsigned char keeps
  // bytes above 127 positive where char is signed.
  probe[5] = static_cast<unsigned char>(def.decimal_separator);
  probe[6] = flag(def.plus_sign);
  probe[7] = def.feed_max;
  probe[8] = def.spindle_max;
  probe[9] = def.feed_step;
  probe[10] = def.spindle_step;
  probe[11] = def.line_numbering;
  probe[12] = def.line_number_digits;
  probe[13] = def.line_number_start;
  probe[14] = def.line_number_step;
  probe[15] = flag(def.flag_530);
  probe[16] = def.real_532;
  probe[17] = flag(def.flag_525);
  probe[18] = flag(def.has_50_and_60);
  probe[19] = count(def.motion_words.size());
  probe[20] = count(def.abs_words.size());
  probe[21] = count(def.incr_words.size());
  probe[22] = count(def.string_vars.size());
  probe[23] = count(def.number_vars.size());
  probe[24] = count(def.drill_cycles.size());
}

}  // namespace mt
