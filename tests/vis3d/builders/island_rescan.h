// Islands of a marked grid numbered by re-scanning: every marked bin without a number starts an
// island, and passes over the whole grid grow it by the 8 neighbours of its bins until a pass
// adds none. The plain way the histogram's breadth-first fill replaces; the tests compare the two
// and the benchmark times both.
#pragma once

#include <cstdint>
#include <vector>

namespace trevant::test {

inline std::vector<std::int32_t> islands_by_rescanning(const std::vector<std::int32_t>& mask, int bins_x, int bins_y,
                                                       int& islands) {
  std::vector<std::int32_t> id(mask.size(), 0);
  auto marked_free = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < bins_x && y < bins_y && mask[y * bins_x + x] != 0 && id[y * bins_x + x] == 0;
  };
  std::int32_t next = 2;
  for (int y0 = 0; y0 < bins_y; ++y0)
    for (int x0 = 0; x0 < bins_x; ++x0) {
      if (!marked_free(x0, y0)) continue;
      id[y0 * bins_x + x0] = next;
      for (bool grew = true; grew;) {
        grew = false;
        for (int y = 0; y < bins_y; ++y)
          for (int x = 0; x < bins_x; ++x) {
            if (id[y * bins_x + x] != next) continue;
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx)
                if (marked_free(x + dx, y + dy)) {
                  id[(y + dy) * bins_x + x + dx] = next;
                  grew = true;
                }
          }
      }
      ++next;
    }
  islands = next - 2;
  return id;
}

}  // namespace trevant::test
