// Colour maps: ramps of 1,000 entries, each a red, green, blue triple in 0 ... 1.
//
// The bank (`colourmap_bank_array`) holds 50 maps: 0 "Jet", 1 "Gray", 2 "Rev-Gray" built in, and
// 3 ... 49 designed from seven colour stops. A value v in 0 ... 1 takes entry trunc(999 v); entry
// e of map m is the three doubles at 3 (1000 m + e).
//
// A map definition is 26 int32: stops 1-7 as red, green, blue in 0 ... 255 (values 0-20), then
// the entry positions S1 ... S5 of stops 2-6 (values 21-25). Stop 1 sits at entry 0, stop 7 at
// entry 999. The colour-map CSV carries definitions by column; see parse_colourmap_csv.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

inline constexpr int kColourmapEntries = 1000;
inline constexpr int kColourmapValues = 3 * kColourmapEntries;  // one map
inline constexpr int kColourmapBankMaps = 50;
inline constexpr int kColourmapBankValues = kColourmapBankMaps * kColourmapValues;
inline constexpr int kBuiltInColourmaps = 3;
inline constexpr int kColourmapDefinitionValues = 26;
inline constexpr int kColourmapStops = 7;
inline constexpr int kColourmapPositions = 5;
inline constexpr const char* kBuiltInColourmapNames[kBuiltInColourmaps] = {"Jet", "Gray", "Rev-Gray"};

using ColourmapDefinition = std::array<std::int32_t, kColourmapDefinitionValues>;

// Maps 0-2 of `bank` (at least 3 maps long).
void fill_builtin_colourmaps(std::span<double> bank);

// The ramp of `def` into one map (kColourmapValues doubles). A segment whose end does not lie
// above its start is skipped (its entries keep their values); a last segment of length 0 (S5 at
// 999) sets entry 999 to stop 7.
void colourmap_ramp(const ColourmapDefinition& def, std::span<double> map);

// Definition k of the 1,300-value table (zero past its size).
ColourmapDefinition colourmap_definition(std::span<const std::int32_t> gen_values, int k);
void set_colourmap_definition(std::span<std::int32_t> gen_values, int k, const ColourmapDefinition& def);

// The bank rebuild: maps 0-19 to 0, the built-in maps, then map k from definition k for
// k = 3 ... list_entries - 1 (at most 49).
void generate_colourmap_bank(std::span<double> bank, std::span<const std::int32_t> gen_values, int list_entries);

// The working map of the designer: all 3,000 values zeroed, then the ramp of `def`.
void build_working_colourmap(const ColourmapDefinition& def, std::span<double> working_map);

// Line ends of the designer's preview, in the page's pixels.
struct PreviewLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const PreviewLine&, const PreviewLine&) = default;
};
struct ColourmapPreview {
  std::array<std::array<PreviewLine, 6>, 3> colour_lines{};  // red, green, blue; line k joins stops k, k + 1
  std::array<PreviewLine, 5> vertical_lines{};              // at the five positions
  friend bool operator==(const ColourmapPreview&, const ColourmapPreview&) = default;
};
inline constexpr int kPreviewBaseY = 152;
inline constexpr int kPreviewHeight = 63;
inline constexpr int kPreviewOffsetX = 7;
ColourmapPreview colourmap_preview(const ColourmapDefinition& def);

// The export text: N = names.size() columns; column j is names[j] with definition first + j.
// Names lose the separators and line breaks they hold, so the file reads back as written.
std::string colourmap_csv_text(std::span<const std::string> names, std::span<const std::int32_t> gen_values,
                               int first_definition);

// A parsed colour-map file: the designed maps in file order (the built-in columns skipped).
struct ParsedColourmaps {
  std::vector<std::string> names;
  std::vector<ColourmapDefinition> definitions;
};
struct ColourmapParse {
  std::optional<ParsedColourmaps> maps;
  std::string error;  // why the file was refused
};
// Reads a colour-map CSV: separator a comma when the first line holds one, else a semicolon;
// line 1 field 2 is N; line 2 fields 2 ... N + 1 the names; lines 3-28 fields 2 ... N + 1 the
// definition rows. Columns named "Jet", "Gray", "Rev-Gray" are skipped. Refused: a missing line
// or field, a value that is not a whole number, a colour outside 0-255, positions that do not
// rise within 0-999, more than 47 designed maps.
ColourmapParse parse_colourmap_csv(std::string_view text);

}  // namespace trevant
