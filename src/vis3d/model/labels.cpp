/*
 * Turns text into glyph-index strings, stores them in the label cells of visualisation slots, and
 * rebuilds every axis-label list for the whole table. A glyph string is a count cell followed by
 * that many glyph indices: write_glyph_string writes one and glyph_string reads it back.
 * label_start maps label n on axis a to a cell offset inside a LabelTable, whose member pointer
 * `field` selects the vector in each Visualisation. The translate_* functions write one label into
 * one slot. The reconstruct_* functions encode their labels once in LabelWrites and copy them into
 * every slot, and reconstruct_all_axes_labels runs all of them and returns the label counts.
 */
#include "vis3d/model/labels.h"

#include <algorithm>

#include "vis3d/model/visualisation.h"

namespace trevant {

// Letters and digits map by range: A–Z to 0–25, 0–9 to 26–35 and a–z to 36–61. The listed
// punctuation maps to 62 and above, and any other code gives 0, the same index as 'A'. For
// example, '7' gives 26+7=33 and 'c' gives 36+2=38.
int form1_convert_ascii_to_font(int code) {
  if (code >= 'A' && code <= 'Z') return code - 'A';
  if (code >= '0' && code <= '9') return 26 + code - '0';
  if (code >= 'a' && code <= 'z') return 36 + code - 'a';
  switch (code) {
    case '.': return 62;
    case ',': return 63;
    case '%': return 64;
    case ':': return 65;
    case '+': return 66;
    case '-': return 67;
    case '~': return 68;
    case '/': return 69;
    case '(': return 71;
    case ')': return 72;
    case '=': return 73;
    case '!': return 75;
    case '#': return 78;
    case '"': return 79;
    case '&': return 81;
    case ' ': return 82;
    default: return 0;
  }
}

namespace {

// Length in bytes of the UTF-8 character starting at s[i] (1 for a byte that starts none).
std::size_t utf8_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte sets the length: F0–F4 gives four, E0–EF three, C2–DF two, and anything else,
  // including a stray continuation byte or C0/C1, gives one.
  std::size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 1;
  // Bytes F5–FF pass the E0 test above and would count as three, so they are forced back to one
  // here.
  if (b >= 0xF5) n = 1;
  // A sequence cut short by the end of the text is treated as a single byte.
  if (n == 1 || i + n > s.size()) return 1;
  // Every following byte must have the form 10xxxxxx. Otherwise only the lead byte is consumed and
  // the next byte is examined on its own, so "\xC3\xA9" counts 2 while "\xC3A" counts 1.
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  return n;
}

}  // namespace

// Writes the count at out[0] and the glyphs from out[1]. At most out.size()-1 glyphs fit and the
// rest of the text is dropped. Each non-ASCII character becomes a single glyph 0. Cells after the
// last glyph are left untouched. For example, 4 cells and "Ab€" give {3, 0, 37, 0}, because the
// three-byte euro sign is one glyph.
int write_glyph_string(std::string_view text, std::span<std::int32_t> out) {
  // With no cells there is no room even for the count, so nothing is written.
  if (out.empty()) return 0;
  const std::size_t most = out.size() - 1;
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size() && n < most; ++n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == 0) break;  // the text ends at its terminating zero
    out[1 + n] = b < 0x80 ? form1_convert_ascii_to_font(b) : 0;
    i += b < 0x80 ? 1 : utf8_length(text, i);
  }
  out[0] = static_cast<std::int32_t>(n);
  return static_cast<int>(n);
}

