// Operations of the tag file input over the application object: choosing the input file and its
// type, analysing it, the split count, the command-string viewer and the transfer of a split's
// times into its time channels. Each begins with app.trace("name"); every message and question
// goes through app.dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "input/input_state.h"
#include "platform/dialogs.h"

namespace trevant {

class App;

// Messages of the file choice.
inline constexpr const char* kFileAnalysed = "File analysed";
inline constexpr const char* kOneFilePerRun = "One file per run: restart the program to open another file";
inline constexpr const char* kNoOrvData = "That file appears to contain no ORV data";
inline constexpr const char* kUnableToOpen = "Unable to open file";
inline constexpr const char* kUnableToRead = "Unable to read file";
inline constexpr const char* kIsAFolder = " is a folder: choose a file in it";
inline constexpr const char* kBadRecordLayout =
    "The command string of that file describes records too short to hold their time";
inline constexpr const char* kCannotAnalyseType = "That file type cannot be analysed";
inline constexpr const char* kGpsRecoveryInitiated =
    "GPS Recovery initiated. Please select destination directory and click \"Save GPS\" (page Data > GPS) to "
    "save these to disk.";

// The filters of the open-file dialog, numbered from 1 by `select_data_file_selection`.
std::vector<platform::FileFilter> data_file_filters();

// "Select data file" and the eight type buttons.
void select_file_to_convert_button_Click(App& app);
void select_file_by_type(App& app, int filter);
void select_data_file_actual(App& app);

// Analyses the file named by `textBox2`. Never throws; tells the user in message boxes.
AnalysisOutcome analyse_textfile(App& app);

// "Adjust": the number of splits from `textBox4` and `eventsperfile`; returns events per split.
// An events-per-split box that holds 0, a negative number or no number counts as 1,000,000.
std::int64_t recalc_file_count(App& app);
// The events per split that "Adjust" and the next load read from `eventsperfile` (1,000,000 for
// a box that holds 0, a negative number or no number).
std::int64_t events_per_split(const InputState& io);

void view_command_string_button_Click(App& app);
void prev_split_button_Click(App& app);
void split_set_button_Click(App& app);
void set_working_directory_button_Click(App& app);

// Copies the loaded split's part of the time table and the other per-event file-wide arrays
// into the split's date and time channels.
void transfer_day_counter_and_create_accumulated_seconds(App& app);

// Shows the date the recording's first event carries in the time table now ("Events dated
// from:" on the page "Time and date"): after a file's analysis and after every change of dates.
void show_dates_in_force(App& app);

// The decoder the load uses for the analysed file (the first row of the decoder table whose
// condition holds, with the realtime and rugby inputs taken into account).
Decoder selected_decoder(const App& app);

// Connects the Input/Output page's buttons to their handlers.
void connect_input_handlers(App& app);

// Formats the estimated hours of recording: a finite number, or "unknown".
std::string format_hours_estimate(std::int64_t events, std::int64_t events_per_second);

}  // namespace trevant
