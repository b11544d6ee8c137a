// mt_gcode_vectric and mt_gcode_vectric_job: any Vectric-format definition
// with any moves gives G-code by the buffer protocol, or MT_EKIND, or a
// refusal (MT_ETOOLCHANGE, MT_EFEED, MT_EMOVE, ...) with nothing written;
// the line count agrees with the text. An infinity or NaN where the call reads one gives
// MT_EBADARGS with nothing written, as does job information whose UNITS
// names no unit. Without job information the two
// exports agree, and a post that only names a base writes what the base
// writes.
#include <cmath>
#include <optional>

#include "fuzz_support.h"

namespace {

constexpr int32_t kFields = 8;
constexpr size_t kSmallProgram = 64 * 1024;

bool export_ready() {
  int32_t len = 0;
  int32_t lines = 0;
  return mt_gcode_vectric("", nullptr, nullptr, 0, 0, 0, 0, nullptr, 0, &len, &lines) !=
         MT_EINTERNAL;
}

// Whether the text holds the upper-case key in any letter case.
bool mentions(std::string_view text, std::string_view key) {
  for (size_t i = 0; i + key.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < key.size()) {
      char c = text[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != key[k]) break;
      ++k;
    }
    if (k == key.size()) return true;
  }
  return false;
}

// Whether the definition can set its line ending; without the key the
// lines end in CR LF.
bool may_set_line_ending(std::string_view text) {
  static constexpr std::string_view kKey = "LINE_ENDING";
  for (size_t i = 0; i + kKey.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < kKey.size()) {
      char c = text[i + k];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != kKey[k]) break;
      ++k;
    }
    if (k == kKey.size()) return true;
  }
  return false;
}

// Whether the scalars and every element the call reads are finite, by the
// header's table of move kinds: a tool change reads its spindle speed and
// tool number (and its laser power in the extended call), a rapid X, Y, Z, a
// feed X, Y, Z, F, an arc X, Y, Z, I, J, F (its direction takes any value),
// a dwell of the extended call its seconds; other kinds read nothing.
bool reads_finite(const std::vector<int32_t>& kinds, const std::vector<double>& moves,
                  const double scalars[3], bool extended) {
  for (int k = 0; k < 3; ++k)
    if (!std::isfinite(scalars[k])) return false;
  for (size_t i = 0; i < kinds.size(); ++i) {
    int32_t read = 0;
    switch (kinds[i]) {
      case 0: read = extended ? 3 : 2; break;
      case 1: read = 3; break;
      case 2: read = 4; break;
      case 3: read = 6; break;
      case 4: read = extended ? 1 : 0; break;
      default: break;
    }
    for (int32_t k = 0; k < read; ++k)
      if (!std::isfinite(moves[i * kFields + static_cast<size_t>(k)])) return false;
  }
  return true;
}

// A call that must refuse its arguments: MT_EBADARGS, nothing written.
template <typename Call>
void check_refused(Call&& call) {
  std::vector<char> buf(64, fuzz::kFill);
  int32_t len = fuzz::kUnset;
  int32_t lines = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(call(nullptr, 0, &len, &lines)) == MT_EBADARGS);
  FUZZ_CHECK(fuzz::checked(call(buf.data(), static_cast<int32_t>(buf.size()), &len, &lines)) ==
             MT_EBADARGS);
  FUZZ_CHECK(len == fuzz::kUnset && lines == fuzz::kUnset);
  FUZZ_CHECK(fuzz::all_equal(buf.data(), buf.size(), fuzz::kFill));
}

// Whether the definition may write the extents of the toolpath, which only
// the extended export fills in.
bool may_write_extents(std::string_view text) {
  return mentions(text, "MIN") || mentions(text, "MAX") || mentions(text, "LENGTH");
}

// The answers of a call that refuses what the definition cannot write (a
// tool change, feed, move or dwell, a missing base post, no post at all or
// a rotary one), with nothing written.
bool is_refusal(int32_t result) {
  return result == MT_ETOOLCHANGE || result == MT_ENOBASE || result == MT_EFEED ||
         result == MT_EMOVE || result == MT_EDWELL || result == MT_EPOST || result == MT_EROTARY;
}

