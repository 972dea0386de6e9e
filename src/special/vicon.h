// Motion-capture recordings (.vic): the marker table of a recording exported as text (five header
// lines, then one line per frame: frame number, sub-frame number, then x, y, z in millimetres of
// each of 37 markers, separated by commas), its drawing into the "vicon" window, and the mouse
// codes and zoom arithmetic of that window. Kernels only; the application object's side is in
// vicon_ops.h.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cv {
class Mat;
}

namespace trevant {

inline constexpr int kViconMarkers = 37;
inline constexpr int kViconValuesPerFrame = 3 * kViconMarkers;  // 111
inline constexpr int kViconHeaderLines = 5;
inline constexpr std::int64_t kViconMaxCountedLines = 1000000;
// The table is held whole: a longer recording is refused with a message.
inline constexpr std::int64_t kViconMaxFrames = 500000;

// The markers' names, number 1 to 37 in the window's marker box.
const std::array<std::string_view, kViconMarkers>& vicon_marker_names();

// Frames of the file: the lines after the header that hold at least one value, at most
// kViconMaxCountedLines. Nothing when the file cannot be opened.
std::optional<std::int64_t> count_vicon_lines(const std::filesystem::path& file);

struct ViconTable {
  std::int64_t frames = 0;
  std::vector<float> data;  // frame f, marker k, axis a at f * 111 + 3k + a, metres
  float at(std::int64_t f, int k, int a) const {
    return data[static_cast<std::size_t>(f * kViconValuesPerFrame + 3 * k + a)];
  }
};

// Reads `frames` frame lines after the header. A field that does not parse ends its line (the
// rest of that frame stays 0); the lines after `frames` are not read. Refused (nothing, with the
// reason in *error) when `frames` is negative or above kViconMaxFrames, or the file cannot be
// opened or the memory had.
// The lines are read `chunk_bytes` at a time (tests cut them small), each chunk on several threads.
inline constexpr std::size_t kViconReadChunkBytes = 16 * 1024 * 1024;
std::optional<ViconTable> read_vicon_table(const std::filesystem::path& file, std::int64_t frames, std::string* error,
                                           std::size_t chunk_bytes = kViconReadChunkBytes);

// The smallest and largest value of each axis over every marker of every frame (0 to 0 for an
// empty table).
struct ViconRanges {
  std::array<float, 3> min{}, max{};
  // The axis's range, 1 when it is 0 (a flat axis is drawn flat, never divided by 0).
  float span(int a) const { return max[a] - min[a] > 0 ? max[a] - min[a] : 1.0f; }
};
ViconRanges vicon_scale_ranges(const ViconTable& t);

// What one drawing of the window needs.
struct ViconDrawSettings {
  int marker = 1;                       // 1..37
  std::array<bool, 3> axes{true, true, true};  // x red, y green, z blue
  std::int64_t left = 0, right = 0;     // zoomed frames
  int full_offset = 0;                  // full strip offset (pixels)
  int sub_offset = 0;                   // zoomed traces' offset (pixels)
  int trace_scale = 0;                  // vicon_trace_scale, 0..100 (100 is held to 99)
  // With the tag linked: the green zoom marker goes where the frames fall on the tag's frames.
  bool linked = false;
  std::int64_t frame_start = 0, frame_diff = 0;
  int whiteline_left = -1, whiteline_right = -1;  // pixel columns, -1 when unset
  // The tag's static acceleration over the matching events (drawn when linked and the span is
  // set): each ticked axis, y = H - value x tag_scale / 4096 - tag_offset.
  std::array<std::span<const std::int32_t>, 3> tag_axes{};
  std::array<bool, 3> tag_axes_on{};
  std::optional<std::pair<std::int64_t, std::int64_t>> tag_span;  // first, last event
  double tag_scale = 1;
  int tag_offset = 0;
  std::int64_t tag_step = 1;  // data resolution
  std::array<unsigned char, 3> tag_colour{0, 0, 0};  // blue, green, red
};

// The whole recording as a strip (one vertical min/max segment per pixel column when the
// recording has more frames than the image has columns), the zoomed frames of the chosen marker
// and the zoom marker, on the image as it is (the caller clears it). Colours are blue, green,
// red.
void draw_vicon_trace(cv::Mat& image, const ViconTable& t, const ViconRanges& r, const ViconDrawSettings& s);
// The same strip drawn as one line per pair of frames (the plain form; tests and the benchmark
// compare the two).
void draw_vicon_strip_every_segment(cv::Mat& image, const ViconTable& t, const ViconRanges& r,
                                    const ViconDrawSettings& s);

// ---- the window's mouse -------------------------------------------------------------------

// The code a mouse event in the "vicon" window stores: left 700, right 701, Shift+Ctrl+left 702,
// Shift+Ctrl+right 703, Shift+left 704, Shift+right 705, Alt+Shift+Ctrl+left 706, Alt+left 707;
// nothing for any other button and modifier state. `flags` are the image library's flag bits.
std::optional<int> vicon_mouse_code(int flags);

// Zoom range arithmetic over a recording of `frames` frames.
struct ViconZoom {
  std::int64_t left = 0, right = 0;
  friend bool operator==(const ViconZoom&, const ViconZoom&) = default;
};
// 707: centred on the frame under pixel x of an image `width` wide, keeping the width; held
// inside the recording (an empty recording gives 0..0).
ViconZoom vicon_zoom_centre(ViconZoom z, int x, int width, std::int64_t frames);
// 706: the frames between pixel columns a and b of the zoomed traces.
ViconZoom vicon_zoom_between(ViconZoom z, int a, int b, int width);

// The ratio of the two differences when the other difference is above 3 and the one just set
// is above 0, else 0.
double vicon_sync_ratio(std::int64_t tag_diff, std::int64_t frame_diff, bool tag_just_set);

// The tag events that match frames `left` and `right` (Val1 and Val2), held to the split's
// events 0..events - 1; nothing when the frame difference is 0 or the split is empty.
struct ViconTagSpan {
  std::int64_t first = 0, last = 0;
};
std::optional<ViconTagSpan> vicon_tag_events(std::int64_t tag_start, std::int64_t tag_diff, std::int64_t frame_start,
                                             std::int64_t frame_diff, std::int64_t left, std::int64_t right,
                                             std::int64_t events);

}  // namespace trevant
