/*
 * Builds all bookmark and marked-event controls and their starting state. Each fixed control is
 * registered under its designer name, some with a starting text, in the initializer list. The
 * constructor body then creates the series controls in loops, copies in the default category and
 * marked-event colours, paints the swatches and fills the two combo boxes. Last, it hides the four
 * marked-event panels and lays out both pages. The loops must run before `place_controls`, because
 * that layout reads the sizes of the series vectors and would leave out any control not yet
 * created.
 */
#include "bookmarks/bookmark_state.h"

namespace trevant {

using namespace platform;

namespace {

// One red, green, blue triple per bookmark category, each component in 0 to 255. The array is
// sized by `kBookmarkCategories`: with fewer than 14 categories these 14 initialisers would not
// compile, and with more the extra triples would be zero, which is black.
constexpr std::array<std::array<std::int32_t, 3>, kBookmarkCategories> kDefaultCategoryColours{{
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 128, 0},
    {255, 0, 128}, {0, 128, 255}, {90, 128, 0}, {255, 90, 128}, {90, 128, 80}, {80, 128, 255}, {128, 80, 255},
}};

// Each component is converted to an unsigned 8-bit value, so anything outside 0 to 255 wraps
// modulo 256. For example 300 becomes 44 and -1 becomes 255, so callers must keep components in
// range to get the colour they mean.
Colour to_colour(const std::array<std::int32_t, 3>& c) {
  return {static_cast<std::uint8_t>(c[0]), static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2])};
}

}  // namespace

