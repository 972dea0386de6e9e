/*
 * Builds the colour-map bank and the designer's working map and preview, and writes and reads the
 * colour-map CSV. Definitions live as 26-value blocks in one int32 table. colourmap_definition and
 * set_colourmap_definition read and write block k, and colourmap_ramp turns one block into a
 * 1,000-entry ramp. generate_colourmap_bank writes the three built-in maps and then one ramp per
 * designed map. colourmap_csv_text writes definitions column by column, and parse_colourmap_csv
 * reads that layout back, checking colours and positions before it returns any map.
 */
#include "vis3d/model/colourmaps.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace trevant {

void fill_builtin_colourmaps(std::span<double> bank) {
  // A bank shorter than the three built-in maps is left untouched.
  if (bank.size() < static_cast<std::size_t>(kBuiltInColourmaps * kColourmapValues)) return;
  for (int e = 0; e < kColourmapEntries; ++e) {
    // q runs from 0 to 4 over the ramp, and each quarter raises or lowers one channel. Example: e
    // = 100 gives q 0.4 and (0, 0.4, 1); e = 600 gives q 2.4 and (0.4, 1, 0).
    const float q = 4.0f * static_cast<float>(e) / 1000.0f;
    float r, g, b;
    if (e < 250) r = 0, g = q, b = 1;
    else if (e < 500) r = 0, g = 1, b = 2 - q;
    else if (e < 750) r = q - 2, g = 1, b = 0;
    else r = 1, g = 4 - q, b = 0;
    double* jet = &bank[static_cast<std::size_t>(3 * e)];
    jet[0] = r, jet[1] = g, jet[2] = b;
    // Gray rises from 0.2 at entry 0 to about 0.999 at entry 999; Rev-Gray falls from 1 to about
    // 0.201.
    const double grey = 0.2 + 0.8 * e / 1000.0, rev = 1.0 - 0.8 * e / 1000.0;
    double* gray = &bank[static_cast<std::size_t>(kColourmapValues + 3 * e)];
    double* rev_gray = &bank[static_cast<std::size_t>(2 * kColourmapValues + 3 * e)];
    for (int c = 0; c < 3; ++c) gray[c] = grey, rev_gray[c] = rev;
  }
}

void colourmap_ramp(const ColourmapDefinition& def, std::span<double> map) {
  if (map.size() < static_cast<std::size_t>(kColourmapValues)) return;
  // s[0] stays 0, the entry of stop 1. s[1] to s[5] take values 21-25 and s[6] is entry 999, so
  // segment j runs from stop j to stop j + 1.
  int s[kColourmapStops] = {0};  // segment starts S0 ... S5, then 999
  for (int j = 1; j <= kColourmapPositions; ++j) s[j] = def[static_cast<std::size_t>(20 + j)];
  s[6] = kColourmapEntries - 1;
  for (int j = 1; j <= 6; ++j) {
    const int from = s[j - 1], to = s[j];
    const bool last = j == 6;
    const std::int32_t* c0 = &def[static_cast<std::size_t>(3 * (j - 1))];
    const std::int32_t* c1 = &def[static_cast<std::size_t>(3 * j)];
    // The length-0 last segment is handled before the skip below, which would otherwise leave
    // entry 999 without stop 7's colour.
    if (last && to == from && from >= 0 && from < kColourmapEntries) {
      // A last segment of length 0: entry 999 is stop 7.
      for (int c = 0; c < 3; ++c) map[static_cast<std::size_t>(3 * from + c)] = c1[c] / 255.0;
      continue;
    }
    if (to <= from) continue;
    // A segment covers from to to - 1, so a shared position takes the later segment's start
    // colour; only the last segment includes entry 999. Example: red 0 and 255 at entries 0 and
    // 200 give entry 100 the red (0 + 255 x 100 / 200) / 255 = 0.5.
    const int lo = std::max(from, 0), hi = std::min(last ? to : to - 1, kColourmapEntries - 1);
    const double span = to - from;
    for (int e = lo; e <= hi; ++e)
      for (int c = 0; c < 3; ++c)
        map[static_cast<std::size_t>(3 * e + c)] = (c0[c] + (c1[c] - c0[c]) * ((e - from) / span)) / 255.0;
  }
}

ColourmapDefinition colourmap_definition(std::span<const std::int32_t> gen_values, int k) {
  ColourmapDefinition d{};
  // A negative k gives all zeros, and values past the table's end stay zero rather than being read
  // out of range.
  if (k < 0) return d;
  for (std::size_t i = 0; i < d.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(k) * kColourmapDefinitionValues + i;
    if (at < gen_values.size()) d[i] = gen_values[at];
  }
  return d;
}