namespace {

// First cell of label n on axis a, or -1 when the label lies outside the table.
int label_start(const LabelTable& t, int n, int a) {
  // The start cell is axis_cells*a + slot_cells*n.
  if (n < 0 || a < 0 || n >= t.labels_per_axis) return -1;
  // Blocks that run past the next axis's start are used on axis 0 only.
  if (a > 0 && t.labels_per_axis * t.slot_cells > t.axis_cells) return -1;
  // The sum is computed in long long so that the product cannot overflow int before the bound
  // check. For example, with axis_cells 1000 and slot_cells 20, label 3 on axis 1 starts at 1060
  // and is accepted when 1080 <= cells.
  const long long start = static_cast<long long>(t.axis_cells) * a + static_cast<long long>(t.slot_cells) * n;
  if (start + t.slot_cells > t.cells) return -1;
  return static_cast<int>(start);
}

}  // namespace

// Returns false, writing nothing, when the label lies outside the table. grow_cells receives
// t.cells before the label's max_glyphs+1 cells are written starting at its first cell.
bool translate_label(Visualisation& v, const LabelTable& t, std::string_view text, int n, int a) {
  const int start = label_start(t, n, a);
  if (start < 0) return false;
  std::vector<std::int32_t>& cells = v.*t.field;
  grow_cells(cells, static_cast<std::size_t>(t.cells));
  write_glyph_string(text, std::span<std::int32_t>(cells).subspan(static_cast<std::size_t>(start),
                                                                  static_cast<std::size_t>(t.max_glyphs) + 1));
  return true;
}

// A negative count, or one that needs more cells than were given, reads as empty. Because the
// count cell takes one place, n must be below cells.size(): {2, 7, 9} gives {7, 9}, while {3, 7,
// 9} gives {}.
std::span<const std::int32_t> glyph_string(std::span<const std::int32_t> cells) {
  if (cells.empty()) return {};
  const std::int32_t n = cells[0];
  if (n < 0 || static_cast<std::size_t>(n) >= cells.size()) return {};
  return cells.subspan(1, static_cast<std::size_t>(n));
}

// Unlike translate_label, this never grows the vector. A vector too short to hold the label's
// block reads as an empty label.
std::span<const std::int32_t> label_glyphs(const Visualisation& v, const LabelTable& t, int n, int a) {
  const int start = label_start(t, n, a);
  const std::vector<std::int32_t>& cells = v.*t.field;
  if (start < 0 || static_cast<std::size_t>(start) + static_cast<std::size_t>(t.max_glyphs) + 1 > cells.size())
    return {};
  return glyph_string(std::span<const std::int32_t>(cells).subspan(static_cast<std::size_t>(start),
                                                                    static_cast<std::size_t>(t.max_glyphs) + 1));
}

namespace {

// A slot index outside the table is ignored, and so is translate_label's refusal.
void translate_in_slot(VisTable& myViz, const LabelTable& t, std::string_view text, int n, int a, int v) {
  if (v < 0 || static_cast<std::size_t>(v) >= myViz.size()) return;
  translate_label(myViz[static_cast<std::size_t>(v)], t, text, n, a);
}

}  // namespace

// Each of these wrappers writes label n of axis a in slot v through its own LabelTable.
void translate_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kHist1d2dLabels, s, n, a, v);
}
void translate_3d_dot_x_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kDot3dXLabels, s, n, a, v);
}
void translate_3d_dot_y_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kDot3dYLabels, s, n, a, v);
}
void translate_3d_dot_z_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kDot3dZLabels, s, n, a, v);
}
void translate_3d_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kHist3dLabels, s, n, a, v);
}
void translate_3d_col_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kDot3dColourLabels, s, n, a, v);
}
void translate_1d2d_col_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kDot1d2dColourLabels, s, n, a, v);
}
void translate_3d_col_ball_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kBallColourLabels, s, n, a, v);
}
void translate_orientation_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kOrientationLabels, s, n, a, v);
}
void translate_orientation_devices_chars_to_number_array(VisTable& z, std::string_view s, int n, int a, int v) {
  translate_in_slot(z, kOrientationDeviceLabels, s, n, a, v);
}

