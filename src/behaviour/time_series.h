// The time-series sequence of the behaviour builder as the trace window sees it: its text form,
// the element under the mouse, placing the sequence at the mouse and the wheel steps of an
// element's fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevant {

class App;

// The text form: one group per element, values separated by ",", groups by "; ".
std::string time_series_markers_text(const std::vector<std::int32_t>& markers, int per_element);
// Parses the text form back; nothing when a group does not hold `per_element` whole numbers.
std::optional<std::vector<std::int32_t>> time_series_markers_from_text(std::string_view text, int per_element);
// What ticking "Live tracking" says while the sequence box holds a text that does not read (a
// typed text that does not read leaves the sequence as it was).
inline constexpr const char* kTimeSeriesSequenceNotRead =
    "The sequence box does not read as a sequence, so the sequence is unchanged: write five whole numbers per "
    "element (its start, its length and three more) separated by commas, and the elements separated by "
    "semicolons, for example 1000,500,1,0,1; 1500,800,1,0,1";

// Each element after the first starts where the previous one ends (start + length).
void rechain_time_series(std::vector<std::int32_t>& markers, int per_element);

// Rewrites the sequence text box from `time_series_markers`.
void expression_builder_time_series_rebuild_textbox(App& app);
// The search over the split. The search language is not part of this program: the hits channel
// is cleared (unless a cytometry trace holds its cell marks there) and the console says so.
void time_series_expression_builder_evaluate(App& app);

// The element whose start lies within 3 pixels of x (view L .. R on an image W wide) and whose
// row contains y; -1 for none. Records it as the hovered element.
int time_series_hover(App& app, int x, int y, int width, std::int64_t left, std::int64_t right);
// Ctrl + Shift + left with markers present: the first element starts at the sample under x, the
// rest follow, `time_series_vertical_position` = y; with live tracking the sequence is evaluated.
void time_series_place_at(App& app, int x, int y, int width, std::int64_t left, std::int64_t right);
// Wheel codes 142, 143, 144 on the hovered element (direction +1 or -1). False when no element is
// hovered.
bool time_series_wheel(App& app, int code, int direction);

void connect_behaviour_handlers(App& app);

}  // namespace trevant
