// Layers around and behind the traces: gridlines, the top and bottom time bars and the
// whole-split acceleration strip (the time-of-day columns and the bookmark shading are drawn by
// the painter modes).
#pragma once

namespace trevant {

class App;

void draw_gridlines(App& app);
void draw_gridlines2(App& app);
void draw_top_and_bottom_time_bars(App& app);
void display_full_acc(App& app);

}  // namespace trevant
