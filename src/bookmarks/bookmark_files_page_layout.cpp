// Where the bookmark file and store operations sit on the "Bookmarks" page and the whole-file
// files and bitwise layers on the "Marked Events" page: tables placed after the pages' other
// controls.
#include "bookmarks/bookmark_files_state.h"

namespace trevant {

// Fills both pages from two tables. Each entry gives a control, a caption, a group title and a
// number. The caption is empty for buttons and check boxes, which show their own text, and is
// filled for boxes and lists, such as the merge-gap box. Controls with the same group title form
// one section. The number starts at 0 and rises through each section.
void BookmarkFilesState::place_rows() {
  using platform::PageRow;
  // The Bookmarks page has six sections, in table order: files and exports, merge and autocreate,
  // delete, non-bookmarked data, multi-session and header statistics. Within multi-session, the
  // two save buttons start disabled and the split label and box start hidden; the constructor does
  // both. They are still given their places here, so they appear there once shown.
  platform::place_rows("tab_bookmarks",
                       {
                           {&load_save_bookmark_action_combo_button, "", "Bookmark files and exports", 0},
                           {&load_bms, "", "Bookmark files and exports", 0},
                           {&save_bms, "", "Bookmark files and exports", 0},
                           {&export_all_raw, "", "Bookmark files and exports", 0},
                           {&bookmark_export_category, "", "Bookmark files and exports", 0},
                           {&bookmark_show_data, "", "Bookmark files and exports", 0},
                           {&bookmarking_help_button, "", "Bookmark files and exports", 0},
                           {&bookmarks_merge_within_proximity_button, "", "Merge and autocreate", 0},
                           {&bookmarks_merge_within_proximity_tb, "Largest gap (events)", "Merge and autocreate", 0},
                           {&bookmarks_autocreate_go_button, "", "Merge and autocreate", 1},
                           {&bookmarks_autocreate_hours_combo, "Length (minutes)", "Merge and autocreate", 1},
                           {&delete_bookmark_actions_combo_button, "", "Delete bookmarks", 0},
                           {&bookmark_delete_less_size_button, "", "Delete bookmarks", 0},
                           {&bookmark_delete_less_size_tb, "Smallest kept (events)", "Delete bookmarks", 0},
                           {&bookmark_delete_bookmarks_in_range_button, "", "Delete bookmarks", 1},
                           {&bookmark_delete_bookmarks_in_range_category_button, "", "Delete bookmarks", 1},
                           {&bookmarks_delete_current_button, "", "Delete bookmarks", 1},
                           {&bookmark_export_non_bookmarked_data_button, "", "Non-bookmarked data", 0},
                           {&bookmark_extend_to_all_non_bookmarked_data_cb, "", "Non-bookmarked data", 0},
                           {&bookmark_initialise_multisession_button, "", "Multi-session bookmarking", 0},
                           {&bookmark_export_summaries_to_multisession_header_cb, "", "Multi-session bookmarking", 0},
                           {&bookmark_multisession_save_button, "", "Multi-session bookmarking", 1},
                           {&bookmark_multisession_save_category_button, "", "Multi-session bookmarking", 1},
                           {&bookmark_tab_current_split_label, "", "Multi-session bookmarking", 1},
                           {&bookmark_tab_current_split_tb, "", "Multi-session bookmarking", 1},
                           {&bookmarks_header_paramaters_range_cb, "", "Header statistics", 0},
                           {&bookmarks_header_paramaters_max_cb, "", "Header statistics", 0},
                           {&bookmarks_header_paramaters_min_cb, "", "Header statistics", 0},
                           {&bookmarks_header_paramaters_mean_cb, "", "Header statistics", 0},
                           {&bookmarks_header_paramaters_median_cb, "", "Header statistics", 0},
                           {&bookmarks_header_paramaters_stdev_cb, "", "Header statistics", 1},
                           {&bookmarks_header_paramaters_max_event_cb, "", "Header statistics", 1},
                           {&bookmarks_header_paramaters_min_event_cb, "", "Header statistics", 1},
                           {&bm_integrate_cb, "", "Header statistics", 2},
                           {&bm_integrate_listbox, "Channel to integrate", "Header statistics", 2},
                           {&bm_integrate_baseline_tb, "Integral baseline", "Header statistics", 2},
                       });
  // The Marked Events page has one section, numbered 0 to 3. Step 0 is the .gme export and load.
  // Step 1 is the bitwise matrix export and load with the layer-count box. Step 2 copies one
  // Marked Event value into a layer, with an optional merge. Step 3 clears one layer. The captions
  // give the ranges the boxes are meant to hold: 0-16 layers and layers 1-16.
  platform::place_rows("tab_marked_events",
                       {
                           {&Export_global_marked_events_button, "", "Whole-file Marked Events and bitwise layers", 0},
                           {&Load_global_marked_events_button, "", "Whole-file Marked Events and bitwise layers", 0},
                           {&export_global_bitwise_matrix_button, "", "Whole-file Marked Events and bitwise layers", 1},
                           {&load_global_bitwise_matrix_button, "", "Whole-file Marked Events and bitwise layers", 1},
                           {&combined_analogue_channels_tb, "Embedded layers (0-16)",
                            "Whole-file Marked Events and bitwise layers", 1},
                           {&bitwise_send_me_button, "", "Whole-file Marked Events and bitwise layers", 2},
                           {&bitwise_marked_event_tb, "Marked Event value", "Whole-file Marked Events and bitwise layers", 2},
                           {&bitwise_send_val_tb, "Layer (1-16)", "Whole-file Marked Events and bitwise layers", 2},
                           {&bitwise_send_merge_cb, "", "Whole-file Marked Events and bitwise layers", 2},
                           {&bitwise_clear_bit_button, "", "Whole-file Marked Events and bitwise layers", 3},
                           {&bitwise_clear_bit_tb, "Layer (1-16)", "Whole-file Marked Events and bitwise layers", 3},
                       });
}

}  // namespace trevant
