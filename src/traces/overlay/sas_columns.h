// A SAS-style dated CSV file on the trace window: one event of the view is one working day, and
// every slot (a column as read, its daily and its weekly difference) is drawn by its drawing mode
// (hidden, line, points or bars). The columns as read each span the trace band between the least
// and the greatest value they take in the view; a difference is drawn about a zero line across
// the middle of the band, scaled as its column is and magnified by the difference amplification.
// Working days without a value of a slot are left empty (a line breaks there). The names of the
// drawn slots stand at the band's top left in their colours.
//
// The values overlay's SAS table lists the working days and dates at the two white lines, the
// amplification, and per slot its values at the lines and its drawing mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace trevant {

class App;

// The colour (blue, green, red) of slot `slot` of a file of `value_columns` columns: a column's
// differences take its hue, darker for the daily and lighter for the weekly one.
cv::Scalar sas_slot_colour(int slot, int value_columns);

// Draws the slots on trace image 1 (nothing unless a SAS-style file is loaded).
void draw_sas_columns(App& app);

// The rows of the values overlay in SAS mode.
std::vector<std::string> sas_overlay_rows(const App& app);

// Plugs the redraw step.
void install_sas_columns(App& app);

}  // namespace trevant
