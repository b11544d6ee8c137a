#include "esicup_reader.h"

namespace moltra {

bool is_benchmark_instance(const Json& root) {
  return root.is_object() && root.contains("items") && !root.contains("parts");
}

NestJob read_benchmark_instance(const Json& root, const JsonReader& reader) {
  NestJob job;
  job.file = reader.file;
  // A fixed scale, so that figures of these instances stay comparable
  // from run to run; --scale sets another.
  job.scale = benchmark_default_scale;
  job.scale_given = true;
  reader.accept(root, "", {"name"});  // the instance's name, for people
  if (const Json* h = reader.optional_member(root, "strip_height", "")) {
    job.sheet_height = reader.positive_number(*h, "strip_height");
    job.strip = true;
  }
  const Json& items = reader.array(reader.member(root, "items", ""), "items");
  if (items.empty()) reader.fail("items", "lists no item");
  for (size_t i = 0; i < items.size(); ++i) {
    std::string where = "items[" + std::to_string(i) + "]";
    const Json& item = items[i];
    JobPart part;
    reader.accept(item, where, {"dxf"});  // the drawing the shape came from
    if (const Json* id = reader.optional_member(item, "id", where)) {
      part.name = "item" + reader.text(*id, where + ".id");
      part.id = reader.id(*id, where + ".id");
    } else {
      part.name = "item" + std::to_string(i);
    }
    part.quantity = reader.integer(reader.member(item, "demand", where), where + ".demand");
    if (part.quantity < 0) reader.fail(where + ".demand", "must not be negative");
    if (part.quantity > 1000000) reader.fail(where + ".demand", "is too large (at most 1000000)");
    if (const Json* o = reader.optional_member(item, "allowed_orientations", where)) {
      const Json& list = reader.array(*o, where + ".allowed_orientations");
      if (!list.empty()) {
        part.rotations.clear();
        for (size_t k = 0; k < list.size(); ++k)
          part.rotations.push_back(reader.number(
              list[k], where + ".allowed_orientations[" + std::to_string(k) + "]"));
      }
    }
    const Json& shape = reader.member(item, "shape", where);
    std::string type = reader.text(reader.member(shape, "type", where + ".shape"), where + ".shape.type");
    if (type != "simple_polygon")
      reader.fail(where + ".shape.type", "\"" + type + "\" is not supported (only simple_polygon)");
    part.outline = clean_outline(reader.points(reader.member(shape, "data", where + ".shape"),
                                               where + ".shape.data"),
                                 reader, where + ".shape.data");
    job.parts.push_back(std::move(part));
  }
  return job;
}

}  // namespace moltra
