// The bookmark store's fixed limits and the flags that hold from start-up. The store's arrays
// grow on demand up to number_of_bookmarks.
#pragma once

#include <cstdint>

namespace trevant {

struct BookmarkState {
  // Most bookmarks the store holds (a limit: the arrays grow up to it).
  static constexpr std::int64_t kNumberOfBookmarksLimit = 50000000;
  std::int64_t number_of_bookmarks = kNumberOfBookmarksLimit;
  int bookmark_fields = 2;        // start and stop per bookmark
  std::int64_t bookmark_index = 0;  // bookmarks in the store
  bool merging_bookmarks = false;
  bool saving_bookmarks_notification = false;
  int combined_analogue_local = 0;  // combined analogue channels of a VELM file
};

}  // namespace trevant