// Each control takes the registry, its designer name and, for some, a starting text. The starting
// texts of the R, G and B boxes seed the colour editors: 180, 100, 100 for a single bookmark and
// 80, 80, 80 for a category. Members are built in their declaration order, not the order written
// in this list.
BookmarkState::BookmarkState(ControlRegistry& r)
    : bookmark_combo(r, "bookmark_combo"),
      number_of_bookmarks_label(r, "number_of_bookmarks_label", "Bookmarks:"),
      number_of_bookmarks_tb(r, "number_of_bookmarks_tb", "0"),
      bookmark_range_label(r, "bookmark_range_label", "Range:"),
      bookmark_export_start(r, "bookmark_export_start", "0"),
      bookmark_export_stop(r, "bookmark_export_stop", "0"),
      bookmark_colour_label(r, "bookmark_colour_label", "Colour:"),
      bookmark_combo_x(r, "bookmark_combo_x", "180"),
      bookmark_combo_y(r, "bookmark_combo_y", "100"),
      bookmark_combo_z(r, "bookmark_combo_z", "100"),
      bookmarking_colours_view_rect(r, "bookmarking_colours_view_rect"),
      bookmarking_colours_view_colour(r, "bookmarking_colours_view_colour", "View"),
      bookmarking_colours_set(r, "bookmarking_colours_set", "Set"),
      bookmark_enabled(r, "bookmark_enabled"),
      bookmark_lock_cb(r, "bookmark_lock_cb", "Lock"),
      bookmark_sync_bookmark_and_category_cb(r, "bookmark_sync_bookmark_and_category_cb",
                                             "Select the bookmark under the mouse"),
      bookmark_category_combo(r, "bookmark_category_combo"),
      bookmark_category_combo_set(r, "bookmark_category_combo_set", "Set category"),
      bookmark_categ_combo_x(r, "bookmark_categ_combo_x", "80"),
      bookmark_categ_combo_y(r, "bookmark_categ_combo_y", "80"),
      bookmark_categ_combo_z(r, "bookmark_categ_combo_z", "80"),
      bookmarking_categ_colours_view_rect(r, "bookmarking_categ_colours_view_rect"),
      bookmarking_categ_colours_view_colour(r, "bookmarking_categ_colours_view_colour", "View"),
      bookmarking_categ_colours_set(r, "bookmarking_categ_colours_set", "Set"),
      bookmarks_set_visual_height_button(r, "bookmarks_set_visual_height_button", "Set visual height"),
      clear_bms(r, "clear_bms", "Clear all"),
      load_save_bookmark_action_combo(r, "load_save_bookmark_action_combo"),
      delete_bookmark_actions_combo(r, "delete_bookmark_actions_combo"),
      bookmarks_rename_categories_button(r, "bookmarks_rename_categories_button", "Rename"),
      bookmarks_mark_events_between_markers_button(r, "bookmarks_mark_events_between_markers_button", "Mark Events"),
      bookmarks_mark_events_between_markers_as_mark_value_button(
          r, "bookmarks_mark_events_between_markers_as_mark_value_button"),
      bookmarks_to_me_value_button(r, "bookmarks_to_me_value_button",
                                   "Convert selected category to Marked Event value -->"),
      bookmarks_me_value_tb(r, "bookmarks_me_value_tb", "1"),
      bookmarks_create_for_marked_events_1_9_button(r, "bookmarks_create_for_marked_events_1_9_button",
                                                    "Autocreate Bookmarks in split for bands of Marked Events 1-9"),
      bookmarks_create_in_range_for_marked_events_1_9_button(
          r, "bookmarks_create_in_range_for_marked_events_1_9_button",
          "Autocreate Bookmarks, whole file, for bands of Marked Events 1-9"),
      expression_build_marked_events_category_value_label(r, "expression_build_marked_events_category_value_label",
                                                          "Marked Event value:"),
      expression_build_marked_events_category_value_tb(r, "expression_build_marked_events_category_value_tb", "1"),
      exp_builder_marked_events_cb(r, "exp_builder_marked_events_cb", "Show Marked Events"),
      expression_build_clear_marked_events_value_button(r, "expression_build_clear_marked_events_value_button",
                                                        "Clear between white lines Marked Events with value:"),
      expression_build_clear_all_marked_events_value_button(
          r, "expression_build_clear_all_marked_events_value_button", "Clear whole data file Marked Events with value:"),
      expression_build_marked_events_merge_button(
          r, "expression_build_marked_events_merge_button",
          "Merge Marked events with proximity of events (matching Marked Event value)"),
      expression_build_marked_events_merge_tb(r, "expression_build_marked_events_merge_tb", "1"),
      expression_build_bookmark_categories_combo(r, "expression_build_bookmark_categories_combo"),
      time_series_expression_builder_bookmark_category_combo(
          r, "time_series_expression_builder_bookmark_category_combo"),
      marked_events_button(r, "marked_events_button", "Marked Events"),
      marked_events_groupbox(r, "marked_events_groupbox", "Marked Events"),
      marked_events_groupbox_close_button(r, "marked_events_groupbox_close_button", "Close"),
      marked_events_category_value_tb(r, "marked_events_category_value_tb", "1"),
      mark_global_events_xyz_button(r, "mark_global_events_xyz_button", "Mark Global Events X to Y with ME value Z"),
      mark_global_events_xyz_tbx(r, "mark_global_events_xyz_tbx", "1"),
      mark_global_events_xyz_tby(r, "mark_global_events_xyz_tby", "1"),
      mark_global_events_xyz_tbz(r, "mark_global_events_xyz_tbz", "1"),
      clear_me_white_lines_proximity_button(
          r, "clear_me_white_lines_proximity_button",
          "Clear Marked Events between white lines with band-width less than X of ME value Y"),
      clear_me_white_lines_proximity_tb(r, "clear_me_white_lines_proximity_tb", "1000"),
      clear_me_white_lines_proximity_me_val_tb(r, "clear_me_white_lines_proximity_me_val_tb", "1"),
      clear_me_whole_file_proximity_button(r, "clear_me_whole_file_proximity_button",
                                           "Clear Marked Events whole file with band-width less than X of ME value Y"),
      clear_me_whole_file_proximity_tb(r, "clear_me_whole_file_proximity_tb", "1000"),
      clear_me_whole_file_proximity_me_val_tb(r, "clear_me_whole_file_proximity_me_val_tb", "1"),
      marked_events_set_height_button(r, "marked_events_set_height_button", "Set visual height of Marked Events"),
      surfacing_label(r, "surfacing_label", "Surfacing trigger (hbar):"),
      surfacing_trigger_start(r, "surfacing_trigger_start", "0.5"),
      surfacing_calculate(r, "surfacing_calculate", "Calculate"),
      button36(r, "button36", "Banding"),
      marked_events_banding_panel(r, "marked_events_banding_panel"),
      marked_events_banding_panel_ame_tb(r, "marked_events_banding_panel_ame_tb", "2"),
      marked_events_banding_panel_bme_tb(r, "marked_events_banding_panel_bme_tb", "1"),
      marked_events_banding_panel_cme_tb(r, "marked_events_banding_panel_cme_tb", "5"),
      marked_events_banding_panel_a_tb(r, "marked_events_banding_panel_a_tb", "100"),
      marked_events_banding_panel_b_tb(r, "marked_events_banding_panel_b_tb", "1000"),
      marked_events_banding_panel_c_tb(r, "marked_events_banding_panel_c_tb", "100"),
      marked_events_banding_conflict_tb(r, "marked_events_banding_conflict_tb", "3"),
      marked_events_banding_panel_search_white_lines_button(
          r, "marked_events_banding_panel_search_white_lines_button", "Search between white lines"),
      marked_events_banding_panel_search_extremes_button(r, "marked_events_banding_panel_search_extremes_button",
                                                         "Search current split"),
      marked_events_banding_panel_search_whole_file_button(r, "marked_events_banding_panel_search_whole_file_button",
                                                           "Search whole file"),
      marked_events_banding_panel_close_button(r, "marked_events_banding_panel_close_button", "Close"),
      expression_build_marked_events_colours_button(r, "expression_build_marked_events_colours_button", "Colours"),
      expression_builder_marked_events_colours_groupbox(r, "expression_builder_marked_events_colours_groupbox",
                                                        "Marked Events colours"),
      marked_events_cols_combo(r, "marked_events_cols_combo"),
      marked_events_cols_pick_colour_button(r, "marked_events_cols_pick_colour_button", "Pick colour"),
      expression_builder_marked_events_colours_close_button(r, "expression_builder_marked_events_colours_close_button",
                                                            "Close"),
      show_marked_events_names_button(r, "show_marked_events_names_button", "Labels"),
      marked_events_channel_names_panel(r, "marked_events_channel_names_panel"),
      transfer_marked_events_labels_to_bookmark_category_labels_button(
          r, "transfer_marked_events_labels_to_bookmark_category_labels_button",
          "Copy Marked Events Labels across to Bookmark Categories 1-9"),
      marked_events_channel_names_panel_close_button(r, "marked_events_channel_names_panel_close_button", "Close"),
      files(r),
      bookmarks_how_to_label(r, "bookmarks_how_to_label", kBookmarksHowTo),
      marked_events_how_to_label(r, "marked_events_how_to_label", kMarkedEventsHowTo) {
  // The per-category colours start as the default table. Both arrays have the same type, so the
  // assignment copies the whole array at once.
  bookmark_categ_colour_array = kDefaultCategoryColours;
  // Every category starts enabled for 2-D. This matches the check boxes created below, which are
  // built with true as their last argument.
  bookmark_categ_2d_enabled.fill(true);
  for (int k = 0; k < kBookmarkCategories; ++k) {
    // The lower-case letter names the controls and the upper-case letter forms the shown name. For
    // k = 2 the box is `bm_categ_c`, its text is "Category C", and the check box is
    // `bookmark_categ_2d_cb_c`.
    const char letter = static_cast<char>('a' + k);
    const std::string name = std::string("Category ") + static_cast<char>('A' + k);
    bm_categ.push_back(std::make_unique<TextBox>(r, std::string("bm_categ_") + letter, name));
    bookmark_categ_2d_cb.push_back(
        std::make_unique<CheckBox>(r, std::string("bookmark_categ_2d_cb_") + letter, "", true));
    // The copied names are pushed in the same order as `bm_categ`, so index k refers to the same
    // category in both vectors.
    bookmark_category_names.push_back(name);
  }
  // The swatches are named from 1 (`marked_events_cols_1` onwards), while the vector holds swatch
  // k at index k - 1.
  for (int k = 1; k <= kMarkedEventColours; ++k)
    marked_events_cols.push_back(std::make_unique<Swatch>(r, "marked_events_cols_" + std::to_string(k)));
  // Nine label boxes, one for each marked-event value from 1 to 9. For k = 3 the box is
  // `marked_event_label_tb3` with text "ME-3". `MarkedEvents_labels` gets the same default in the
  // same order, so index k - 1 matches the box.
  for (int k = 1; k <= 9; ++k) {
    const std::string label = "ME-" + std::to_string(k);
    marked_event_label_tb.push_back(std::make_unique<TextBox>(r, "marked_event_label_tb" + std::to_string(k), label));
    MarkedEvents_labels.push_back(label);
  }

  // "No" sits at index 0 and "Yes" at index 1, so the selected index reads directly as false or
  // true.
  bookmark_enabled.set_items({"No", "Yes"});
  // The entries are numbered from 1, matching the swatch captions, so entry index i refers to
  // swatch i + 1.
  std::vector<std::string> entries;
  for (int k = 1; k <= kMarkedEventColours; ++k) entries.push_back("Marked Event colour " + std::to_string(k));
  marked_events_cols_combo.set_items(std::move(entries));
  marked_events_cols_combo.set_selected_index(0);

  // The allocation of the arrays sets the 20 default colours and paints the swatches.
  marked_events_colours_array = default_marked_event_colours();
  // Painting reads `marked_events_colours_array`, so it must come after the array is set. Without
  // it the swatches would not show the default colours.
  for (int k = 0; k < kMarkedEventColours; ++k)
    marked_events_cols[static_cast<std::size_t>(k)]->set_back_colour(to_colour(marked_events_colours_array[static_cast<std::size_t>(k)]));

  // The four panels stay hidden until the buttons on the Marked Events page show them.
  marked_events_groupbox.set_visible(false);
  marked_events_banding_panel.set_visible(false);
  expression_builder_marked_events_colours_groupbox.set_visible(false);
  marked_events_channel_names_panel.set_visible(false);
  // The box only displays the bookmark count, so it is made read-only.
  number_of_bookmarks_tb.set_read_only(true);
  // Both layouts run last, once every control, including the series created in the loops above,
  // exists.
  place_controls();
  files.place_rows();
}

}  // namespace trevant
