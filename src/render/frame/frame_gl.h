// The GL side of the 3-D window object (OpenGL 1.1 and GLU, fixed function; no window toolkit):
// its set-up (`InitGL`), the scene projection (`ReSizeGLScene`), the renderer `Render_new_viz`
// that draws a frame as the named layers of Render3dState::render_layers, the read-back, and the
// fixed models. Every function here needs a current GL context.
#pragma once

#include <vector>

#include "render/frame/fixed_models.h"
#include "render/frame/frame_inputs.h"
#include "app/render_state.h"

namespace trevant {

// Clear colour (0, 0, 0, 0.5), clear depth 1, depth test on with less-or-equal, nicest line
// smoothing. Returns 1.
int InitGL();
// Viewport (0, 0, width, height) and the scene projection: orthographic, x from
// -1.5 width/height to +1.5 width/height, y from -1.5 to 1.5, near -30, far 20 (a height of 0 is
// 1); then model-view identity.
void ReSizeGLScene(int width, int height);

// Draws one frame: each layer with a drawing, in order.
void Render_new_viz(const std::vector<RenderLayer>& layers, const render_frame_inputs& in, RenderOutputs& out);

// What a frame does with the kept scene and panels.
enum class KeptSceneUse : unsigned char {
  None,           // draws every layer
  Take,           // draws every layer and reads the scene's pixels back into `kept` before the layers
                  // over it (and the panels' into `panels` before the layers over them)
  PutBack,        // draws the set-up, puts `kept` back in place of the scene's layers, then the layers
                  // over it (taking the panels' pixels on the way)
  PutBackPanels,  // draws the set-up, puts `panels` back in place of the scene's and the panels'
                  // layers, then the layers over them
  Unkept,         // draws every layer as Take does, level by level, and keeps nothing
};
// Draws one frame as above with the kept scene and panels. Every layer over the scene, and every
// layer over the panels, starts from the GL state the set-up layer left and a cleared depth
// buffer, whether what lies under it was drawn or put back, so that the kept pixels and the layers
// over them make the same picture as the whole frame. `kept` and `panels` hold the window's pixels
// in textures of the current context; a put-back without one of the window's size draws the layers
// it stands for (and takes it). A null `panels` keeps no panels. The kept pixels go back by a
// framebuffer blit where the context has one and `blit` allows it, else by a textured quad. The
// frame's drawing is finished when it returns.
// What a frame that draws the scene does with the kept pixels and depth of the scene's layers
// before those marked `over_others` (all but the engaged instance and the backdrop).
enum class KeptOthersUse : unsigned char {
  None,     // nothing
  Take,     // draws them and copies their pixels and depth into `others` on the way
  PutBack,  // draws the set-up, puts `others` back in place of those layers, then the rest
};
// With `others_use` Take or PutBack and `use` Take or Unkept, the layers over the others start from
// the set-up's GL state, whether the others were drawn or put back (in an Unkept or Take frame
// with `others_use` None as well). The others' pixels are copied and put back only by framebuffer
// blits, with a depth renderbuffer of the window's depth format.
void Render_new_viz(const std::vector<RenderLayer>& layers, const render_frame_inputs& in, RenderOutputs& out,
                    KeptSceneUse use, KeptScene& kept, KeptScene* panels = nullptr, bool blit = true,
                    KeptOthersUse others_use = KeptOthersUse::None, KeptScene* others = nullptr);

// Until the frame set-up of the backdrop and projections is built: the scene projection and a
// cleared colour and depth buffer.
void frame_set_up_basic(const render_frame_inputs& in, RenderOutputs& out);
// The read-back layer: when `read_pixels` is set and the window fits `out.pixels`, the whole
// window from the buffer drawn into, as RGB bytes with rows from the bottom; sets
// `opengl_captured` and the read-back size. A window larger than the buffer is not read.
void read_back_layer(const render_frame_inputs& in, RenderOutputs& out);

// The fixed models in the current transform and blending state; they set their own colours.
void draw_model(const Model& m);
void draw_orv_kestan_303();
void draw_orv_marlo_303();
void draw_orv_tivet_9ds1();
void draw_orv_brisa_9ds1();
void draw_3d_arrow();

}  // namespace trevant