void translate_chars_to_number_array_1d2d_startstop_timedate(VisTable& myViz, std::string_view text,
                                                             int start_or_stop, int v) {
  // Only 0 (start) and 1 (stop) are accepted. The glyphs go into the whole of the chosen vector,
  // at whatever size it already has.
  if (v < 0 || static_cast<std::size_t>(v) >= myViz.size() || (start_or_stop != 0 && start_or_stop != 1)) return;
  Visualisation& r = myViz[static_cast<std::size_t>(v)];
  write_glyph_string(text, start_or_stop == 0 ? std::span<std::int32_t>(r.start_time_glyphs)
                                              : std::span<std::int32_t>(r.stop_time_glyphs));
}

void translate_3d_2d_chars_to_number_array(std::vector<std::int32_t>& table, std::string_view text, int n) {
  // The table holds kSmoothingChannelsCells / kSmoothingChannelsSlot labels, and any n outside
  // that range is ignored. Slot n starts at n*kSmoothingChannelsSlot and holds up to slot-1
  // glyphs.
  if (n < 0 || n >= kSmoothingChannelsCells / kSmoothingChannelsSlot) return;
  grow_cells(table, static_cast<std::size_t>(kSmoothingChannelsCells));
  write_glyph_string(text, std::span<std::int32_t>(table).subspan(static_cast<std::size_t>(n) * kSmoothingChannelsSlot,
                                                                  kSmoothingChannelsSlot));
}

// The 48 names are built once, as function statics, and the same arrays are returned on every
// call.
const std::array<std::string, 48>& axis_channel_names(bool histogram) {
  static const std::array<std::string, 48> names{
      "Accel vectorial sum", "Accel sm vectorial sum", "Geomag vectorial sum", "Geomag sm vectorial sum",
      "Accel X", "Accel X smoothed", "Accel Y", "Accel Y smoothed", "Accel Z", "Accel Z smoothed",
      "Geomag X", "Geomag X smoothed", "Geomag X Normalised", "Geomag X Median",
      "Geomag Y", "Geomag Y smoothed", "Geomag Y Normalised", "Geomag Y Median",
      "Geomag Z", "Geomag Z smoothed", "Geomag Z Normalised", "Geomag Z Median",
      "Temperature", "Pressure", "Pressure smoothed", "VeDBA", "VeDBA smoothed", "ODBA", "ODBA smoothed",
      "VeSBA", "VeSBA smoothed", "VeSBA+", "VeSBA+ smoothed", "Angular velocity", "Analog", "Analog smoothed",
      "Geomag vectorial sum", "Geomag vectorial sum smoothed", "Pitch", "Pitch smoothed", "Roll",
      "Roll smoothed", "Heading", "Heading smoothed", "Longitude GPS", "Latitude GPS", "Altitude GPS",
      "Light level"};
  static const std::array<std::string, 48> hist_names = [] {
    std::array<std::string, 48> h = names;
    // The histogram copy replaces every "smoothed" with "smooth", so "Accel X smoothed" becomes
    // "Accel X smooth", while "Accel sm vectorial sum" is unchanged. The inner loop ends because
    // "smooth" never contains "smoothed".
    for (std::string& s : h)
      for (std::size_t p; (p = s.find("smoothed")) != std::string::npos;) s.replace(p, 8, "smooth");
    return h;
  }();
  return histogram ? hist_names : names;
}

