// Where the controls of the "Bookmarks" and "Marked Events" pages sit (pages `tab_bookmarks` and
// `tab_marked_events` of tabControl1, about 1110 x 175 pixels). The panels of the Marked Events
// page are hidden until their buttons show them; they lie over the right of the page.
#include "bookmarks/bookmark_state.h"

namespace trevant {

namespace {
constexpr const char* kBookmarksPage = "tab_bookmarks";
constexpr const char* kMarkedEventsPage = "tab_marked_events";

void place(platform::Control& c, const char* parent, int x, int y, int w, int h) {
  c.placement() = platform::Placement{parent, x, y, w, h};
}
}  // namespace

void BookmarkState::place_controls() {
  const char* p = kBookmarksPage;
  // Row 1: the list, the count, the range, the enabled flag, the lock, clearing, file actions.
  place(bookmark_combo, p, 4, 4, 300, 24);
  place(number_of_bookmarks_label, p, 310, 6, 68, 20);
  place(number_of_bookmarks_tb, p, 380, 4, 60, 24);
  place(bookmark_range_label, p, 446, 6, 48, 20);
  place(bookmark_export_start, p, 496, 4, 60, 24);
  place(bookmark_export_stop, p, 560, 4, 60, 24);
  place(bookmark_enabled, p, 626, 4, 60, 24);
  place(bookmark_lock_cb, p, 692, 4, 62, 24);
  place(clear_bms, p, 760, 4, 80, 26);
  place(load_save_bookmark_action_combo, p, 846, 4, 260, 24);
  // Row 2: the bookmark colour, the category and its colour, the delete actions.
  place(bookmark_colour_label, p, 4, 34, 50, 20);
  place(bookmark_combo_x, p, 56, 32, 40, 24);
  place(bookmark_combo_y, p, 100, 32, 40, 24);
  place(bookmark_combo_z, p, 144, 32, 40, 24);
  place(bookmarking_colours_view_rect, p, 188, 32, 24, 24);
  place(bookmarking_colours_view_colour, p, 216, 32, 50, 26);
  place(bookmarking_colours_set, p, 270, 32, 50, 26);
  place(bookmark_category_combo, p, 330, 32, 160, 24);
  place(bookmark_category_combo_set, p, 494, 32, 100, 26);
  place(bookmark_categ_combo_x, p, 600, 32, 40, 24);
  place(bookmark_categ_combo_y, p, 644, 32, 40, 24);
  place(bookmark_categ_combo_z, p, 688, 32, 40, 24);
  place(bookmarking_categ_colours_view_rect, p, 732, 32, 24, 24);
  place(bookmarking_categ_colours_view_colour, p, 760, 32, 50, 26);
  place(bookmarking_categ_colours_set, p, 814, 32, 50, 26);
  place(delete_bookmark_actions_combo, p, 870, 32, 236, 24);
  // Rows 3 and 4: the category names, each with its 2-D enabled box.
  for (std::size_t k = 0; k < bm_categ.size(); ++k) {
    const int x = 4 + static_cast<int>(k % 7) * 158, y = k < 7 ? 60 : 88;
    place(*bm_categ[k], p, x, y, 128, 24);
    place(*bookmark_categ_2d_cb[k], p, x + 130, y, 22, 24);
  }
  // Row 5: renaming, bands, one category to one value.
  place(bookmarks_rename_categories_button, p, 4, 118, 80, 26);
  place(bookmarks_set_visual_height_button, p, 296, 118, 130, 26);
  place(bookmarks_to_me_value_button, p, 432, 118, 330, 26);
  place(bookmarks_me_value_tb, p, 766, 118, 40, 24);
  place(bookmarks_mark_events_between_markers_button, p, 812, 118, 100, 26);
  // Row 6: bookmarks to marked events and back.
  place(bookmarks_mark_events_between_markers_as_mark_value_button, p, 4, 148, 420, 26);
  place(bookmarks_create_for_marked_events_1_9_button, p, 430, 148, 340, 26);
  place(bookmarks_create_in_range_for_marked_events_1_9_button, p, 776, 148, 330, 26);

  p = kMarkedEventsPage;
  // Row 1: the painting value, showing, clearing one value.
  place(expression_build_marked_events_category_value_label, p, 4, 6, 130, 20);
  place(expression_build_marked_events_category_value_tb, p, 136, 4, 40, 24);
  place(exp_builder_marked_events_cb, p, 182, 4, 160, 24);
  place(expression_build_clear_marked_events_value_button, p, 348, 4, 330, 26);
  place(expression_build_clear_all_marked_events_value_button, p, 684, 4, 330, 26);
  // Row 2: merging, the builder's category lists, the band height.
  place(expression_build_marked_events_merge_button, p, 4, 32, 480, 26);
  place(expression_build_marked_events_merge_tb, p, 490, 32, 50, 24);
  place(expression_build_bookmark_categories_combo, p, 548, 32, 180, 24);
  place(time_series_expression_builder_bookmark_category_combo, p, 734, 32, 180, 24);
  place(marked_events_set_height_button, p, 920, 32, 190, 26);
  // Row 3: a range of the file, surfacing.
  place(mark_global_events_xyz_button, p, 4, 60, 300, 26);
  place(mark_global_events_xyz_tbx, p, 310, 60, 90, 24);
  place(mark_global_events_xyz_tby, p, 404, 60, 90, 24);
  place(mark_global_events_xyz_tbz, p, 498, 60, 40, 24);
  place(surfacing_label, p, 548, 62, 160, 20);
  place(surfacing_trigger_start, p, 710, 60, 50, 24);
  place(surfacing_calculate, p, 766, 60, 80, 26);
  // Rows 4 and 5: short runs.
  place(clear_me_white_lines_proximity_button, p, 4, 88, 520, 26);
  place(clear_me_white_lines_proximity_tb, p, 528, 88, 60, 24);
  place(clear_me_white_lines_proximity_me_val_tb, p, 592, 88, 40, 24);
  place(clear_me_whole_file_proximity_button, p, 4, 116, 520, 26);
  place(clear_me_whole_file_proximity_tb, p, 528, 116, 60, 24);
  place(clear_me_whole_file_proximity_me_val_tb, p, 592, 116, 40, 24);
  // Row 6: the panels' buttons.
  place(marked_events_button, p, 4, 146, 120, 26);
  place(button36, p, 130, 146, 90, 26);
  place(expression_build_marked_events_colours_button, p, 226, 146, 90, 26);
  place(show_marked_events_names_button, p, 322, 146, 90, 26);

  place(marked_events_groupbox, p, 640, 88, 470, 84);
  place(marked_events_category_value_tb, "marked_events_groupbox", 8, 22, 40, 24);
  place(marked_events_groupbox_close_button, "marked_events_groupbox", 400, 22, 60, 26);

  place(marked_events_banding_panel, p, 640, 88, 470, 84);
  platform::TextBox* bands[7] = {&marked_events_banding_panel_ame_tb, &marked_events_banding_panel_bme_tb,
                                 &marked_events_banding_panel_cme_tb, &marked_events_banding_panel_a_tb,
                                 &marked_events_banding_panel_b_tb,   &marked_events_banding_panel_c_tb,
                                 &marked_events_banding_conflict_tb};
  for (int k = 0; k < 7; ++k) place(*bands[k], "marked_events_banding_panel", 4 + k * 50, 4, 46, 24);
  place(marked_events_banding_panel_close_button, "marked_events_banding_panel", 400, 4, 60, 26);
  place(marked_events_banding_panel_search_white_lines_button, "marked_events_banding_panel", 4, 34, 150, 26);
  place(marked_events_banding_panel_search_extremes_button, "marked_events_banding_panel", 158, 34, 150, 26);
  place(marked_events_banding_panel_search_whole_file_button, "marked_events_banding_panel", 312, 34, 150, 26);

  place(expression_builder_marked_events_colours_groupbox, p, 420, 60, 690, 112);
  const char* g = "expression_builder_marked_events_colours_groupbox";
  place(marked_events_cols_combo, g, 8, 20, 180, 24);
  place(marked_events_cols_pick_colour_button, g, 194, 20, 90, 26);
  place(expression_builder_marked_events_colours_close_button, g, 600, 20, 80, 26);
  for (std::size_t k = 0; k < marked_events_cols.size(); ++k)
    place(*marked_events_cols[k], g, 8 + static_cast<int>(k) * 33, 56, 28, 28);

  place(marked_events_channel_names_panel, p, 640, 88, 470, 84);
  const char* n = "marked_events_channel_names_panel";
  for (std::size_t k = 0; k < marked_event_label_tb.size(); ++k)
    place(*marked_event_label_tb[k], n, 4 + static_cast<int>(k) * 51, 4, 48, 24);
  place(transfer_marked_events_labels_to_bookmark_category_labels_button, n, 4, 34, 380, 26);
  place(marked_events_channel_names_panel_close_button, n, 390, 34, 70, 26);
}

}  // namespace trevant
