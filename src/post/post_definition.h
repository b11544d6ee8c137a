// The parsed form of a post definition of the library's own language: its
// numbered sections, the numbered settings, the modal word sets, the
// variables of section 1000, the drill cycle table and the tool length flag.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// A string variable of section 1000; `name` keeps the letters it was first
// written with.
struct StringVar {
  std::string name;
  std::string value;
};

// A number variable of section 1000; `name` keeps the letters it was first
// written with.
struct NumberVar {
  std::string name;
  double value = 0.0;
};

// A section that holds a canned drill cycle.
struct DrillCycle {
  int32_t section = 0;       // the section that holds the cycle
  int32_t next_section = 0;  // the section of the following positions, or 0
  std::string code;          // "G" and two digits, such as "G81"
  int32_t retract_mode = -1;  // 1 for G99, 0 for G98, -1 for neither
};

struct PostDefinition {
  // Section number to its raw lines in text order, without line ends.
  std::map<int32_t, std::vector<std::string>> sections;
  int32_t coord_decimals = 3;       // 722
  int32_t int_721 = 0;              // 721
  int32_t feed_decimals = 0;        // 752
  int32_t spindle_decimals = 0;     // 742
  char decimal_separator = '.';     // 515
  bool plus_sign = false;           // 510
  double feed_max = 0.0;            // 753
  double spindle_max = 0.0;         // 743
  double feed_step = 0.0;           // 755
  double spindle_step = 0.0;        // 745
  int32_t line_numbering = -1;      // 710
  int32_t line_number_digits = 0;   // 711
  int32_t line_number_start = 1;    // 715
  int32_t line_number_step = 1;     // 716
  bool flag_530 = false;            // 530
  double real_532 = 0.0;            // 532
  bool flag_525 = false;            // 525
  bool has_50_and_60 = false;       // both 50 and 60 have a value line
  bool tool_length_in_20_21 = false;  // G43/G44 in section 20 or else 21
  // Upper-case words, no duplicates, byte-wise order (500, 502, 504).
  std::set<std::string> motion_words;
  std::set<std::string> abs_words;
  std::set<std::string> incr_words;
  // Section 1000, in order of first declaration.
  std::vector<StringVar> string_vars;
  std::vector<NumberVar> number_vars;
  // Ascending by section, at most one entry per section.
  std::vector<DrillCycle> drill_cycles;
};

// Parses a whole post text. Never fails: unknown content is ignored and
// every setting has a default. A UTF-8 byte order mark at the very start is
// skipped.
PostDefinition parse_post_definition(std::string_view text);


// A line of a section that, cut at its comment and trimmed, is not empty and
// does not start with "$".
bool is_content_line(std::string_view line);

// The first content line of section n, cut and trimmed; empty when there is
// none.
std::string section_value_line(const PostDefinition& def, int32_t n);

// Whether section n has a content line.
bool section_has_value(const PostDefinition& def, int32_t n);

// All content lines of section n, cut and trimmed, joined by line feeds.
std::string section_text(const PostDefinition& def, int32_t n);

}  // namespace mt