// Each list holds its fixed labels (the 48 channel names plus that list's own names) and then as
// many differentials as the free positions allow. A negative number counts as none. For example,
// with labels_per_axis 60 and 5 differentials, the 1-D/2-D histogram x axis holds 52+5=57 labels,
// and with 20 differentials it holds 52+8=60.
LabelCounts label_counts(int differentials) {
  const int d = std::max(differentials, 0);
  auto held = [d](int base, const LabelTable& t) { return base + std::min(d, t.labels_per_axis - base); };
  LabelCounts c;
  c.opengl_1d2d_hist_x_labels = held(52, kHist1d2dLabels);
  c.opengl_1d2d_hist_y_labels = held(50, kHist1d2dLabels);
  c.opengl_3d_hist_xyz_labels = held(48, kHist3dLabels);
  c.opengl_3d_dot_x_labels = held(51, kDot3dXLabels);
  c.opengl_3d_dot_y_labels = held(51, kDot3dYLabels);
  c.opengl_3d_dot_z_labels = held(50, kDot3dZLabels);
  c.opengl_3d_dotplot_colour_labels = held(51, kDot3dColourLabels);
  c.opengl_3d_ball_colour_labels = held(49, kBallColourLabels);
  c.opengl_1d2d_dotplot_colour_labels = held(50, kDot1d2dColourLabels);
  return c;
}

namespace {

// The glyph strings of one rebuild, made once and written into every slot.
class LabelWrites {
 public:
  // A label outside the table is dropped. The glyphs are encoded once and trimmed to count+1
  // cells, so apply overwrites only the count and the glyphs, and older glyphs past them stay in
  // each slot.
  void add(const LabelTable& t, std::string_view text, int n, int a) {
    const int start = label_start(t, n, a);
    if (start < 0) return;
    Write w{&t, start, {}};
    w.cells.resize(static_cast<std::size_t>(t.max_glyphs) + 1);
    const int count = write_glyph_string(text, w.cells);
    w.cells.resize(static_cast<std::size_t>(count) + 1);
    writes_.push_back(std::move(w));
  }
  // The fixed names of a list at positions 0, 1, ...
  void add_names(const LabelTable& t, std::span<const std::string> names, int a, int first = 0) {
    for (std::size_t i = 0; i < names.size(); ++i) add(t, names[i], first + static_cast<int>(i), a);
  }
  // Every slot receives every write, in the order the writes were added, so a later write to the
  // same cells wins.
  void apply(VisTable& myViz) const {
    for (Visualisation& v : myViz)
      for (const Write& w : writes_) {
        std::vector<std::int32_t>& cells = v.*(w.table->field);
        grow_cells(cells, static_cast<std::size_t>(w.table->cells));
        std::copy(w.cells.begin(), w.cells.end(), cells.begin() + w.start);
      }
  }

 private:
  // One encoded label: its table, its first cell, and the count cell followed by the glyphs.
  struct Write {
    const LabelTable* table;
    int start;
    std::vector<std::int32_t> cells;
  };
  std::vector<Write> writes_;
};

std::string diff_label(const std::string& item) { return "Diff " + item; }

// One dot-plot style list: the 48 names, the list's own names, then the differentials.
void rebuild_list(VisTable& myViz, const LabelTable& t, std::initializer_list<std::string> extra,
                  std::span<const std::string> differentials) {
  // Positions 0–47 take the channel names, from 48 come the list's own names, and the
  // differentials follow while positions remain on the axis.
  LabelWrites w;
  w.add_names(t, axis_channel_names(false), 0);
  const std::vector<std::string> own(extra);
  w.add_names(t, own, 0, 48);
  const int base = 48 + static_cast<int>(own.size());
  for (std::size_t k = 0; k < differentials.size() && base + static_cast<int>(k) < t.labels_per_axis; ++k)
    w.add(t, diff_label(differentials[k]), base + static_cast<int>(k), 0);
  w.apply(myViz);
}

}  // namespace

