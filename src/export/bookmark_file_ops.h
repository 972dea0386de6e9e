// The bookmark file operations and the store operations of the Bookmarks page, and the
// whole-file marked-event and bitwise files of the Marked Events page, on the application
// object. Files go through the shared output writer (temporary file and rename).
#pragma once

#include <array>
#include <vector>

#include <filesystem>

#include "bookmarks/bookmark_files.h"

namespace trevant {

class App;

inline constexpr const char* kBmkOverwriteQuestion = "Overwrite existing bookmarks file? ";
inline constexpr const char* kBmkSavedMessage = "Bookmark (bmk) file saved";
// "Export non-bookmarked data" with no bookmark in the range boxes, "All non-bookmarked data" off.
inline constexpr const char* kNoBookmarksInRangeToExportAround =
    "No bookmarks in the range (\"Range:\" boxes): nothing exported. Tick \"All non-bookmarked data\" to export "
    "all the data outside the bookmarks.";
inline constexpr const char* kAutocreateQuestion =
    "Recommended to clear all bookmarks before this procedure. Proceed with autocreation?";
inline constexpr const char* kAutocreateCaption = "Proceed?";
inline constexpr const char* kGmeOverwriteQuestion = "Overwrite existing global marked events file? ";
inline constexpr const char* kGbwOverwriteQuestion = "Overwrite existing global bitwise events file? ";
inline constexpr const char* kGmeMergeQuestion =
    "Merge (+overwrite) existing Marked Events (incoming Marked Events > 0 will overwrite existing Marked Events)? "
    "(If NO selected, then only existing Marked Events with value = 0 will be overwritten)";
inline constexpr const char* kGmeMergeCaption = "Overwrite Existing Marked Events?";
inline constexpr const char* kGbwUpperLayersWarning =
    "Bitwise layers 9 - 16 hold marks that a .gbw file cannot keep: only layers 1 - 8 are saved";

void save_bookmarks(App& app);
void load_bookmarks(App& app);  // the dialog; the file's extension chooses the reader
bool load_bmk_file(App& app, const std::filesystem::path& file);
bool import_ethogram_file(App& app, const std::filesystem::path& file);
bool load_heart_rate_file(App& app, const std::filesystem::path& file);

void bookmark_show_data_Click(App& app);
void bookmark_export_category_action(App& app);
void bookmarks_merge_within_proximity_button_Click(App& app);
void bookmarks_autocreate_go_button_Click(App& app);
void bookmark_delete_less_size_button_action(App& app);
void bookmark_delete_bookmarks_in_range_button_action(App& app);
void bookmark_delete_bookmarks_in_range_category_button_action(App& app);
void bookmarks_delete_current_button_action(App& app);
// The split's events that no bookmark covers (all bookmarks, or those of the range boxes), as
// one text or "RV" file.
void bookmark_export_non_bookmarked_data_button_Click(App& app);
void load_save_bookmark_action_go(App& app);
void delete_bookmark_actions_go(App& app);

void Export_global_marked_events_button_Click(App& app);
void Load_global_marked_events_button_Click(App& app);
void export_global_bitwise_matrix_button_Click(App& app);
void load_global_bitwise_matrix_button_Click(App& app);
void bitwise_send_me_button_Click(App& app);
void bitwise_clear_bit_button_Click(App& app);
void combined_analogue_channels_tb_TextChanged(App& app);

// Buttons and caches of these controls; called once by the main loop's constructor.
void connect_bookmark_file_handlers(App& app);

}  // namespace trevant
