// State of the bookmarks and marked events: the store, the categories, the marked-event labels
// and colours, and the controls of the "Bookmarks" and "Marked Events" pages with the few
// behaviour-builder controls these operations read and fill.
//
// Controls of a series (`bm_categ_a` ... `bm_categ_n`, `bookmark_categ_2d_cb_a` ... `_n`,
// `marked_event_label_tb1` ... `tb9`, `marked_events_cols_1` ... `_20`) are held in arrays; the
// control names are the designer names.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bookmarks/bookmark_files_state.h"
#include "bookmarks/bookmark_store.h"
#include "bookmarks/marked_events.h"
#include "platform/control.h"

namespace trevant {

class App;

inline constexpr const char* kBookmarkCountLimitMessage = "Bookmark count limit reached";
// The mouse chords of trace image 1 that add bookmarks and mark events, as the pages say them.
inline constexpr const char* kBookmarksHowTo =
    "To add a bookmark in trace image 1: Ctrl + Shift + right click (the range between the white lines) or\n"
    "Ctrl + Shift + left click (one step at the mouse). Hold the A key for Alt in any chord.";
inline constexpr const char* kMarkedEventsHowTo =
    "To mark events in trace image 1: set the white lines, then press the left and right buttons together in\n"
    "the third quarter of the top banner (the value below is marked). Hold the A key for Alt in any chord.";
inline constexpr const char* kBookmarksCreateLimitMessage = "Bookmarks create limit reached";
inline constexpr const char* kClearAllBookmarksQuestion = "Are you sure that you would like to delete all bookmarks?";
inline constexpr const char* kClearAllBookmarksCaption = "Delete all bookmarks in memory?";
inline constexpr const char* kSortingBookmarksLine = "***** Sorting the bookmarks *****";
inline constexpr const char* kGlobalMergeQuestion =
    "Global merge of Marked Events (Yes) or just between the mouse white lines (No)?";
inline constexpr const char* kGlobalMergeCaption = "Global merge of Marked Events?";
inline constexpr const char* kTooManyEnabledCategoriesMessage =
    "The selected category has too many enabled categories below it to turn this type into Marked Events. "
    "Please disable some categories and retry";

struct BookmarkState {
  explicit BookmarkState(platform::ControlRegistry& r);
  BookmarkState(const BookmarkState&) = delete;
  BookmarkState& operator=(const BookmarkState&) = delete;

  // ---- the store ----
  // Most bookmarks the store holds (a limit: the store grows up to it).
  static constexpr std::int64_t kNumberOfBookmarksLimit = 50000000;
  std::int64_t number_of_bookmarks = kNumberOfBookmarksLimit;
  int bookmark_fields = 2;  // start and stop per bookmark
  BookmarkStore store;
  std::int64_t bookmark_index() const { return store.bookmark_index(); }
  bool merging_bookmarks = false;
  bool saving_bookmarks_notification = false;
  int combined_analogue_local = 0;  // combined analogue channels of a VELM file

  // ---- categories ----
  std::array<std::array<std::int32_t, 3>, kBookmarkCategories> bookmark_categ_colour_array{};
  std::array<bool, kBookmarkCategories> bookmark_categ_2d_enabled{};  // kept equal to the check boxes
  std::vector<std::string> bookmark_category_names;  // copies of the 14 names
  // Category labels along the dead-reckoned track (filled by the dead-reckoning code).
  std::vector<int> show_bookmark_category_labels;
  std::vector<float> show_bookmark_category_labels_x, show_bookmark_category_labels_y, show_bookmark_category_labels_z;
  std::vector<int> show_bookmark_category_labels_categ;
  bool bookmark_lock_cb_val = false;
  // The bookmark under the mouse in the trace window is selected in `bookmark_combo`.
  bool bookmark_sync_bookmark_and_category_cb_val = false;
  int bookmark_combo_val = -1;

  // ---- marked events ----
  std::vector<std::string> MarkedEvents_labels;  // labels of values 1 to 9
  std::array<std::array<std::int32_t, 3>, kMarkedEventColours> marked_events_colours_array{};
  bool exp_builder_marked_events_cb_val = false;
  // Cached texts of the three value boxes and the nine label boxes (the main loop's table).
  std::string expression_build_marked_events_category_value_tb_val, marked_events_category_value_tb_val,
      bookmarks_me_value_tb_val;
  std::array<std::string, 9> marked_event_label_tb_val;
  // The 3-D views of marked events (the scene's strip band and the pie statistics); run after
  // every change of marked events once the split's values are copied back.
  std::function<void(App&)> refresh_marked_event_views;
  // The 3-D views that follow the bookmarks' categories (the rebuild sweep); run after a
  // bookmark's category changes.
  std::function<void(App&)> rebuild_category_views;
  // What follows a load that replaced the whole store (a .raw file's bookmarks): the categories'
  // list and the bookmark channel. Set by the bookmark operations, run by the loader.
  std::function<void(App&)> store_replaced;

