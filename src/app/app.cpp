/*
 * Makes the App's large 3-D text and capture buffers on first use and reports failures to the
 * user: each ensure_* call sizes its vectors through ensure_size, which on std::bad_alloc frees
 * the vector, writes a console line, shows the allocation message and returns false.
 */
#include "app/app.h"

#include <new>
#include <string>

namespace trevant {

namespace {

template <class V>
bool ensure_size(App& app, V& array, std::size_t n, const char* name) {
  if (array.size() == n) return true;
  try {
    array.assign(n, {});
    return true;
  } catch (const std::bad_alloc&) {
    // Giving back the capacity leaves size 0, so the next ensure_* call tries the allocation again
    // instead of taking the size test's early return.
    array.clear();
    array.shrink_to_fit();
    app.console.write_line(std::string("Memory allocation error: ") + name);
    app.dialogs.message(std::string(kConstructorAllocationMessage) + name);
    return false;
  }
}

}  // namespace

bool App::ensure_alpha_numeric_draw_list() {
  auto& a = constructor_arrays;
  return ensure_size(*this, a.alpha_numeric_draw_list, ConstructorArrays::kAlphaNumericDrawListSize,
                     "alpha_numeric_draw_list") &&
         ensure_size(*this, a.alpha_numeric_draw_list_strips, ConstructorArrays::kAlphaNumericDrawListSize,
                     "alpha_numeric_draw_list_strips");
}

bool App::ensure_pixels() {
  return ensure_size(*this, constructor_arrays.pixels, ConstructorArrays::kPixelsSize, "pixels");
}

void App::report_layout_failure(std::string_view what) {
  console.write_line(what);
  dialogs.message(std::string(what), "Pause");
}

}  // namespace trevant