void set_colourmap_definition(std::span<std::int32_t> gen_values, int k, const ColourmapDefinition& def) {
  // Nothing is written unless the whole block fits. Example: with 1,300 values, k = 49 ends at
  // 1,300 and is written; k = 50 would end at 1,326 and is ignored.
  if (k < 0 || static_cast<std::size_t>(k + 1) * kColourmapDefinitionValues > gen_values.size()) return;
  std::copy(def.begin(), def.end(), gen_values.begin() + static_cast<std::ptrdiff_t>(k) * kColourmapDefinitionValues);
}

void generate_colourmap_bank(std::span<double> bank, std::span<const std::int32_t> gen_values, int list_entries) {
  if (bank.size() < static_cast<std::size_t>(kColourmapBankValues)) return;
  std::fill(bank.begin(), bank.begin() + 20 * kColourmapValues, 0.0);
  fill_builtin_colourmaps(bank);
  // Map k takes definition k, so blocks 0-2 are not read here, and list_entries of 3 or fewer
  // leaves only the built-in maps.
  const int n = std::min(list_entries, kColourmapBankMaps);
  for (int k = kBuiltInColourmaps; k < n; ++k)
    colourmap_ramp(colourmap_definition(gen_values, k),
                   bank.subspan(static_cast<std::size_t>(k) * kColourmapValues, kColourmapValues));
}

void build_working_colourmap(const ColourmapDefinition& def, std::span<double> working_map) {
  // The zeroing matters because colourmap_ramp skips segments whose positions do not rise, which
  // would otherwise keep the previous map's entries.
  std::fill(working_map.begin(), working_map.end(), 0.0);
  colourmap_ramp(def, working_map);
}

ColourmapPreview colourmap_preview(const ColourmapDefinition& def) {
  ColourmapPreview p;
  int x[kColourmapStops];
  x[0] = kPreviewOffsetX;
  for (int k = 1; k <= kColourmapPositions; ++k) x[k] = def[static_cast<std::size_t>(20 + k)] + kPreviewOffsetX;
  // Stop 1 is drawn at x 7 and stop 7 at x 1006, and every position is shifted by the same offset.
  x[6] = kColourmapEntries - 1 + kPreviewOffsetX;
  // Colour 255 lands at y 89 and 0 at y 152; 128 gives 152 - 31.6, truncated to 120.
  auto y = [](int value) { return static_cast<int>(kPreviewBaseY - (value / 255.0) * kPreviewHeight); };
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 6; ++k)
      p.colour_lines[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)] = {
          x[k], y(def[static_cast<std::size_t>(3 * k + c)]), x[k + 1], y(def[static_cast<std::size_t>(3 * (k + 1) + c)])};
  for (int k = 0; k < kColourmapPositions; ++k)
    p.vertical_lines[static_cast<std::size_t>(k)] = {x[k + 1], kPreviewBaseY - kPreviewHeight, x[k + 1], kPreviewBaseY};
  return p;
}

namespace {

const char* const kRowLabels[kColourmapDefinitionValues] = {
    "Red #1: ", "Green #1: ", "Blue #1: ", "Red #2: ", "Green #2: ", "Blue #2: ", "Red #3: ",
    "Green #3: ", "Blue #3: ", "Red #4: ", "Green #4: ", "Blue #4: ", "Red #5: ", "Green #5: ",
    "Blue #5: ", "Red #6: ", "Green #6: ", "Blue #6: ", "Red #7: ", "Green #7: ", "Blue #7: ",
    "Slider #1: ", "Slider #2: ", "Slider #3: ", "Slider #4: ", "Slider #5: "};

// Commas and semicolons would split a name into extra fields under either separator the reader
// accepts, and line breaks would split the file's lines.
std::string field_safe(std::string s) {
  for (char& ch : s)
    if (ch == ',' || ch == ';' || ch == '\n' || ch == '\r') ch = ' ';
  return s;
}

// At least one field is always returned, and a trailing separator yields an empty last field.
// Example: "a,b," splits into "a", "b", "".
std::vector<std::string_view> split_fields(std::string_view line, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t p = line.find(sep);
    out.push_back(line.substr(0, p));
    if (p == std::string_view::npos) break;
    line.remove_prefix(p + 1);
  }
  return out;
}

// One trailing carriage return is stripped per line. A final newline adds no empty line, and empty
// text gives no lines. Example: "a\r\nb\n" gives "a", "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    std::size_t p = text.find('\n');
    std::string_view line = text.substr(0, p);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (p == std::string_view::npos) break;
    text.remove_prefix(p + 1);
  }
  return out;
}

bool is_builtin_name(std::string_view name) {
  for (const char* b : kBuiltInColourmapNames)
    if (name == b) return true;
  return false;
}

}  // namespace

