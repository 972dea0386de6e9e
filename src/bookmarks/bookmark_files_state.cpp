/*
 * Builds the controls of the bookmark file and store operations, the multi-session collection and
 * the whole-file Marked Events and bitwise layers. Each control is registered with the
 * ControlRegistry under its own name string and is given a starting caption or box text. The
 * constructor body then sets the autocreate length list, the starting enabled and visible states
 * and the tool tips. Placement on the pages happens separately, in place_rows.
 */
#include "bookmarks/bookmark_files_state.h"

namespace trevant {

using namespace platform;

// The initialiser list follows the header's declaration order, which is the order C++ actually
// constructs members in. A reordered list would not change that order. The starting box texts are
// the defaults the handlers first read: merge gap 5, smallest kept bookmark 50, layer 1, Marked
// Event value 1, embedded layers 16, integral baseline 0.0, and an empty split box.
BookmarkFilesState::BookmarkFilesState(ControlRegistry& r)
    : load_save_bookmark_action_combo_button(r, "load_save_bookmark_action_combo_button", "Go"),
      delete_bookmark_actions_combo_button(r, "delete_bookmark_actions_combo_button", "Go"),
      bookmarking_help_button(r, "bookmarking_help_button", "Help"),
      load_bms(r, "load_bms", "Load"),
      save_bms(r, "save_bms", "Save"),
      export_all_raw(r, "export_all_raw", "Export in range (.raw)"),
      bookmark_export_category(r, "bookmark_export_category", "Export in range + category (.raw)"),
      bookmark_show_data(r, "bookmark_show_data", "Go to Bookmark's split"),
      bookmarks_merge_within_proximity_button(r, "bookmarks_merge_within_proximity_button",
                                              "Merge bookmarks within proximity (events)"),
      bookmarks_merge_within_proximity_tb(r, "bookmarks_merge_within_proximity_tb", "5"),
      bookmarks_autocreate_go_button(r, "bookmarks_autocreate_go_button",
                                     "Create bookmarks from next integer minute at left white line of this length"),
      bookmarks_autocreate_hours_combo(r, "bookmarks_autocreate_hours_combo"),
      bookmark_delete_less_size_button(r, "bookmark_delete_less_size_button", "Delete bookmarks < size (events)"),
      bookmark_delete_less_size_tb(r, "bookmark_delete_less_size_tb", "50"),
      bookmark_delete_bookmarks_in_range_button(r, "bookmark_delete_bookmarks_in_range_button",
                                                "Delete bookmarks in range"),
      bookmark_delete_bookmarks_in_range_category_button(r, "bookmark_delete_bookmarks_in_range_category_button",
                                                         "Delete bookmarks in range and category"),
      bookmarks_delete_current_button(r, "bookmarks_delete_current_button", "Delete current selected bookmark"),
      bookmark_export_non_bookmarked_data_button(r, "bookmark_export_non_bookmarked_data_button",
                                                 "Export non-bookmarked data"),
      bookmark_extend_to_all_non_bookmarked_data_cb(r, "bookmark_extend_to_all_non_bookmarked_data_cb",
                                                    "All non-bookmarked data (not just in range)"),
      Export_global_marked_events_button(r, "Export_global_marked_events_button", "Export global Marked Events (.gme)"),
      Load_global_marked_events_button(r, "Load_global_marked_events_button", "Load global Marked Events (.gme)"),
      export_global_bitwise_matrix_button(r, "export_global_bitwise_matrix_button",
                                          "Export Global Bitwise channel data"),
      load_global_bitwise_matrix_button(r, "load_global_bitwise_matrix_button", "Load Global Bitwise matrix"),
      bitwise_send_me_button(r, "bitwise_send_me_button", "Copy Marked Events to Bitwise Ch"),
      bitwise_send_val_tb(r, "bitwise_send_val_tb", "1"),
      bitwise_marked_event_tb(r, "bitwise_marked_event_tb", "1"),
      bitwise_send_merge_cb(r, "bitwise_send_merge_cb", "Merge?"),
      bitwise_clear_bit_button(r, "bitwise_clear_bit_button", "Clear bit 1-16"),
      bitwise_clear_bit_tb(r, "bitwise_clear_bit_tb", "1"),
      combined_analogue_channels_tb(r, "combined_analogue_channels_tb", "16"),
      bookmark_initialise_multisession_button(r, "bookmark_initialise_multisession_button",
                                              "Initialise BM multisession"),
      bookmark_multisession_save_button(r, "bookmark_multisession_save_button",
                                        "Save bookmarks in range to multisession"),
      bookmark_multisession_save_category_button(r, "bookmark_multisession_save_category_button",
                                                 "Save bookmarks in range + categ to multisession"),
      bookmark_export_summaries_to_multisession_header_cb(r, "bookmark_export_summaries_to_multisession_header_cb",
                                                          "Summaries only (no master file)"),
      bookmarks_set_header_paramaters_groupbox(r, "bookmarks_set_header_paramaters_groupbox", "Header statistics"),
      bookmarks_header_paramaters_range_cb(r, "bookmarks_header_paramaters_range_cb", "Range"),
      bookmarks_header_paramaters_max_cb(r, "bookmarks_header_paramaters_max_cb", "Max", true),
      bookmarks_header_paramaters_min_cb(r, "bookmarks_header_paramaters_min_cb", "Min", true),
      bookmarks_header_paramaters_mean_cb(r, "bookmarks_header_paramaters_mean_cb", "Mean", true),
      bookmarks_header_paramaters_median_cb(r, "bookmarks_header_paramaters_median_cb", "Median"),
      bookmarks_header_paramaters_stdev_cb(r, "bookmarks_header_paramaters_stdev_cb", "Std Dev"),
      bookmarks_header_paramaters_max_event_cb(r, "bookmarks_header_paramaters_max_event_cb", "Max at time date event"),
      bookmarks_header_paramaters_min_event_cb(r, "bookmarks_header_paramaters_min_event_cb", "Min at time date event"),
      bm_integrate_cb(r, "bm_integrate_cb", "Integral"),
      bm_integrate_listbox(r, "bm_integrate_listbox"),
      bm_integrate_baseline_tb(r, "bm_integrate_baseline_tb", "0.0"),
      bookmark_tab_current_split_label(r, "bookmark_tab_current_split_label", "Current split:"),
      bookmark_tab_current_split_tb(r, "bookmark_tab_current_split_tb", "") {
  // Fills the autocreate length list with 60 entries, "1 minute" through "60 minutes". Item index
  // k stands for k + 1 minutes; for example, index 14 reads "15 minutes".
  std::vector<std::string> minutes;
  for (int m = 1; m <= 60; ++m) minutes.push_back(std::to_string(m) + (m == 1 ? " minute" : " minutes"));
  bookmarks_autocreate_hours_combo.set_items(std::move(minutes));
  // Starts on the first entry, a length of 1 minute, so the list never starts with no selection.
  bookmarks_autocreate_hours_combo.set_selected_index(0);
  // Both multi-session save buttons start unusable. Nothing in this constructor enables them.
  bookmark_multisession_save_button.set_enabled(false);
  bookmark_multisession_save_category_button.set_enabled(false);
  // The current-split label and box start hidden. The box is also read-only, so only code can
  // write the split shown in it.
  bookmark_tab_current_split_tb.set_visible(false);
  bookmark_tab_current_split_label.set_visible(false);
  bookmark_tab_current_split_tb.set_read_only(true);
  // Each tool tip is set to the control's own name string, the same string the control was
  // registered under. Only the editable boxes, the integral list and the two .gme buttons get one.
  bm_integrate_listbox.set_tool_tip("bm_integrate_listbox");
  bm_integrate_baseline_tb.set_tool_tip("bm_integrate_baseline_tb");
  bookmarks_merge_within_proximity_tb.set_tool_tip("bookmarks_merge_within_proximity_tb");
  bookmarks_autocreate_hours_combo.set_tool_tip("bookmarks_autocreate_hours_combo");
  bookmark_delete_less_size_tb.set_tool_tip("bookmark_delete_less_size_tb");
  bitwise_send_val_tb.set_tool_tip("bitwise_send_val_tb");
  bitwise_marked_event_tb.set_tool_tip("bitwise_marked_event_tb");
  bitwise_clear_bit_tb.set_tool_tip("bitwise_clear_bit_tb");
  combined_analogue_channels_tb.set_tool_tip("combined_analogue_channels_tb");
  Export_global_marked_events_button.set_tool_tip("Export_global_marked_events_button");
  Load_global_marked_events_button.set_tool_tip("Load_global_marked_events_button");
}

}  // namespace trevant
