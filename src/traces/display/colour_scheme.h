// The trace colour scheme: 101 named entries of blue, green and red, their defaults, the editor
// on the page "2D colours" and the scheme's CSV file (one line of 303 values, each followed by
// a comma, in table order).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

class App;

inline constexpr int kColourSchemeValues = 303;

// The names shown in the combo box `colourscheme_2d` (item i names entry i).
std::span<const char* const> colour_scheme_names();
// The default blue, green, red of every entry, in table order.
const std::array<std::int32_t, kColourSchemeValues>& colour_scheme_defaults();

// Fills `colourscheme_2d_array` with the defaults and copies them into the defaults table.
void create_2d_colourscheme_array(App& app);
// "Reset to defaults".
void colour_scheme_reset_defaults_Click(App& app);
// Shows the selected entry in the editor: the three track bars and their caches take its red,
// green and blue and the swatch is filled with it.
void colour_scheme_show_selected(App& app);
// A track bar of the editor moved: the three values go into the selected entry.
void colour_scheme_bars_changed(App& app);

// The file "Save colour scheme" writes: output folder, "colourscheme_2Dgraph_", split name,
// "_data_", counter, ".csv".
std::filesystem::path colour_scheme_file_path(const App& app);
// The CSV text of a table.
std::string colour_scheme_csv(std::span<const std::int32_t> table);
// "Save colour scheme". True when the file was written.
bool colour_scheme_save_Click(App& app);

// What reading a scheme file did.
struct ColourSchemeRead {
  int values_read = 0;     // fields taken into the table
  int values_skipped = 0;  // fields present that were not whole numbers 0 to 255
  int values_missing = 0;  // entries the file had no field for
};
// Parses the first line of text into the table: each field that is a whole number from 0 to
// 255 replaces its value; every other field, and every value past the end of the line, leaves
// the table's value as it was.
ColourSchemeRead read_colour_scheme_csv(std::string_view text, std::span<std::int32_t> table);
// "Load colour scheme". True when a file was read (even in part).
bool colour_scheme_load_Click(App& app);
// Reads the given file into the table, reports what could not be read and asks for a redraw.
bool load_colour_scheme_file(App& app, const std::filesystem::path& path);

}  // namespace trevant
