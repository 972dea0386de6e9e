// The set-up layers of every frame, drawn with GL 1.1: the clear colour, viewport and projection
// (`frame_set_up`), the drawn cursor (`cursor`), the backdrop's colour and pattern drawn last in
// the scene on the pixels no other layer of it touched (`backdrop`), the marked-event statistics
// (`statistics_table`), and the bar and row of global buttons with their help line
// (`global_buttons`); the 2-D strip's controls lie between the last two.
// The rules they draw by are in frame_setup.h.
#pragma once

#include "render/frame/frame_inputs.h"
#include "render/frame/widgets_gl.h"

namespace trevant {

class App;

void frame_set_up_layer(const render_frame_inputs& in, RenderOutputs& out);
void backdrop_layer(const render_frame_inputs& in, RenderOutputs& out);
void cursor_layer(const render_frame_inputs& in, RenderOutputs& out);
void statistics_table_layer(const render_frame_inputs& in, RenderOutputs& out);
void global_buttons_layer(const render_frame_inputs& in, RenderOutputs& out);

// Blending with source alpha, line smoothing and an identity model-view while a layer draws.
struct LayerDrawingState {
  LayerDrawingState();
  ~LayerDrawingState();
  LayerDrawingState(const LayerDrawingState&) = delete;
  LayerDrawingState& operator=(const LayerDrawingState&) = delete;
};

// The text buffers of a frame (from its outputs) and their counters written back.
TextBuffers frame_text_buffers(RenderOutputs& out);
void store_text_counters(const TextBuffers& b, RenderOutputs& out);
// What the widgets of a frame read: the text colour of the scheme, the glyph table, `buffers`
// and the mouse glyph.
WidgetContext frame_widget_context(const render_frame_inputs& in, TextBuffers& buffers);

// Fills the glyph table and plugs the three layers and the panels' layers (scene_panels_gl.h)
// into the frame's layer list (a layer already plugged is left alone). Once per App, before the frame driver plugs its own.
void install_scene_frame(App& app);

}  // namespace trevant
