// Multi-session bookmarking: while a collection runs, every multi-session save appends one
// summary row per bookmark to the header file and, unless summaries only are asked for, one
// row per bookmarked event to the master file. The files stay open across loads of other files
// and are flushed after every save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bookmarks/bookmark_files_state.h"
#include "export/text_export.h"

namespace trevant {

class App;

inline constexpr const char* kMultisessionStartCaption = "Initialise BM multisession";
inline constexpr const char* kMultisessionStopCaption = "Stop BM multisession";

// The header file's title line, column by column.
std::vector<std::string> multisession_header_titles(const SaveOptions& o, const MultisessionTitleSettings& s);
// The identifying columns at the head of every header row (the rest are statistics).
inline constexpr int kMultisessionIdColumns = 12;

void bookmark_initialise_multisession_button_Click(App& app);
// Opens the two files and writes their title lines; false (the controls back to idle) when the
// user keeps an existing file or a file cannot be created.
bool bookmark_multisession(App& app);
void bm_multisession_save_function(App& app);
void stop_multisession(App& app);

void connect_multisession_handlers(App& app);

}  // namespace trevant
