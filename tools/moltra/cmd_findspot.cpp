// moltra findspot JOB.json: where one more item rests among the boxes of a
// container (mt_findspot).
#include <cmath>
#include <cstdio>

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "json_input.h"
#include "json_output.h"
#include "moltracore.h"

namespace moltra {

namespace {

const char* const findspot_usage =
    "moltra findspot JOB.json [--mode N] [--only-item I] [--out OUT.json]";

// A box field given as an object member or by its place in an array.
const char* const box_fields[8] = {"x",      "y",      "z",          "size_x",
                                   "size_y", "size_z", "load_limit", "load"};
const char* const size_fields[3] = {"size_x", "size_y", "size_z"};

// With no load limit given a box carries anything.
constexpr double unlimited_load = 1e300;

// Appends exactly `count` numbers to `out`, whether the record is an array or an object, so
// callers can treat `out` as a flat table with a fixed stride. The first `required` fields must be
// present; later ones fall back to `defaults` at the same index. A box given as six numbers
// therefore ends with load_limit 1e300 and load 0.
void read_record(const JsonReader& reader, const Json& value, const std::string& where,
                 const char* const* fields, size_t count, size_t required, const double* defaults,
                 std::vector<double>& out) {
  if (value.is_array()) {
    // An array may stop early only after the required part, because its values are matched by
    // position and a gap could not be expressed.
    if (value.size() < required || value.size() > count)
      reader.fail(where, "must hold " + std::to_string(required) +
                             (required == count ? "" : " to " + std::to_string(count)) +
                             " numbers, not " + std::to_string(value.size()));
    for (size_t i = 0; i < count; ++i)
      out.push_back(i < value.size() ? reader.number(value[i], where + "[" + std::to_string(i) + "]")
                                     : defaults[i]);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const Json* field = reader.optional_member(value, fields[i], where);
    if (field == nullptr && i < required) reader.fail(where + "." + fields[i], "missing");
    out.push_back(field != nullptr ? reader.number(*field, where + "." + fields[i]) : defaults[i]);
  }
}

}  // namespace

// Reads and checks the whole job, flattens it into arrays of doubles, makes one library call and
// writes the answer as JSON. Finding no spot is a normal result: "found" is false and the status
// is still exit_ok.
int run_findspot(const Words& words) {
  Args args = parse_args("findspot", words, {{"--mode", true}, {"--only-item", true}, {"--out", true}});
  expect_positional(args, 1, 1, findspot_usage);
  const std::string& path = args.positional[0];
  Json root = load_json_file(path);
  JsonReader reader{path};
  if (!root.is_object()) reader.fail("top level", "must be an object");

  std::vector<double> container;
  {
    // Never read, since all three fields are required; it only fills the defaults parameter.
    const double none[3] = {0, 0, 0};
    const char* const axes[3] = {"x", "y", "z"};
    read_record(reader, reader.member(root, "container", ""), "container", axes, 3, 3, none, container);
    // Written as a negated comparison so that NaN is refused as well; the size checks further down
    // do the same.
    for (size_t i = 0; i < 3; ++i)
      if (!(container[i] > 0)) reader.fail(std::string("container.") + axes[i], "must be above 0");
  }

  std::vector<double> boxes;
  if (const Json* list = reader.optional_member(root, "boxes", "")) {
    const double defaults[8] = {0, 0, 0, 0, 0, 0, unlimited_load, 0};
    const Json& array = reader.array(*list, "boxes");
    for (size_t i = 0; i < array.size(); ++i)
      read_record(reader, array[i], "boxes[" + std::to_string(i) + "]", box_fields, 8, 6, defaults, boxes);
  }
  // Each box takes eight doubles in the order of box_fields, and the loops below step through the
  // table by that stride.
  auto box_count = static_cast<int32_t>(boxes.size() / 8);
  for (size_t b = 0; b < boxes.size(); b += 8) {
    std::string where = "boxes[" + std::to_string(b / 8) + "].";
    // Fields 3 to 5 are the sizes, 6 and 7 the load limit and load. The position in fields 0 to 2
    // is not range-checked, and a load limit of 0 is accepted.
    for (size_t f = 3; f < 6; ++f)
      if (!(boxes[b + f] > 0)) reader.fail(where + box_fields[f], "must be above 0");
    for (size_t f = 6; f < 8; ++f)
      if (boxes[b + f] < 0) reader.fail(where + box_fields[f], "must not be negative");
  }

  std::vector<double> items;
  {
    const double none[3] = {0, 0, 0};
    const Json& array = reader.array(reader.member(root, "items", ""), "items");
    if (array.empty()) reader.fail("items", "lists no item size");
    for (size_t i = 0; i < array.size(); ++i)
      read_record(reader, array[i], "items[" + std::to_string(i) + "]", size_fields, 3, 3, none, items);
  }
  auto item_count = static_cast<int32_t>(items.size() / 3);
  // The flat index is turned back into a name for the message: i = 7 gives items[2].size_y, from 7
  // / 3 and 7 % 3.
  for (size_t i = 0; i < items.size(); ++i)
    if (!(items[i] > 0))
      reader.fail("items[" + std::to_string(i / 3) + "]." + size_fields[i % 3], "must be above 0");

  std::vector<double> candidates;
  // A list in the job replaces the generated corners entirely. An empty list stays empty and
  // reaches the library as a null pointer with count 0.
  if (const Json* list = reader.optional_member(root, "candidates", "")) {
    for (const auto& [x, y] : reader.points(*list, "candidates")) {
      candidates.push_back(x);
      candidates.push_back(y);
    }
  } else {
    // The corner of the container and, beside and on each box, its corners.
    auto add = [&candidates](double x, double y) {
      // Compares exactly, so only identical points are dropped; nearly equal ones remain. The scan
      // covers all earlier points, so the work grows with the square of the box count.
      for (size_t i = 0; i < candidates.size(); i += 2)
        if (candidates[i] == x && candidates[i + 1] == y) return;
      candidates.push_back(x);
      candidates.push_back(y);
    };
    add(0, 0);
    // Each box offers its own corner and the ones just past it along x and y. A 4 by 3 box at (0,
    // 0) adds (4, 0) and (0, 3), its own corner being there already. With n boxes there are at
    // most 3n + 1 candidates.
    for (size_t b = 0; b < boxes.size(); b += 8) {
      add(boxes[b], boxes[b + 1]);
      add(boxes[b] + boxes[b + 3], boxes[b + 1]);
      add(boxes[b], boxes[b + 1] + boxes[b + 4]);
    }
  }
  auto candidate_count = static_cast<int32_t>(candidates.size() / 2);

  // By default the item weighs nothing and min_support is at the top of its range, 1.
  double weight = 0, min_support = 1;
  if (const Json* w = reader.optional_member(root, "weight", "")) weight = reader.number(*w, "weight");
  if (const Json* s = reader.optional_member(root, "min_support", ""))
    min_support = reader.number(*s, "min_support");
  if (weight < 0) reader.fail("weight", "must not be negative");
  if (!(min_support >= 0 && min_support <= 1)) reader.fail("min_support", "must be 0 to 1");
  // The job's values are bad input; the same values as options a bad command line.
  int64_t mode = 0, only_item = -1;
  auto item_range = [item_count](int64_t i) {
    return std::to_string(i) + " is not below the " + std::to_string(item_count) + " item sizes";
  };
  if (const Json* m = reader.optional_member(root, "mode", "")) {
    mode = reader.integer(*m, "mode");
    if (mode < 0 || mode > 2) reader.fail("mode", "must be 0, 1 or 2, not " + std::to_string(mode));
  }
  if (const Json* o = reader.optional_member(root, "only_item", "")) {
    only_item = reader.integer(*o, "only_item");
    if (only_item >= item_count) reader.fail("only_item", item_range(only_item));
  }
  reader.reject_unknown_keys();
  if (auto m = args.integer("--mode")) {
    mode = *m;
    if (mode < 0 || mode > 2) fail_usage("findspot: --mode must be 0, 1 or 2, not " + std::to_string(mode));
  }
  if (auto o = args.integer("--only-item")) {
    only_item = *o;
    if (only_item >= item_count) fail_usage("findspot: --only-item " + item_range(only_item));
  }
  // Any negative number means no restriction to one item and is folded into -1. With the upper
  // check above, this keeps the value within int32_t for the cast in the call.
  if (only_item < 0) only_item = -1;

  // Filled by the library when a spot is found: the item index first, then x, y and z.
  double out[4] = {0, 0, 0, 0};
  int32_t rc = mt_findspot(boxes.empty() ? nullptr : boxes.data(), box_count,
                           candidates.empty() ? nullptr : candidates.data(), candidate_count,
                           items.data(), item_count, static_cast<int32_t>(only_item), weight,
                           container[0], container[1], container[2], min_support,
                           static_cast<int32_t>(mode), out);
  if (rc < 0) fail_library("mt_findspot", rc);
  // Only 0 and 1 are understood as answers, so a larger result is reported as a library failure
  // too, with the "unexpected result" text.
  if (rc > 1) fail_library("mt_findspot", rc);

  OrderedJson result = {{"job", path}, {"found", rc == 1}};
  if (rc == 1) {
    double index = out[0];
    // The index arrives as a double. It must be whole and in range before the cast, because it
    // then selects three entries of items; NaN fails the first comparison.
    if (!(index >= 0 && index < item_count && index == std::floor(index)))
      throw CliError(exit_library, "library call mt_findspot returned an unknown item index");
    auto i = static_cast<size_t>(index);
    result["item"] = i;
    result["x"] = json_number(out[1]);
    result["y"] = json_number(out[2]);
    result["z"] = json_number(out[3]);
    // The size is copied from the job's own table: item 2 starts at items[6].
    result["size"] = {json_number(items[3 * i]), json_number(items[3 * i + 1]), json_number(items[3 * i + 2])};
  }
  result["candidates_tried"] = candidate_count;
  std::string text = result_text(result);
  // Without --out the path is "-" and the text is handed over once, to write_outputs. With a file
  // path it is written there first and then to stdout as well.
  std::string out_path = args.text("--out").value_or("-");
  write_outputs({{out_path, text}});
  if (out_path != "-") write_stdout(text);
  return exit_ok;
}

}  // namespace moltra
