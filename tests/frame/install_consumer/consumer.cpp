// A C++ program of the installed library: the header compiles as C++ and
// its declarations link with C names; a context is made, packed and freed.
#include <moltracore.h>

#include <cstdio>
#include <memory>
#include <vector>

int main() {
  // Two 40 x 20 rectangles on a 50 x 50 sheet: one above the other.
  std::vector<int64_t> points = {0, 0, 40, 0, 40, 20, 0, 20};
  std::vector<int32_t> offsets = {0}, counts = {4};
  std::vector<int64_t> widths = {40}, heights = {20};
  std::unique_ptr<mt_nest, void (*)(mt_nest*)> nest(
      mt_nest_create(points.data(), offsets.data(), counts.data(), widths.data(), heights.data(),
                     1, 50, 50),
      mt_nest_destroy);
  if (!nest) return 1;
  std::vector<int32_t> candidates = {0, 0}, starts = {0, 0}, alternatives = {1, 1};
  std::vector<int32_t> part(2), sheet(2);
  std::vector<int64_t> x(2), y(2);
  int32_t placed = 0, sheets = 0;
  int32_t rc = mt_nest_pack(nest.get(), candidates.data(), starts.data(), alternatives.data(), 2,
                            0, part.data(), sheet.data(), x.data(), y.data(), &placed, &sheets);
  std::printf("%d placed on %d sheet, version %d\n", rc, sheets,
              mt_version() == MT_VERSION_NUMBER ? 1 : 0);
  return rc == 2 && sheets == 1 ? 0 : 1;
}