// Axis 0 (x) gets the 48 histogram names plus four of its own, so its differentials start at 52.
// Axis 1 (y) gets two of its own, so its differentials start at 50. The loop stops when y runs
// out, and x, starting two positions later, stops two differentials sooner: with 60 positions, y
// takes k=0–9 and x takes k=0–7.
void reconstruct_1d2d_hist_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  const LabelTable& t = kHist1d2dLabels;
  LabelWrites w;
  const auto& names = axis_channel_names(true);
  w.add_names(t, names, 0);
  const std::string x_own[] = {"PPAM", "PPAM Smoothed", "Time", "Consecutiveness of nodes"};
  w.add_names(t, x_own, 0, 48);
  w.add_names(t, names, 1);
  const std::string y_own[] = {"PPAM", "PPAM Smoothed"};
  w.add_names(t, y_own, 1, 48);
  for (std::size_t k = 0; k < differentials.size(); ++k) {
    const int x = 52 + static_cast<int>(k), y = 50 + static_cast<int>(k);
    if (y >= t.labels_per_axis) break;
    const std::string label = diff_label(differentials[k]);
    if (x < t.labels_per_axis) w.add(t, label, x, 0);
    w.add(t, label, y, 1);
  }
  w.apply(myViz);
}

void reconstruct_3d_hist_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  const LabelTable& t = kHist3dLabels;
  LabelWrites w;
  // All three axes share the histogram names, and the differentials follow from position 48 on
  // each axis.
  for (int a = 0; a < 3; ++a) w.add_names(t, axis_channel_names(true), a);
  for (std::size_t k = 0; k < differentials.size() && 48 + static_cast<int>(k) < t.labels_per_axis; ++k) {
    const std::string label = diff_label(differentials[k]);
    for (int a = 0; a < 3; ++a) w.add(t, label, 48 + static_cast<int>(k), a);
  }
  w.apply(myViz);
}

void reconstruct_3d_dotplot_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  rebuild_list(myViz, kDot3dXLabels, {"Altitude", "Climb rate", "Time"}, differentials);
  rebuild_list(myViz, kDot3dYLabels, {"Altitude", "Climb rate", "Compass heading 3D"}, differentials);
  rebuild_list(myViz, kDot3dZLabels, {"Altitude", "Climb rate"}, differentials);
}

void reconstruct_3d_dotplot_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  // The three dot-plot axis lists are rebuilt here as well, so reconstruct_all_axes_labels covers
  // them through this call.
  reconstruct_3d_dotplot_Axes_labels_new_vis(myViz, differentials);
  rebuild_list(myViz, kDot3dColourLabels, {"Climb rate", "Marked Events", "Time"}, differentials);
}

void reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  rebuild_list(myViz, kDot1d2dColourLabels, {"Marked Events", "Time"}, differentials);
}

void reconstruct_3d_ball_colour_Axes_labels_new_vis(VisTable& myViz, std::span<const std::string> differentials) {
  rebuild_list(myViz, kBallColourLabels, {"Time"}, differentials);
}

void reconstruct_orientation_Axes_labels_new_vis(VisTable& myViz) {
  // Only fixed names on axis 0 are written: six axis directions and four device names, with no
  // differentials.
  LabelWrites w;
  const std::string axes[] = {"X", "- X", "Y", "- Y", "Z", "- Z"};
  w.add_names(kOrientationLabels, axes, 0);
  const std::string devices[] = {"Kestan", "Marlo", "Tivet", "Brisa"};
  w.add_names(kOrientationDeviceLabels, devices, 0);
  w.apply(myViz);
}

// Every label list in every slot is rebuilt, and the counts returned are the ones label_counts
// derives from the number of differentials just written.
LabelCounts reconstruct_all_axes_labels(VisTable& myViz, std::span<const std::string> differentials) {
  reconstruct_1d2d_hist_Axes_labels_new_vis(myViz, differentials);
  reconstruct_3d_hist_Axes_labels_new_vis(myViz, differentials);
  reconstruct_3d_dotplot_colour_Axes_labels_new_vis(myViz, differentials);
  reconstruct_1d2d_dotplot_colour_Axes_labels_new_vis(myViz, differentials);
  reconstruct_3d_ball_colour_Axes_labels_new_vis(myViz, differentials);
  reconstruct_orientation_Axes_labels_new_vis(myViz);
  return label_counts(static_cast<int>(differentials.size()));
}

}  // namespace trevant