// The program of one call by the buffer protocol, or nullopt when the call
// refuses the toolpath (a tool change, feed or base post the definition
// cannot give) and writes nothing.
template <typename Call>
std::optional<std::string> checked_program(Call&& call, std::string_view definition,
                                           int32_t* line_count) {
  {
    std::vector<char> buf(64, fuzz::kFill);
    int32_t len = fuzz::kUnset;
    int32_t lines = fuzz::kUnset;
    const int32_t first = fuzz::checked(call(nullptr, 0, &len, &lines));
    if (is_refusal(first)) {
      FUZZ_CHECK(len == fuzz::kUnset && lines == fuzz::kUnset);
      FUZZ_CHECK(fuzz::checked(call(buf.data(), static_cast<int32_t>(buf.size()), &len,
                                    &lines)) == first);
      FUZZ_CHECK(len == fuzz::kUnset && lines == fuzz::kUnset);
      FUZZ_CHECK(fuzz::all_equal(buf.data(), buf.size(), fuzz::kFill));
      return std::nullopt;
    }
  }
  int32_t lines = fuzz::kUnset;
  const fuzz::Delivered d =
      fuzz::check_text_protocol([&](char* buf, int32_t cap, int32_t* out_len) {
        int32_t got = fuzz::kUnset;
        const int32_t res = call(buf, cap, out_len, &got);
        if (fuzz::budget_refused()) return res;  // judged by the protocol check
        FUZZ_CHECK(got != fuzz::kUnset);
        FUZZ_CHECK(lines == fuzz::kUnset || lines == got);
        lines = got;
        return res;
      });

  // Every line is followed by a line ending of at least one byte.
  FUZZ_CHECK(lines >= 0);
  FUZZ_CHECK((lines == 0) == d.text.empty());
  FUZZ_CHECK(static_cast<size_t>(lines) <= d.text.size());
  if (!may_set_line_ending(definition)) {
    FUZZ_CHECK(fuzz::count_line_feeds(d.text) == lines);
    FUZZ_CHECK(d.text.empty() ||
               (d.text.size() >= 2 && d.text.substr(d.text.size() - 2) == "\r\n"));
    for (size_t i = 0; i < d.text.size(); ++i)
      if (d.text[i] == '\n') FUZZ_CHECK(i > 0 && d.text[i - 1] == '\r');
  }
  *line_count = lines;
  return d.text;
}

// What one call gave: its result, and the program with its line count
// when it succeeded (nothing written otherwise).
struct Outcome {
  int32_t result = fuzz::kUnset;
  std::string text;
  int32_t lines = fuzz::kUnset;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// One call with room for `room` bytes. With `units_given` the job
// information holds a UNITS line, and a value that names no unit is a bad
// argument (MT_EBADARGS, nothing written).
template <typename Call>
Outcome call_once(Call&& call, size_t room, bool units_given = false) {
  std::vector<char> buf(room + fuzz::kGuard, fuzz::kFill);
  int32_t len = fuzz::kUnset;
  Outcome o;
  o.result = fuzz::checked(call(buf.data(), static_cast<int32_t>(room), &len, &o.lines));
  if (o.result >= 0) {
    FUZZ_CHECK(len == o.result && static_cast<size_t>(len) < room);
    FUZZ_CHECK(buf[static_cast<size_t>(len)] == '\0');
    FUZZ_CHECK(fuzz::all_equal(buf.data() + len + 1, fuzz::kGuard, fuzz::kFill));
    o.text.assign(buf.data(), static_cast<size_t>(len));
  } else if (o.result != MT_EBUFS) {
    FUZZ_CHECK(is_refusal(o.result) || (units_given && o.result == MT_EBADARGS));
    FUZZ_CHECK(len == fuzz::kUnset && o.lines == fuzz::kUnset);
    FUZZ_CHECK(fuzz::all_equal(buf.data(), buf.size(), fuzz::kFill));
  }
  return o;
}

// A call with as much room as the reference program needs: the same
// outcome when the call should give the same program.
template <typename Call>
Outcome call_like(Call&& call, const Outcome& reference, bool units_given = false) {
  return call_once(call, reference.result >= 0 ? reference.text.size() + 1 : 64, units_given);
}

// A sizing call, then one with the room it asked for (`units_given` as for
// call_once).
template <typename Call>
Outcome call_sized(Call&& call, bool units_given = false) {
  int32_t len = fuzz::kUnset;
  int32_t lines = fuzz::kUnset;
  const int32_t sizing = fuzz::checked(call(nullptr, 0, &len, &lines));
  if (sizing != MT_EBUFS) {
    FUZZ_CHECK(is_refusal(sizing) || (units_given && sizing == MT_EBADARGS));
    FUZZ_CHECK(len == fuzz::kUnset && lines == fuzz::kUnset);
    return Outcome{sizing, {}, fuzz::kUnset};
  }
  FUZZ_CHECK(len >= 0 && lines >= 0);
  const Outcome o = call_once(call, static_cast<size_t>(len) + 1);
  FUZZ_CHECK(o.result == len && o.lines == lines);
  return o;
}

// Input: definition NUL, then spindle speed, tool number, safe Z, the
// moves and job information (the rest of the input) in the tail.
void test_input(const uint8_t* data, size_t size) {
  static const bool ready = export_ready();
  FUZZ_CHECK(ready);  // a trivial call must work before any other

  const fuzz::Split in = fuzz::split_input(data, size, 1);
  const char* pp = in.texts[0].c_str();
  fuzz::Reader r(in.tail, in.tail_size);
  const double spindle = r.value();
  const double tool = r.value();
  const double safe_z = r.value();
  const int32_t count = r.count(16);
  std::vector<int32_t> kinds(static_cast<size_t>(count));
  std::vector<double> moves(static_cast<size_t>(count) * kFields);
  bool known = true;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t b = r.byte();
    const int32_t kind = b < 240 ? b % 4 : static_cast<int32_t>(b) - 245;
    kinds[static_cast<size_t>(i)] = kind;
    if (kind < 0 || kind > 3) known = false;
    for (int32_t k = 0; k < kFields - 1; ++k)
      moves[static_cast<size_t>(i * kFields + k)] = r.value();
    moves[static_cast<size_t>(i * kFields + kFields - 1)] = __builtin_nan("");
  }
  const int32_t* kp = kinds.empty() ? nullptr : kinds.data();
  const double* mp = moves.empty() ? nullptr : moves.data();
  const double scalars[3] = {spindle, tool, safe_z};
  const bool plain_finite = reads_finite(kinds, moves, scalars, false);
  const bool job_finite = reads_finite(kinds, moves, scalars, true);

