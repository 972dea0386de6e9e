// The bookmark and marked-event operations on the application object: the regeneration of the
// bookmark channels, the append every creator uses, the setters and clearing behind the
// Bookmarks page, and the marked-event operations behind the Marked Events page.
//
// Every operation works on the loaded split (`split_loaded_tb_value`); the post-load pipeline
// passes the split being loaded. Nothing is written into the channels while no split is loaded.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/data_store.h"
#include "bookmarks/bookmark_store.h"

namespace trevant {

class App;

// ---- the loaded split ----
std::int64_t loaded_split(const App& app);
// The split's first whole-file event, end and event count; count 0 when it is not in the store.
SplitWindow split_window(const App& app, std::int64_t split);

// ---- bookmark store ----
// Sorts the store, rebuilds the list and rewrites `CH_BOOKMARKS` for the split. While
// `merging_bookmarks` is set it only fills the sorted copies.
void clear_and_regenerate_channel78_with_sorted_bookmarks(App& app, std::int64_t split);
void clear_and_regenerate_channel78_with_sorted_bookmarks(App& app);
void fill_bookmarker_channel_with_markers(App& app, std::int64_t split);
void fill_bookmark_lines(App& app, std::int64_t split);
void populate_behaviour_channel72_with_bookmark_categories(App& app);
void update_bookmark_categories_list_function(App& app);
void bookmark_combo_val_changed(App& app);

// The append steps of every creator: false (after the limit message) when the store is full.
// With regenerate false the caller regenerates once after a batch.
bool append_bookmark(App& app, std::int64_t start, std::int64_t stop, int category, std::string_view limit_message,
                     bool regenerate = true);

void set_bookmarking_colours(App& app);
void bookmarking_categ_colours_set_Click(App& app);
void bookmarking_colours_view_colour_Click(App& app);
void bookmarking_categ_colours_view_colour_Click(App& app);
void bookmark_category_combo_set_Click(App& app);
void clear_all_bookmarks(App& app);

// ---- marked events ----
// The split's part of `marked_events_global`: copy back writes the split's channel over it,
// copy in the reverse. Neither runs while an export by days has the split loaded.
void copy_marked_events_back(App& app);
void copy_marked_events_in(App& app);
// Copies the split back and refreshes the 3-D views of marked events.
void refresh_marked_events(App& app);
// The white-line range L..R (split events, L <= R), held to the split.
EventSpan white_line_span_in_split(const App& app);

int manual_create_marked_events_selected(App& app);
void expression_build_clear_marked_events_value_button_Click(App& app);
void expression_build_clear_all_marked_events_value_button_Click(App& app);
void expression_build_marked_events_merge_button_Click(App& app);
void mark_global_events_xyz_button_Click(App& app);
void clear_me_white_lines_proximity_button_Click(App& app);
void clear_me_whole_file_proximity_button_Click(App& app);
void marked_events_banding_panel_search_white_lines_button_Click(App& app);
void marked_events_banding_panel_search_extremes_button_Click(App& app);
void marked_events_banding_panel_search_whole_file_button_Click(App& app);
void bookmarks_mark_events_between_markers_button_actual(App& app);
void bookmarks_to_me_value_button_actual(App& app);
void bookmarks_mark_events_between_markers_as_mark_value_button_actual(App& app);
void bookmarks_create_for_marked_events_1_9_button_Click(App& app);
void bookmarks_create_in_range_for_marked_events_1_9_button_Click(App& app);
void surfacing_calculate_Click(App& app);
void marked_events_cols_pick_colour_button_Click_actual(App& app);
// Swatch k (1 to 20) selects entry k - 1 and opens the colour choice.
void marked_events_cols_Paint(App& app, int swatch);
void transfer_marked_events_labels_to_bookmark_category_labels_button_Click(App& app);
void update_ME_label_array(App& app);

// Buttons, control caches with their reactions and the post-load pipeline's bookmark steps; called
// once by the application object's constructor.
void connect_bookmark_handlers(App& app);

}  // namespace trevant
