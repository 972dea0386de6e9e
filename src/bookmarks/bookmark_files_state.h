// Controls of the bookmark file operations, the store operations of the Bookmarks page (merge,
// autocreation, deletes, the non-bookmarked export), the whole-file marked-event and bitwise
// files of the Marked Events page,. Placed by
// bookmark_files_page_layout.cpp after the pages' other controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

struct BookmarkFilesState {
  explicit BookmarkFilesState(platform::ControlRegistry& r);
  BookmarkFilesState(const BookmarkFilesState&) = delete;
  BookmarkFilesState& operator=(const BookmarkFilesState&) = delete;

  // ---- Bookmarks page: actions ----
  platform::Button load_save_bookmark_action_combo_button, delete_bookmark_actions_combo_button;
  platform::Button bookmarking_help_button;
  platform::Button load_bms, save_bms, export_all_raw, bookmark_export_category, bookmark_show_data;
  platform::Button bookmarks_merge_within_proximity_button;
  platform::TextBox bookmarks_merge_within_proximity_tb;
  platform::Button bookmarks_autocreate_go_button;
  platform::ComboBox bookmarks_autocreate_hours_combo;
  platform::Button bookmark_delete_less_size_button;
  platform::TextBox bookmark_delete_less_size_tb;
  platform::Button bookmark_delete_bookmarks_in_range_button, bookmark_delete_bookmarks_in_range_category_button,
      bookmarks_delete_current_button;
  platform::Button bookmark_export_non_bookmarked_data_button;
  platform::CheckBox bookmark_extend_to_all_non_bookmarked_data_cb;
  bool bookmark_extend_to_all_non_bookmarked_data_cb_val = false;
  bool handlers_connected = false;

  // ---- Marked Events page: whole-file files and bitwise layers ----
  platform::Button Export_global_marked_events_button, Load_global_marked_events_button;
  platform::Button export_global_bitwise_matrix_button, load_global_bitwise_matrix_button;
  platform::Button bitwise_send_me_button;
  platform::TextBox bitwise_send_val_tb, bitwise_marked_event_tb;
  platform::CheckBox bitwise_send_merge_cb;
  platform::Button bitwise_clear_bit_button;
  platform::TextBox bitwise_clear_bit_tb;
  platform::TextBox combined_analogue_channels_tb;
  int combined_analogue = 16;
  std::string combined_analogue_channels_tb_val = "16";

  void place_rows();
};

}  // namespace trevant