std::string colourmap_csv_text(std::span<const std::string> names, std::span<const std::int32_t> gen_values,
                               int first_definition) {
  const int n = static_cast<int>(names.size());
  // Every field ends in a comma, so each line's first field is its label and the values sit at
  // fields 2 to N + 1, the layout parse_colourmap_csv reads.
  std::string out = "Number of maps: ," + std::to_string(n) + ",\n";
  out += "Map name: ,";
  for (const std::string& name : names) out += field_safe(name) + ",";
  out += "\n";
  for (int row = 0; row < kColourmapDefinitionValues; ++row) {
    out += kRowLabels[row];
    out += ",";
    for (int j = 0; j < n; ++j)
      out += std::to_string(colourmap_definition(gen_values, first_definition + j)[static_cast<std::size_t>(row)]) + ",";
    out += "\n";
  }
  return out;
}

ColourmapParse parse_colourmap_csv(std::string_view text) {
  auto refuse = [](std::string why) { return ColourmapParse{std::nullopt, std::move(why)}; };
  const std::vector<std::string_view> lines = split_lines(text);
  if (lines.size() < 2 + kColourmapDefinitionValues)
    return refuse("the file has " + std::to_string(lines.size()) + " lines; a colour-map file has " +
                  std::to_string(2 + kColourmapDefinitionValues));
  const char sep = lines[0].find(',') != std::string_view::npos   ? ','
                   : lines[0].find(';') != std::string_view::npos ? ';'
                                                                  : '\0';
  if (sep == '\0') return refuse("line 1 holds no separator");
  const auto head = split_fields(lines[0], sep);
  const auto count = head.size() > 1 ? platform::parse_int(head[1]) : std::nullopt;
  if (!count || *count < 0) return refuse("line 1 holds no number of maps");
  const int n = *count;
  const auto names = split_fields(lines[1], sep);
  // split_fields returns at least one field, so N = 0 always passes and names.size() - 1 never
  // wraps.
  if (names.size() < static_cast<std::size_t>(n) + 1)
    return refuse("line 2 names " + std::to_string(names.size() - 1) + " maps, not " + std::to_string(n));
  std::vector<ColourmapDefinition> defs(static_cast<std::size_t>(n));
  for (int row = 0; row < kColourmapDefinitionValues; ++row) {
    const auto fields = split_fields(lines[static_cast<std::size_t>(2 + row)], sep);
    // Fields past N + 1 are ignored, so the empty field after an exported line's final comma does
    // no harm.
    if (fields.size() < static_cast<std::size_t>(n) + 1)
      return refuse("line " + std::to_string(3 + row) + " holds fewer than " + std::to_string(n) + " values");
    for (int j = 0; j < n; ++j) {
      const auto v = platform::parse_int(fields[static_cast<std::size_t>(1 + j)]);
      if (!v) return refuse("line " + std::to_string(3 + row) + ", map " + std::to_string(j + 1) + ": not a whole number");
      defs[static_cast<std::size_t>(j)][static_cast<std::size_t>(row)] = *v;
    }
  }
  ParsedColourmaps maps;
  for (int j = 0; j < n; ++j) {
    const std::string name(names[static_cast<std::size_t>(1 + j)]);
    // Built-in columns are matched after trimming and dropped without range checks, though their
    // values still had to parse as whole numbers above. A designed map keeps its untrimmed name.
    if (is_builtin_name(platform::trim(name))) continue;
    const ColourmapDefinition& d = defs[static_cast<std::size_t>(j)];
    for (int i = 0; i < 3 * kColourmapStops; ++i)
      if (d[static_cast<std::size_t>(i)] < 0 || d[static_cast<std::size_t>(i)] > 255)
        return refuse("map \"" + name + "\": a colour lies outside 0-255");
    // Because previous starts at -1, the first position must be at least 0, and each later one
    // must lie strictly above the one before. Example: 100, 200, 300, 400, 999 passes, but 100,
    // 100 is refused. S5 at 999 gives the zero-length last segment that colourmap_ramp handles.
    int previous = -1;
    for (int i = 3 * kColourmapStops; i < kColourmapDefinitionValues; ++i) {
      const int s = d[static_cast<std::size_t>(i)];
      if (s <= previous || s > kColourmapEntries - 1)
        return refuse("map \"" + name + "\": the positions do not rise within 0-999");
      previous = s;
    }
    maps.names.push_back(name);
    maps.definitions.push_back(d);
  }
  // The limit of 47 is the bank's 50 maps less the three built-in ones, and it is checked only
  // after every column has passed its checks.
  if (maps.names.size() > static_cast<std::size_t>(kColourmapBankMaps - kBuiltInColourmaps))
    return refuse("the file holds " + std::to_string(maps.names.size()) + " maps; the bank takes " +
                  std::to_string(kColourmapBankMaps - kBuiltInColourmaps));
  return {std::move(maps), {}};
}

}  // namespace trevant
