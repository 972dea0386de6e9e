// The tables of the "Bookmarks" and "Marked Events" pages (pages `tab_bookmarks` and
// `tab_marked_events` of tabControl1). The panels of the Marked Events page are hidden until their
// buttons show them; each is a row of the page's table and holds its own rows, so its group
// appears when it is shown.
#include <string>

#include "bookmarks/bookmark_state.h"

namespace trevant {

// Lays out both pages by building lists of `PageRow` entries and passing each list to
// `platform::place_rows` with the page or panel name. An entry holds the control, its caption, the
// title of its group, and its row within that group. It is called at the end of the constructor,
// after the category, swatch and label vectors are filled, because the loops below read their
// sizes.
void BookmarkState::place_controls() {
  using platform::PageRow;
  // The fixed rows of the Bookmarks page. Entries with the same group title and row number share
  // one row, so the single-bookmark controls and the category-colour controls each fill a few rows
  // of their own group.
  std::vector<PageRow> rows{
      {&bookmarks_how_to_label, "", "Adding bookmarks", 0},
      {&bookmark_combo, "Bookmark:", "Bookmarks", 0},
      {&bookmark_enabled, "Enabled:", "Bookmarks", 0},
      {&bookmark_lock_cb, "", "Bookmarks", 0},
      {&bookmark_sync_bookmark_and_category_cb, "", "Bookmarks", 0},
      {&number_of_bookmarks_label, "", "Bookmarks", 1},
      {&number_of_bookmarks_tb, "", "Bookmarks", 1},
      {&bookmark_range_label, "", "Bookmarks", 1},
      {&bookmark_export_start, "", "Bookmarks", 1},
      {&bookmark_export_stop, "to", "Bookmarks", 1},
      {&clear_bms, "", "Bookmarks", 2},
      {&load_save_bookmark_action_combo, "Files:", "Bookmarks", 2},
      {&delete_bookmark_actions_combo, "Delete:", "Bookmarks", 3},
      {&bookmark_colour_label, "", "Colours (red, green, blue 0-255)", 0},
      {&bookmark_combo_x, "R:", "Colours (red, green, blue 0-255)", 0},
      {&bookmark_combo_y, "G:", "Colours (red, green, blue 0-255)", 0},
      {&bookmark_combo_z, "B:", "Colours (red, green, blue 0-255)", 0},
      {&bookmarking_colours_view_rect, "Swatch:", "Colours (red, green, blue 0-255)", 0},
      {&bookmarking_colours_view_colour, "", "Colours (red, green, blue 0-255)", 0},
      {&bookmarking_colours_set, "", "Colours (red, green, blue 0-255)", 0},
      {&bookmark_category_combo, "Category:", "Colours (red, green, blue 0-255)", 1},
      {&bookmark_category_combo_set, "", "Colours (red, green, blue 0-255)", 1},
      {&bookmark_categ_combo_x, "R:", "Colours (red, green, blue 0-255)", 2},
      {&bookmark_categ_combo_y, "G:", "Colours (red, green, blue 0-255)", 2},
      {&bookmark_categ_combo_z, "B:", "Colours (red, green, blue 0-255)", 2},
      {&bookmarking_categ_colours_view_rect, "Swatch:", "Colours (red, green, blue 0-255)", 2},
      {&bookmarking_categ_colours_view_colour, "", "Colours (red, green, blue 0-255)", 2},
      {&bookmarking_categ_colours_set, "", "Colours (red, green, blue 0-255)", 2},
  };
  // The category names, each with its 2-D enabled box, three to a row (a row fits the main window).
  for (std::size_t k = 0; k < bm_categ.size(); ++k) {
    // Three categories go to a row, so k / 3 picks the row. With 14 categories, k = 0 to 2 fall on
    // row 0 and k = 13 falls on row 4.
    const int row = static_cast<int>(k / 3);
    // The caption is an upper-case letter from 'A' + k, so with 14 categories the captions run
    // from A to N. Each category's 2-D check box goes on the same row as its name.
    rows.push_back({bm_categ[k].get(), std::string(1, static_cast<char>('A' + k)) + ":", "Categories", row});
    rows.push_back({bookmark_categ_2d_cb[k].get(), "2-D", "Categories", row});
  }
  // (size + 2) / 3 is the number of category rows rounded up, which is the first free row. With 14
  // categories, 16 / 3 = 5, so the Rename button sits alone on row 5 below rows 0 to 4. With 12
  // categories it would be row 4.
  rows.push_back({&bookmarks_rename_categories_button, "", "Categories", static_cast<int>((bm_categ.size() + 2) / 3)});
  // This group is added after the category rows so that it stays in the same vector. All of the
  // page's rows then go to `place_rows` in one call.
  rows.insert(rows.end(), {
      {&bookmarks_set_visual_height_button, "", "Bookmarks and marked events", 0},
      {&bookmarks_to_me_value_button, "", "Bookmarks and marked events", 1},
      {&bookmarks_me_value_tb, "Value:", "Bookmarks and marked events", 1},
      {&bookmarks_mark_events_between_markers_button, "", "Bookmarks and marked events", 1},
      {&bookmarks_mark_events_between_markers_as_mark_value_button, "Selected category:", "Bookmarks and marked events", 2},
      {&bookmarks_create_for_marked_events_1_9_button, "", "Bookmarks and marked events", 3},
      {&bookmarks_create_in_range_for_marked_events_1_9_button, "", "Bookmarks and marked events", 4},
  });
  platform::place_rows("tab_bookmarks", rows);

  // One shared title string, so all seven painting rows name exactly the same group.
  const char* const painting = "Painting";
  // The Marked Events page. Its last four entries place the panels that start hidden, each in a
  // group of its own. The controls inside each panel are laid out by the calls that follow.
  platform::place_rows("tab_marked_events", {
      {&marked_events_how_to_label, "", "Marking events", 0},
      {&expression_build_marked_events_category_value_label, "", painting, 0},
      {&expression_build_marked_events_category_value_tb, "", painting, 0},
      {&exp_builder_marked_events_cb, "", painting, 0},
      {&expression_build_clear_marked_events_value_button, "", painting, 1},
      {&expression_build_clear_all_marked_events_value_button, "", painting, 2},
      {&marked_events_set_height_button, "", painting, 3},
      {&marked_events_button, "", "Panels", 0},
      {&button36, "", "Panels", 0},
      {&expression_build_marked_events_colours_button, "", "Panels", 0},
      {&show_marked_events_names_button, "", "Panels", 0},
      {&expression_build_marked_events_merge_button, "", "Merging and categories", 0},
      {&expression_build_marked_events_merge_tb, "Events:", "Merging and categories", 0},
      {&expression_build_bookmark_categories_combo, "Bookmark category:", "Merging and categories", 1},
      {&time_series_expression_builder_bookmark_category_combo, "Search category:", "Merging and categories", 2},
      {&mark_global_events_xyz_button, "", "Whole file", 0},
      {&mark_global_events_xyz_tbx, "X (first event):", "Whole file", 1},
      {&mark_global_events_xyz_tby, "Y (last event):", "Whole file", 1},
      {&mark_global_events_xyz_tbz, "Z (value):", "Whole file", 1},
      {&surfacing_label, "", "Whole file", 2},
      {&surfacing_trigger_start, "", "Whole file", 2},
      {&surfacing_calculate, "", "Whole file", 2},
      {&clear_me_white_lines_proximity_button, "", "Short runs", 0},
      {&clear_me_white_lines_proximity_tb, "Events:", "Short runs", 1},
      {&clear_me_white_lines_proximity_me_val_tb, "Value:", "Short runs", 1},
      {&clear_me_whole_file_proximity_button, "", "Short runs", 2},
      {&clear_me_whole_file_proximity_tb, "Events:", "Short runs", 3},
      {&clear_me_whole_file_proximity_me_val_tb, "Value:", "Short runs", 3},
      {&marked_events_groupbox, "", "Marked Events value", 0},
      {&marked_events_banding_panel, "Banding:", "Banding", 0},
      {&expression_builder_marked_events_colours_groupbox, "", "Marked Event colours", 0},
      {&marked_events_channel_names_panel, "Labels:", "Marked Event labels", 0},
  });

  // Inside a panel every entry has an empty group title, so only the row number arranges the
  // controls.
  platform::place_rows("marked_events_groupbox", {
      {&marked_events_category_value_tb, "Value:", "", 0},
      {&marked_events_groupbox_close_button, "", "", 0},
  });
  platform::place_rows("marked_events_banding_panel", {
      {&marked_events_banding_panel_ame_tb, "A:", "", 0},
      {&marked_events_banding_panel_bme_tb, "B:", "", 0},
      {&marked_events_banding_panel_cme_tb, "C:", "", 0},
      {&marked_events_banding_panel_a_tb, "a (events):", "", 1},
      {&marked_events_banding_panel_b_tb, "b (events):", "", 1},
      {&marked_events_banding_panel_c_tb, "c (events):", "", 1},
      {&marked_events_banding_conflict_tb, "Conflict value:", "", 1},
      {&marked_events_banding_panel_search_white_lines_button, "", "", 2},
      {&marked_events_banding_panel_search_extremes_button, "", "", 2},
      {&marked_events_banding_panel_search_whole_file_button, "", "", 2},
      {&marked_events_banding_panel_close_button, "", "", 3},
  });
  // Row 0 of the colours panel holds the colour choice, the pick button and the close button. The
  // swatches follow from row 1.
  std::vector<PageRow> colours{
      {&marked_events_cols_combo, "Colour:", "", 0},
      {&marked_events_cols_pick_colour_button, "", "", 0},
      {&expression_builder_marked_events_colours_close_button, "", "", 0},
  };
  // Each swatch is captioned with its number k + 1, ten to a row. k / 10 puts swatches 1 to 10 on
  // row 1 and swatches 11 to 20 on row 2.
  for (std::size_t k = 0; k < marked_events_cols.size(); ++k)
    colours.push_back({marked_events_cols[k].get(), std::to_string(k + 1), "", 1 + static_cast<int>(k / 10)});
  platform::place_rows("expression_builder_marked_events_colours_groupbox", colours);
  // The label boxes are captioned "1:" to "9:", five to a row. k / 5 puts boxes 1 to 5 on row 0
  // and boxes 6 to 9 on row 1.
  std::vector<PageRow> names;
  for (std::size_t k = 0; k < marked_event_label_tb.size(); ++k)
    names.push_back({marked_event_label_tb[k].get(), std::to_string(k + 1) + ":", "", static_cast<int>(k / 5)});
  // The fixed row 2 assumes the nine label boxes fit in rows 0 and 1. With more than ten boxes
  // they would share row 2 with these two buttons.
  names.push_back({&transfer_marked_events_labels_to_bookmark_category_labels_button, "", "", 2});
  names.push_back({&marked_events_channel_names_panel_close_button, "", "", 2});
  platform::place_rows("marked_events_channel_names_panel", names);
}

}  // namespace trevant