  auto plain = [&](const char* definition) {
    return [=](char* buf, int32_t cap, int32_t* out_len, int32_t* out_lines) {
      return mt_gcode_vectric(definition, kp, mp, count, spindle, tool, safe_z, buf, cap,
                              out_len, out_lines);
    };
  };
  // The extended export, with the definition as its own base and some job
  // information.
  static const char* const kJob = "DATE=2026-01-02\nTOOLNAME=6 mm end mill\nTOOLNAME:2=V-bit\n";
  auto extended = [&](char* buf, int32_t cap, int32_t* out_len, int32_t* out_lines) {
    return mt_gcode_vectric_job(pp, pp, kJob, kp, mp, count, spindle, tool, safe_z, buf, cap,
                                out_len, out_lines);
  };

  // The finite check comes with the other argument checks, before the kinds
  // are looked at.
  if (!job_finite) check_refused(extended);
  if (!plain_finite) {
    check_refused(plain(pp));
    return;
  }

  if (!known) {
    std::vector<char> buf(64, fuzz::kFill);
    int32_t len = fuzz::kUnset;
    int32_t lines = fuzz::kUnset;
    FUZZ_CHECK(fuzz::checked(mt_gcode_vectric(pp, kp, mp, count, spindle, tool, safe_z, buf.data(),
                                              static_cast<int32_t>(buf.size()), &len, &lines)) ==
               MT_EKIND);
    FUZZ_CHECK(len == fuzz::kUnset && lines == fuzz::kUnset);
    FUZZ_CHECK(fuzz::all_equal(buf.data(), buf.size(), fuzz::kFill));
    return;
  }

  int32_t lines = fuzz::kUnset;
  const std::optional<std::string> program = checked_program(plain(pp), in.texts[0], &lines);

  // The other calls are checked with one call each (a program may hold many
  // thousand chords, so the full protocol runs once per input).
  // A byte order mark put in front of a definition that has none changes
  // nothing.
  static const std::string kMark = "\xEF\xBB\xBF";
  if (in.texts[0].compare(0, kMark.size(), kMark) != 0) {
    const std::string marked = kMark + in.texts[0];
    const size_t room = program ? program->size() + 1 : 64;
    std::vector<char> again(room, fuzz::kFill);
    int32_t marked_len = fuzz::kUnset;
    int32_t marked_lines = fuzz::kUnset;
    const int32_t res = fuzz::checked(mt_gcode_vectric(marked.c_str(), kp, mp, count, spindle, tool,
                                                       safe_z, again.data(),
                                                       static_cast<int32_t>(room), &marked_len,
                                                       &marked_lines));
    if (program) {
      FUZZ_CHECK(res == static_cast<int32_t>(program->size()));
      FUZZ_CHECK(marked_lines == lines);
      FUZZ_CHECK(std::string(again.data(), program->size()) == *program);
    } else {
      FUZZ_CHECK(is_refusal(res));
      FUZZ_CHECK(marked_len == fuzz::kUnset && marked_lines == fuzz::kUnset);
    }
  }

