/*
 * Keeps the trace colour scheme as one flat table of 303 integers in the display state, three per
 * entry in blue, green, red order, so entry e occupies indices 3e to 3e + 2.
 * create_2d_colourscheme_array must fill the table before the editor functions use it; they check
 * its size and either skip or build it first. The editor copies the selected entry into the three
 * track bars and the swatch, and writes the bars back into that entry. Save writes the table as
 * one CSV line and advances the split counter; load reads such a line back and reports the fields
 * it could not use.
 */
#include "traces/display/colour_scheme.h"

#include "platform/files.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/app.h"
#include "input/output_folder.h"
#include "app/mainloop_state.h"
#include "platform/text.h"
#include "app/display_state.h"

namespace trevant {
namespace {

// Item i names entry i of the table. The position, not the text, ties a name to its three values,
// and one name appears twice.
constexpr const char* kNames[kColourSchemeEntries] = {
    "Acc X", "Acc Y", "Acc Z", "Acc smoothed X", "Acc smoothed Y", "Acc smoothed Z", "Mag X", "Mag Y", "Mag Z",
    "Mag smoothed X", "Mag smoothed Y", "Mag smoothed Z", "Mag Norm X", "Mag Norm Y", "Mag Norm Z", "Mag Median X",
    "Mag Median Y", "Mag Median Z", "Temperature white bkgd", "Temperature", "Pressure", "Pressure smoothed",
    "Pressure median", "Analogue", "Analogue smoothed", "VeDBA", "VeDBA smoothed", "VeSBA", "VeSBA+", "ODBA",
    "GPS Vel", "GPS no-fix", "GPS fix", "GPS Red dot", "Vel/VeDBA", "FFT on the fly", "Light", "Battery",
    "Event saved", "Event not saved", "Tagged marker", "Tortuosity", "Tort acc X", "Tort acc Y", "Tort acc Z",
    "Pitch angle", "Acc dyn X", "Acc dyn Y", "Acc dyn Z", "Speed mag X", "Speed mag Y", "Speed mag Z",
    "Speed mag vec_sum", "Mag vec_sum", "Mag vec_sum smoothed", "Mag vec_sum - vec_sum smoothed",
    "Bookmark enh non-white bkgd rect", "Bookmark enh white bkgd rect", "Bookmark non-enh non-white bkgd rect",
    "Bookmark non-enh white bkgd rect", "White lines rect", "Acc X differential", "Acc Y differential",
    "Acc Z differential", "Mag X differential", "Mag Y differential", "Mag Z differential",
    "Behaviour build marked events", "Acc sm vectorial sum", "2D Backdrop", "Bookmark tag", "Activity",
    "Speed mag av X", "Speed mag av Y", "Speed mag av Z", "Left horizontal line", "Right horizontal line",
    "Accel X Smoothed for compass heading", "Accel Y Smoothed for compass heading",
    "Accel Z Smoothed for compass heading", "Variance", "Mag heading", "Roll", "AAV", "cumulative heading",
    "Pitch smoothed", "Roll smoothed", "Mag heading smoothed", "Cumulative (smoothed) heading", "Variance",
    "GPS Gnd speed (doppler)", "Acceleration vectorial sum+", "Acceleration smoothed vectorial sum+",
    "PPAM - Power Above Minimum VeDBA", "Gyro X", "Gyro Y", "Gyro Z", "Euler Orientation X", "Euler Orientation Y",
    "Euler Orientation Z", "PPAM Sm - Power Above Minimum VeDBA"};

// Blue, green, red of entries 0 to 100.
constexpr std::array<std::int32_t, kColourSchemeValues> kDefaults = {
    0,   0,   200, 0,   200, 0,   200, 0,   0,   75,  75,  200, 180, 200, 75,  200, 75,  75,  50,  100, 150,
    150, 50,  100, 100, 50,  150, 80,  0,   200, 0,   80,  200, 200, 0,   80,  50,  100, 150, 150, 50,  100,
    100, 50,  150, 50,  100, 150, 150, 50,  100, 100, 50,  150, 255, 0,   150, 0,   255, 255, 50,  0,   250,
    75,  75,  250, 0,   75,  250, 50,  100, 250, 50,  100, 200, 100, 0,   150, 150, 250, 100, 50,  150, 50,
    130, 150, 5,   130, 150, 75,  200, 200, 75,  0,   0,   75,  200, 200, 75,  0,   0,   255, 100, 0,   150,
    0,   200, 255, 0,   200, 255, 80,  0,   200, 0,   255, 0,   0,   0,   255, 30,  120, 50,  120, 244, 200,
    50,  50,  200, 50,  200, 50,  200, 50,  50,  30,  80,  200, 50,  25,  200, 50,  200, 25,  200, 50,  25,
    50,  20,  150, 150, 50,  20,  150, 20,  50,  200, 200, 200, 200, 50,  200, 160, 25,  75,  160, 200, 75,
    80,  80,  60,  175, 175, 160, 80,  80,  80,  200, 200, 215, 255, 50,  0,   0,   0,   200, 0,   200, 0,
    200, 0,   0,   75,  75,  200, 75,  200, 75,  200, 75,  75,  250, 0,   250, 250, 250, 250, 0,   0,   0,
    128, 255, 255, 20,  110, 110, 90,  20,  150, 150, 90,  20,  150, 20,  90,  170, 210, 90,  90,  255, 170,
    140, 20,  250, 20,  250, 140, 250, 140, 20,  75,  140, 20,  75,  200, 20,  75,  200, 80,  180, 200, 20,
    25,  200, 20,  80,  200, 20,  90,  155, 20,  173, 55,  20,  50,  80,  200, 50,  220, 200, 200, 50,  200,
    55,  50,  90,  55,  50,  90,  255, 50,  90,  128, 50,  45,  50,  128, 45,  50,  45,  128, 50,  150, 45,
    150, 50,  45,  128, 96,  50,  40,  96,  180};

constexpr const char* kFileCreated = "File(s) created";
constexpr const char* kBalloonRestore = "If minimised, double click the system tray icon to restore main control panel";
// Load reads at most 1 MiB; only the first line is parsed in any case.
constexpr std::size_t kLargestSchemeFile = 1 << 20;

// The editor and file functions index 3e to 3e + 2 only once this holds.
bool table_ready(const App& app) {
  return app.display.colourscheme_2d_array.size() == static_cast<std::size_t>(kColourSchemeValues);
}

using platform::write_file_replacing;

}  // namespace

std::span<const char* const> colour_scheme_names() { return kNames; }
const std::array<std::int32_t, kColourSchemeValues>& colour_scheme_defaults() { return kDefaults; }

// Only the first n = colourscheme_2d_array_limit entries, clamped to 0 to 101, are copied into the
// defaults table; the rest stay 0. With a limit of 50, values 0 to 149 are copied and a reset
// turns entries 50 to 100 black. The combo box is filled only when empty, so existing items and
// the selection are kept.
void create_2d_colourscheme_array(App& app) {
  app.trace("create_2d_colourscheme_array");
  TraceDisplayState& d = app.display;
  d.colourscheme_2d_array.assign(kDefaults.begin(), kDefaults.end());
  d.colourscheme_2d_array_defaults.assign(kColourSchemeValues, 0);
  const int n = std::clamp(d.colourscheme_2d_array_limit, 0, kColourSchemeEntries);
  std::copy_n(d.colourscheme_2d_array.begin(), 3 * n, d.colourscheme_2d_array_defaults.begin());
  if (d.colourscheme_2d.items().empty()) d.colourscheme_2d.set_items({std::begin(kNames), std::end(kNames)});
}

// The selection is stored even when it is -1 or out of range, so later bar moves write nowhere
// until a valid entry is selected.
void colour_scheme_show_selected(App& app) {
  TraceDisplayState& d = app.display;
  const int e = d.colourscheme_2d.selected_index();
  d.colourscheme_2d_val = e;
  if (e < 0 || e >= kColourSchemeEntries || !table_ready(app)) return;
  const auto& t = d.colourscheme_2d_array;
  d.colourscheme_2d_blue_val = t[3 * e];
  d.colourscheme_2d_green_val = t[3 * e + 1];
  d.colourscheme_2d_red_val = t[3 * e + 2];
  d.colourscheme_2d_red.set_value(d.colourscheme_2d_red_val);
  d.colourscheme_2d_green.set_value(d.colourscheme_2d_green_val);
  d.colourscheme_2d_blue.set_value(d.colourscheme_2d_blue_val);
  // The swatch takes red, green, blue, the reverse of the table order.
  d.colourscheme_2d_rect.set_back_colour({static_cast<std::uint8_t>(t[3 * e + 2]), static_cast<std::uint8_t>(t[3 * e + 1]),
                                          static_cast<std::uint8_t>(t[3 * e])});
}

// The bar caches always take the new values. The table is written only for a valid stored
// selection, into the entry chosen by the last call to colour_scheme_show_selected.
void colour_scheme_bars_changed(App& app) {
  TraceDisplayState& d = app.display;
  d.colourscheme_2d_red_val = d.colourscheme_2d_red.value();
  d.colourscheme_2d_green_val = d.colourscheme_2d_green.value();
  d.colourscheme_2d_blue_val = d.colourscheme_2d_blue.value();
  const int e = d.colourscheme_2d_val;
  if (e < 0 || e >= kColourSchemeEntries || !table_ready(app)) return;
  auto& t = d.colourscheme_2d_array;
  t[3 * e] = d.colourscheme_2d_blue_val;
  t[3 * e + 1] = d.colourscheme_2d_green_val;
  t[3 * e + 2] = d.colourscheme_2d_red_val;
  d.colourscheme_2d_rect.set_back_colour({static_cast<std::uint8_t>(t[3 * e + 2]), static_cast<std::uint8_t>(t[3 * e + 1]),
                                          static_cast<std::uint8_t>(t[3 * e])});
  app.mainloop.request_redraw();
}

// Rebuilds the defaults first if they have never been made, then replaces the whole table with
// them and refreshes the editor.
void colour_scheme_reset_defaults_Click(App& app) {
  app.trace("colour_scheme_reset_defaults_Click");
  TraceDisplayState& d = app.display;
  if (d.colourscheme_2d_array_defaults.size() != static_cast<std::size_t>(kColourSchemeValues))
    create_2d_colourscheme_array(app);
  d.colourscheme_2d_array = d.colourscheme_2d_array_defaults;
  colour_scheme_show_selected(app);
  app.mainloop.redraw_screen = 1;
}

std::filesystem::path colour_scheme_file_path(const App& app) {
  const TraceDisplayState& d = app.display;
  return output_folder(app) /
         ("colourscheme_2Dgraph_" + d.split_filename.text() + "_data_" + d.split_counter.text() + ".csv");
}

// Every value is followed by a comma, including the last: {0, 200} gives 0,200, with a trailing
// comma. Four characters per value are reserved, enough for three digits and a comma.
std::string colour_scheme_csv(std::span<const std::int32_t> table) {
  std::string out;
  out.reserve(table.size() * 4);
  for (const std::int32_t v : table) {
    out += std::to_string(v);
    out += ',';
  }
  return out;
}

bool colour_scheme_save_Click(App& app) {
  app.trace("colour_scheme_save_Click");
  if (!table_ready(app)) create_2d_colourscheme_array(app);
  const std::filesystem::path path = colour_scheme_file_path(app);
  std::error_code ec;
  // The error_code form of exists reports false when the check itself fails, so that case goes
  // straight to writing without a prompt.
  if (std::filesystem::exists(path, ec)) {
    const std::string p = path.string();
    if (!app.dialogs.yes_no("Overwrite existing frequency file? (" + p + ", csv)", "Overwrite?")) return false;
  }
  std::string cause;
  if (!write_file_replacing(path, colour_scheme_csv(app.display.colourscheme_2d_array), &cause)) {
    // Nothing was written: no "created" balloon and the counter stays.
    app.console.write_line("Cannot write the colour scheme file " + path.string() + ": " + cause);
    app.dialogs.message("The colour scheme could not be saved to " + path.string() + "\n" + cause, "Save colour scheme",
                        platform::MessageIcon::Warning);
    return false;
  }
  app.dialogs.tray_balloon("", kFileCreated);
  app.dialogs.tray_balloon("", kBalloonRestore);
  // The counter advances by one; text that does not parse, or a counter at the int maximum, sets
  // it to 51.
  const auto counter = platform::parse_int(app.display.split_counter.text());
  app.display.split_counter.set_text(std::to_string(counter && *counter < 2147483647 ? *counter + 1 : 51));
  return true;
}

// Only text up to the first CR or LF is read, after any UTF-8 byte order mark is removed. Each
// field, valid or not, takes the next table position, and fields past the table's end are ignored.
// A trailing comma leaves an empty remainder and ends the loop without counting a field. Example
// with 303 entries: 10,20,300 reads 2, skips 1 and leaves 300 missing.
ColourSchemeRead read_colour_scheme_csv(std::string_view text, std::span<std::int32_t> table) {
  ColourSchemeRead r;
  text = platform::without_utf8_bom(text);
  const std::size_t eol = text.find_first_of("\r\n");
  std::string_view line = text.substr(0, eol);
  std::size_t k = 0;
  while (k < table.size() && !line.empty()) {
    const std::size_t comma = line.find(',');
    const std::string_view field = line.substr(0, comma);
    const auto v = platform::parse_int(field);
    if (v && *v >= 0 && *v <= 255) {
      table[k] = *v;
      ++r.values_read;
    } else {
      ++r.values_skipped;
    }
    ++k;
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  r.values_missing = static_cast<int>(table.size() - k);
  return r;
}

// A file that cannot be opened leaves the table unchanged and returns false. Otherwise the result
// is true even when fields were skipped or missing; the warning goes to the console and a dialog,
// and the editor and screen are refreshed.
bool load_colour_scheme_file(App& app, const std::filesystem::path& path) {
  if (!table_ready(app)) create_2d_colourscheme_array(app);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    app.dialogs.message("Cannot open the colour scheme file " + path.string() + "; the colours are unchanged.",
                        "Load colour scheme", platform::MessageIcon::Warning);
    return false;
  }
  // The buffer is cut back to the bytes actually read, so a short file leaves no trailing zeros to
  // parse.
  std::string text(kLargestSchemeFile, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const ColourSchemeRead r = read_colour_scheme_csv(text, app.display.colourscheme_2d_array);
  if (r.values_skipped > 0 || r.values_missing > 0) {
    std::ostringstream msg;
    msg << "The colour scheme file " << path.string() << " held " << r.values_read << " of " << kColourSchemeValues
        << " colour values";
    if (r.values_skipped > 0) msg << "; " << r.values_skipped << " were not whole numbers from 0 to 255";
    if (r.values_missing > 0) msg << "; " << r.values_missing << " were missing";
    msg << ". Those colours are unchanged.";
    app.console.write_line(msg.str());
    app.dialogs.message(msg.str(), "Load colour scheme", platform::MessageIcon::Warning);
  }
  colour_scheme_show_selected(app);
  app.mainloop.redraw_screen = 1;
  return true;
}

// Opens the file picker in the output folder and returns false when the dialog is cancelled.
bool colour_scheme_load_Click(App& app) {
  app.trace("colour_scheme_load_Click");
  platform::OpenFileRequest req;
  req.title = "Load colour scheme";
  req.filters = {{"Colourscheme 2d Graph csv files CSV files (*.csv)", {"*.csv"}}};
  req.preselected_filter = 0;
  req.initial_folder = output_folder(app).string();
  const auto chosen = app.dialogs.open_file(req);
  if (!chosen) return false;
  return load_colour_scheme_file(app, *chosen);
}

}  // namespace trevant
