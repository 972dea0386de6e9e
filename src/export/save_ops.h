// The save writer and the exports on the application object: the range of a save (the split,
// the view or between the white lines), text or binary output, bookmark exports, and the
// configuration files of the save page. Each begins with app.trace("name").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "input/output_file.h"
#include "export/raw_writer.h"

namespace trevant {

class App;

// Copies the save page's check boxes into their cached values and `save_*_val` flags.
void sync_save_params(App& app);
void write_protect_what_to_save_selection(App& app);
void unwrite_protect_what_to_save_selection(App& app);

// The events a save writes: the whole split (`save_split_cb_val`), the view (`extremes_cb_value`)
// or, by default, the events between the white lines (both included).
EventRange save_range(const App& app);

// "Save data (current split)": the range as text, or as "RV"/"RG" (or "RU" when undersampling)
// with `output_raw_cb`. Returns how the output ended.
OutputOutcome save(App& app);

// "Save all splits": the save writer over the splits of the file that do not overlap (1, 3, 5,
// ...), one output per split. The main loop loads each in turn and runs the export step. With
// `from_current_split` the loaded split is saved first, as it is, and the batch goes on from it
// (`export_all_split_stride` splits at a time).
void export_all_data_actual(App& app, bool from_current_split = false);
// What the "Save all splits" button says, and starts nothing, while the range is "Save between
// white lines" and the two lines stand together: every split would be saved as one event.
inline constexpr const char* kSaveAllSplitsOneEvent =
    "The white lines stand together, so \"Save all splits\" would save one event of each split. Set the white "
    "lines apart, or tick \"Save split\" or \"Save view\" under \"What range\", then press \"Save all splits\" "
    "again.";

// The closing summary of "Save all splits": how many splits were written, the files and their
// folder, and the splits not saved (an overwrite refused or a failed write).
std::string batch_summary(std::span<const std::string> written, std::span<const std::int64_t> not_saved,
                          const std::string& folder);

// The file's last split (2k - 1 for k splits of `initial_events_per_file` events); 1 when unknown.
std::int64_t batch_last_split(const App& app);

// The main loop's step for each split of its export loop: the batch save while one runs, else
// the bookmark export.
void export_split_step(App& app);

// The bookmarks of the loaded split as one "RM"/"RF" file.
OutputOutcome export_all_bookmarks_as_raw(App& app);
// Each bookmark of the export range (`bookmark_export_start` ... `bookmark_export_stop`) whose
// home split is the loaded one and that has not gone out yet, as a text output of its own;
// marks it exported. Returns the outputs written.
int export_all_bookmarks_all_splits_function(App& app);
// "Export in range + category" on a file of several splits: every bookmark of the range in the
// chosen category goes out, whatever split is loaded: the export loop loads the home split of each
// in turn (from the first), writes its bookmarks and ends with a summary of what was written.
void start_category_export(App& app);

// Configuration files of the save page: controls_config_<split file name>_<counter>.con in the
// output folder. The load runs the after-load calls once each.
OutputOutcome save_config_file_function(App& app);
bool load_config_file_function_actual(App& app, const std::filesystem::path& file);

// Buttons of the save page and the request steps of the main loop; called once by the
// application object's constructor.
void connect_export_handlers(App& app);

}  // namespace trevant