  // ---- Bookmarks page ----
  platform::ComboBox bookmark_combo;
  platform::Label number_of_bookmarks_label;
  platform::TextBox number_of_bookmarks_tb;
  platform::Label bookmark_range_label;
  platform::TextBox bookmark_export_start, bookmark_export_stop;
  platform::Label bookmark_colour_label;
  platform::TextBox bookmark_combo_x, bookmark_combo_y, bookmark_combo_z;
  platform::Swatch bookmarking_colours_view_rect;
  platform::Button bookmarking_colours_view_colour, bookmarking_colours_set;
  platform::ComboBox bookmark_enabled;
  platform::CheckBox bookmark_lock_cb;
  platform::CheckBox bookmark_sync_bookmark_and_category_cb;
  platform::ComboBox bookmark_category_combo;
  platform::Button bookmark_category_combo_set;
  platform::TextBox bookmark_categ_combo_x, bookmark_categ_combo_y, bookmark_categ_combo_z;
  platform::Swatch bookmarking_categ_colours_view_rect;
  platform::Button bookmarking_categ_colours_view_colour, bookmarking_categ_colours_set;
  platform::Button bookmarks_set_visual_height_button;
  platform::Button clear_bms;
  platform::ComboBox load_save_bookmark_action_combo, delete_bookmark_actions_combo;
  std::vector<std::unique_ptr<platform::TextBox>> bm_categ;               // a ... n
  std::vector<std::unique_ptr<platform::CheckBox>> bookmark_categ_2d_cb;  // a ... n
  platform::Button bookmarks_rename_categories_button;
  // Bookmarks and marked events.
  platform::Button bookmarks_mark_events_between_markers_button;
  platform::Button bookmarks_mark_events_between_markers_as_mark_value_button;
  platform::Button bookmarks_to_me_value_button;
  platform::TextBox bookmarks_me_value_tb;
  platform::Button bookmarks_create_for_marked_events_1_9_button;
  platform::Button bookmarks_create_in_range_for_marked_events_1_9_button;

  // ---- Marked Events page ----
  platform::Label expression_build_marked_events_category_value_label;
  platform::TextBox expression_build_marked_events_category_value_tb;  // the painting value
  platform::CheckBox exp_builder_marked_events_cb;
  platform::Button expression_build_clear_marked_events_value_button;
  platform::Button expression_build_clear_all_marked_events_value_button;
  platform::Button expression_build_marked_events_merge_button;
  platform::TextBox expression_build_marked_events_merge_tb;
  platform::ComboBox expression_build_bookmark_categories_combo;
  platform::ComboBox time_series_expression_builder_bookmark_category_combo;
  platform::Button marked_events_button;  // shows marked_events_groupbox
  platform::GroupBox marked_events_groupbox;
  platform::Button marked_events_groupbox_close_button;
  platform::TextBox marked_events_category_value_tb;
  platform::Button mark_global_events_xyz_button;
  platform::TextBox mark_global_events_xyz_tbx, mark_global_events_xyz_tby, mark_global_events_xyz_tbz;
  platform::Button clear_me_white_lines_proximity_button;
  platform::TextBox clear_me_white_lines_proximity_tb, clear_me_white_lines_proximity_me_val_tb;
  platform::Button clear_me_whole_file_proximity_button;
  platform::TextBox clear_me_whole_file_proximity_tb, clear_me_whole_file_proximity_me_val_tb;
  platform::Button marked_events_set_height_button;
  platform::Label surfacing_label;
  platform::TextBox surfacing_trigger_start;
  platform::Button surfacing_calculate;
  platform::Button button36;  // shows marked_events_banding_panel
  platform::Panel marked_events_banding_panel;
  platform::TextBox marked_events_banding_panel_ame_tb, marked_events_banding_panel_bme_tb,
      marked_events_banding_panel_cme_tb;
  platform::TextBox marked_events_banding_panel_a_tb, marked_events_banding_panel_b_tb, marked_events_banding_panel_c_tb;
  platform::TextBox marked_events_banding_conflict_tb;
  platform::Button marked_events_banding_panel_search_white_lines_button;
  platform::Button marked_events_banding_panel_search_extremes_button;
  platform::Button marked_events_banding_panel_search_whole_file_button;
  platform::Button marked_events_banding_panel_close_button;
  platform::Button expression_build_marked_events_colours_button;
  platform::GroupBox expression_builder_marked_events_colours_groupbox;
  platform::ComboBox marked_events_cols_combo;
  platform::Button marked_events_cols_pick_colour_button;
  std::vector<std::unique_ptr<platform::Swatch>> marked_events_cols;  // 1 ... 20
  platform::Button expression_builder_marked_events_colours_close_button;
  platform::Button show_marked_events_names_button;
  platform::Panel marked_events_channel_names_panel;
  std::vector<std::unique_ptr<platform::TextBox>> marked_event_label_tb;  // tb1 ... tb9
  platform::Button transfer_marked_events_labels_to_bookmark_category_labels_button;
  platform::Button marked_events_channel_names_panel_close_button;

  // Bookmark files, store operations, whole-file event files (bookmark_file_ops.h).
  BookmarkFilesState files;

  // One line on each page saying how the mouse adds a bookmark or marks events.
  platform::Label bookmarks_how_to_label;
  platform::Label marked_events_how_to_label;

  // Where the controls sit (bookmark_page_layout.cpp).
  void place_controls();
};

}  // namespace trevant
