#include "near_names.h"

#include <algorithm>

namespace moltra {

size_t edit_distance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::string nearest_name(const std::string& given, const std::vector<std::string>& known,
                         size_t below) {
  std::string best_name;
  size_t best = below;
  for (const std::string& name : known) {
    size_t d = edit_distance(given, name);
    if (d < best) {
      best = d;
      best_name = name;
    }
  }
  return best_name;
}

}  // namespace moltra
