// Rows and marks of the special inputs and of the rotation corrections, drawn by the painter
// modes beside the trace table: the four cytometry detector rows, the fly-wire rows in their own
// image ("Fly_wire"), and the ticks of the rotation-corrected events. Internal to the display
// library.
#pragma once

#include <cstdint>
#include <span>

#include "traces/display/paint_context.h"

namespace trevant {

inline constexpr const char* kFlyWireWindow = "Fly_wire";

// Cytometry rows (raw mode with step 1, undersampled mode with its step): row k of Ch0 ... Ch3
// at its own base line, its channel offset added, shifted in time by k x the time offset.
void draw_cytometry_rows(const PaintContext& c, std::int64_t step);
// The same rows from window means: column x averages the A - 1 events from first[x].
void draw_cytometry_rows_averaged(const PaintContext& c, std::span<const std::int64_t> first, std::int64_t A);

// The fly-wire image (averaging mode, while a fly-wire recording is loaded): cleared, the
// bookmark shading, the ticked rows of the twelve boxes from window means; shown in "Fly_wire".
void draw_fly_wire(const PaintContext& c, std::span<const std::int64_t> first, std::int64_t A);

// Undersampled mode: a tick at every rotation-corrected event, in the marked-event colour of its
// stored rotation, ending at H/2 + 20.
void draw_rotation_marks(const PaintContext& c, std::int64_t step);

// The step of the undersampled mode: the track bar's, or with the dynamic rule (R - L) / W; at least 1.
std::int64_t undersampling_step(const PaintContext& c);

}  // namespace trevant
