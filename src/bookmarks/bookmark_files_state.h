// Controls of the bookmark file operations, the store operations of the Bookmarks page (merge,
// autocreation, deletes, the non-bookmarked export), the whole-file marked-event and bitwise
// files of the Marked Events page,. Placed by
// bookmark_files_page_layout.cpp after the pages' other controls.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/control.h"

namespace trevant {

// What the header's column titles depend on besides the save options.
struct MultisessionTitleSettings {
  bool compact = false;  // `wildboar_format_cb`
  bool range = false, max = false, min = false, mean = false, median = false, stdev = false, max_event = false,
       min_event = false;
  std::string pressure_label = "Pressure hbar";
  std::string integral_entry;  // empty: no integral column
  std::vector<std::string> differentials;  // entries of the differential list, when saved
};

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

  // ---- multi-session bookmarking ----
  platform::Button bookmark_initialise_multisession_button;
  platform::Button bookmark_multisession_save_button, bookmark_multisession_save_category_button;
  platform::CheckBox bookmark_export_summaries_to_multisession_header_cb;
  platform::GroupBox bookmarks_set_header_paramaters_groupbox;
  platform::CheckBox bookmarks_header_paramaters_range_cb, bookmarks_header_paramaters_max_cb,
      bookmarks_header_paramaters_min_cb, bookmarks_header_paramaters_mean_cb, bookmarks_header_paramaters_median_cb,
      bookmarks_header_paramaters_stdev_cb, bookmarks_header_paramaters_max_event_cb,
      bookmarks_header_paramaters_min_event_cb;
  platform::CheckBox bm_integrate_cb;
  bool bm_integrate_cb_val = false;
  platform::CheckedListBox bm_integrate_listbox;
  platform::TextBox bm_integrate_baseline_tb;
  platform::Label bookmark_tab_current_split_label;
  platform::TextBox bookmark_tab_current_split_tb;

  bool bookmark_multisession_activated = false;
  bool bookmarks_export_as_text_multisession = false;
  bool bookmarks_export_as_text_multisession_by_category = false;
  int bm_multisession_save_by_category = 0;
  std::int64_t bookmark_export_multisession_bm_index_number = 0;
  std::int64_t bookmark_export_multisession_index_number = 0;
  bool show_bm_multisession_notifications = true;
  int bm_integral_channel = -1;
  double bm_integral_baseline_val = 0.0;
  // The two open streams of a running collection (the master only without summaries-only), and
  // the header's column count.
  std::unique_ptr<std::ofstream> bm_multi_header_file, bm_multi_master_file;
  std::string bm_multi_header_path, bm_multi_master_path;
  std::size_t bm_multi_header_columns = 0;
  MultisessionTitleSettings bm_multi_titles;  // as taken at the start of the collection
  // A save over every split of the file (the export loop loads each home split of the range's
  // bookmarks in turn): its progress, for the console and the closing message.
  bool multisession_all_splits_running = false;
  std::int64_t multisession_rows_written = 0, multisession_rows_outside = 0;
  std::int64_t multisession_splits_done = 0, multisession_splits_total = 0;

  void place_rows();
};

}  // namespace trevant