  // The extended export: a length, then the text of that length and line
  // count.
  if (job_finite) {
    int32_t job_len = fuzz::kUnset;
    int32_t job_lines = fuzz::kUnset;
    const int32_t sizing = fuzz::checked(extended(nullptr, 0, &job_len, &job_lines));
    if (sizing == MT_EBUFS) {
      FUZZ_CHECK(job_len >= 0 && job_lines >= 0 && job_lines <= job_len);
      std::vector<char> buf(static_cast<size_t>(job_len) + 1 + fuzz::kGuard, fuzz::kFill);
      int32_t len2 = fuzz::kUnset;
      int32_t lines2 = fuzz::kUnset;
      FUZZ_CHECK(fuzz::checked(extended(buf.data(), job_len + 1, &len2, &lines2)) == job_len);
      FUZZ_CHECK(len2 == job_len && lines2 == job_lines);
      FUZZ_CHECK(buf[static_cast<size_t>(job_len)] == '\0');
      FUZZ_CHECK(std::strlen(buf.data()) == static_cast<size_t>(job_len));
      FUZZ_CHECK(fuzz::all_equal(buf.data() + job_len + 1, fuzz::kGuard, fuzz::kFill));
    } else {
      FUZZ_CHECK(is_refusal(sizing));
      FUZZ_CHECK(job_len == fuzz::kUnset && job_lines == fuzz::kUnset);
    }
  }

  // Further checks of the extended export, where it takes the arguments.
  if (job_finite) {
    // Programs of many thousand chords are left to the checks above: each
    // further call would cost as much again.
    const bool small = !program || program->size() <= kSmallProgram;
    bool laser = false;
    for (int32_t i = 0; i < count; ++i)
      if (kinds[static_cast<size_t>(i)] == 0 && moves[static_cast<size_t>(i * kFields + 2)] > 0)
        laser = true;
    int32_t base_len = fuzz::kUnset;
    int32_t base_lines = fuzz::kUnset;
    const bool names_base = !program && plain(pp)(nullptr, 0, &base_len, &base_lines) == MT_ENOBASE;
    auto job = [&](const char* definition, const char* base, const char* info) {
      return [=](char* buf, int32_t cap, int32_t* out_len, int32_t* out_lines) {
        return mt_gcode_vectric_job(definition, base, info, kp, mp, count, spindle, tool, safe_z,
                                    buf, cap, out_len, out_lines);
      };
    };
    if (small && !laser && !names_base) {
      const Outcome reference =
          program ? Outcome{static_cast<int32_t>(program->size()), *program, lines} : Outcome{};
      const Outcome same = program && !may_write_extents(in.texts[0])
                               ? call_like(job(pp, nullptr, nullptr), reference)
                               : call_sized(job(pp, nullptr, nullptr));
      FUZZ_CHECK((same.result >= 0) == program.has_value());
      if (program && !may_write_extents(in.texts[0])) FUZZ_CHECK(same == reference);
      static const std::string kChild = "POST_BASE = \"base.pp\"\n";
      FUZZ_CHECK(call_like(job(kChild.c_str(), pp, ""), same) == same);
    }

    // Job information from the rest of the input, and the same written
    // untidily: names in capitals, blanks around names and values, lines
    // ending in CR LF. Names are case-blind and both are trimmed, so the
    // program is the same.
    const std::string info = r.rest(512);
    std::string untidy;
    size_t start = 0;
    while (start <= info.size()) {
      size_t end = info.find('\n', start);
      if (end == std::string::npos) end = info.size();
      const std::string line = info.substr(start, end - start);
      const size_t eq = line.find('=');
      if (eq == std::string::npos) {
        untidy += line;
      } else {
        std::string name = line.substr(0, eq);
        for (char& c : name)
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        untidy += " " + name + " =\t" + line.substr(eq + 1) + " \r";
      }
      if (end < info.size()) untidy += '\n';
      start = end + 1;
    }
    // A UNITS value that names no unit (the job information is not post
    // text: a quoted "MM" is no unit) is a bad argument, refused before the
    // post and the kinds are looked at; a good UNITS given after it, the
    // last one counting, takes the refusal away.
    const bool units_given = mentions(info, "UNITS");
    if (small && !names_base) {
      const Outcome tidy = call_sized(job(pp, nullptr, info.c_str()), units_given);
      FUZZ_CHECK(call_like(job(pp, nullptr, untidy.c_str()), tidy, units_given) == tidy);
      if (tidy.result == MT_EBADARGS) {
        const std::string mended = std::string(info.c_str()) + "\nUNITS=MM";
        int32_t mended_len = fuzz::kUnset;
        int32_t mended_lines = fuzz::kUnset;
        FUZZ_CHECK(fuzz::checked(job(pp, nullptr, mended.c_str())(nullptr, 0, &mended_len,
                                                                  &mended_lines)) != MT_EBADARGS);
      }
    }
  }

  // A negative count is a bad argument and writes nothing.
  int32_t len = fuzz::kUnset;
  int32_t n = fuzz::kUnset;
  FUZZ_CHECK(fuzz::checked(mt_gcode_vectric(pp, kp, mp, -1, spindle, tool, safe_z, nullptr, 0, &len,
                                            &n)) == MT_EBADARGS);
  FUZZ_CHECK(len == fuzz::kUnset && n == fuzz::kUnset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::run(test_input, data, size);
}
