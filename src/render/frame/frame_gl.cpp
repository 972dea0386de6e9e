#include "render/frame/frame_gl.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/frame/frame_rules.h"

namespace trevant {

int InitGL() {
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  return 1;
}

void ReSizeGLScene(int width, int height) {
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  const double half_width = scene_half_width(width, height);
  glOrtho(-half_width, half_width, -1.5, 1.5, -30.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void Render_new_viz(const std::vector<RenderLayer>& layers, const render_frame_inputs& in, RenderOutputs& out) {
  for (const RenderLayer& layer : layers)
    if (layer.draw) layer.draw(in, out);
}

namespace {

// The GL state the set-up layer leaves, saved after it and put back before the layers over the
// scene and before the layers over the panels, so that those layers start from it in every frame.
struct SetUpState {
  std::array<GLdouble, 16> projection{}, modelview{};
  bool saved = false;
  void save() {
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    saved = true;
  }
  // Back to the saved state, which stays saved for the next boundary.
  void restore() const {
    if (!saved) return;
    glPopClientAttrib();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(modelview.data());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  }
  // The attribute stacks as they were before the save.
  ~SetUpState() {
    if (!saved) return;
    glPopClientAttrib();
    glPopAttrib();
  }
  SetUpState() = default;
  SetUpState(const SetUpState&) = delete;
  SetUpState& operator=(const SetUpState&) = delete;
};

// Whether the context blits between framebuffers (GL 3.0 or the framebuffer-object extension).
bool context_blits() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version == nullptr) return false;
  if (std::atoi(version) >= 3) return true;
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return extensions != nullptr && std::strstr(extensions, "GL_ARB_framebuffer_object") != nullptr;
}

// The kept texture of the window's size, made once per size (its storage laid out as the window's
// pixels, so that a copy into it moves bytes without converting them), and, where the context
// blits, attached once to `kept.framebuffer`. False when it cannot be had.
bool provide_texture(KeptScene& kept, int w, int h, bool blits) {
  if (kept.texture != 0 && kept.width == w && kept.height == h) return true;
  if (kept.texture == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    kept.texture = name;
  }
  glBindTexture(GL_TEXTURE_2D, kept.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  kept.width = w;
  kept.height = h;
  kept.attached = false;
  if (blits) {
    if (kept.framebuffer == 0) {
      GLuint name = 0;
      glGenFramebuffers(1, &name);
      kept.framebuffer = name;
    }
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.texture, 0);
    kept.attached = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  }
  if (glGetError() == GL_NO_ERROR) return true;
  kept.width = kept.height = 0;
  return false;
}

// The window's pixels copied into the kept texture: by a blit into its framebuffer where the
// context has one, `blit` allows it and the window is not multisampled, else by a copy into the
// texture's storage.
void take_scene(KeptScene& kept, int w, int h, bool blit) {
  kept.valid = false;
  // An error a layer left says nothing of the copy.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  const bool blits = blit && context_blits();
  if (!provide_texture(kept, w, h, blits)) return;
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (blits && kept.attached && samples == 0) {
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept.framebuffer);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  } else {
    glBindTexture(GL_TEXTURE_2D, kept.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  kept.valid = glGetError() == GL_NO_ERROR;
}

// The kept pixels blitted over the whole window from the framebuffer that holds their texture
// (attached when the texture was made); false, with nothing written, where the blit cannot be made (no
// complete framebuffer, a multisampled window, an error).
bool blit_back_scene(KeptScene& kept) {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint samples = 0, read = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (samples != 0 || !kept.attached) return false;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, kept.width, kept.height, 0, 0, kept.width, kept.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  return glGetError() == GL_NO_ERROR;
}

// The kept pixels written over the whole window as they were copied, the depth buffer left as the
// set-up cleared it: by a framebuffer blit where the context has one and `blit` allows it, else by
// one quad on the window's pixel edges, each pixel centre on its texel's centre, no test or
// blending on the way (a GL 2.1 context without framebuffer objects).
void put_back_scene(KeptScene& kept, bool blit) {
  if (blit && context_blits() && blit_back_scene(kept)) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kept.width, 0, kept.height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBindTexture(GL_TEXTURE_2D, kept.texture);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glBegin(GL_QUADS);
  glTexCoord2i(0, 0);
  glVertex2i(0, 0);
  glTexCoord2i(1, 0);
  glVertex2i(kept.width, 0);
  glTexCoord2i(1, 1);
  glVertex2i(kept.width, kept.height);
  glTexCoord2i(0, 1);
  glVertex2i(0, kept.height);
  glEnd();
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}

// The depth (and stencil) renderbuffer of `kept`, of the format of the window's depth buffer (a
// blit of depth needs the same format on both sides), attached to its framebuffer beside the
// texture. False when the window has no depth buffer or the framebuffer is not complete.
bool provide_depth(KeptScene& kept) {
  GLint depth_bits = 0, stencil_bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
  glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
  GLenum format = 0;
  if (stencil_bits > 0)
    format = depth_bits == 24 && stencil_bits == 8 ? GL_DEPTH24_STENCIL8 : depth_bits == 32 ? GL_DEPTH32F_STENCIL8 : 0;
  else
    format = depth_bits == 16 ? GL_DEPTH_COMPONENT16 : depth_bits == 24 ? GL_DEPTH_COMPONENT24 : depth_bits == 32 ? GL_DEPTH_COMPONENT32 : 0;
  if (format == 0) return false;
  if (kept.depth != 0 && format == kept.depth_format) return kept.attached;
  if (kept.depth == 0) {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    kept.depth = name;
  }
  glBindRenderbuffer(GL_RENDERBUFFER, kept.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, format, kept.width, kept.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  kept.depth_format = format;
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer);
  glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, stencil_bits > 0 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                            GL_RENDERBUFFER, kept.depth);
  kept.attached = glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  return kept.attached;
}

// The buffers a blit of kept pixels with depth moves.
GLbitfield depth_blit_bits(const KeptScene& kept) {
  const GLenum format = kept.depth_format;
  const bool stencil = format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
  return GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | (stencil ? GL_STENCIL_BUFFER_BIT : 0);
}

// The window's pixels and depth copied into `kept` by a blit; invalid where the context cannot
// blit, the window is multisampled or its depth buffer has no matching format.
void take_with_depth(KeptScene& kept, int w, int h) {
  kept.valid = false;
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
  if (samples != 0 || !context_blits()) return;
  const bool resized = kept.width != w || kept.height != h;
  if (!provide_texture(kept, w, h, true) || !kept.attached) return;
  if (resized) kept.depth_format = 0;  // made anew at the new size
  if (!provide_depth(kept)) return;
  GLint draw = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kept.framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, depth_blit_bits(kept), GL_NEAREST);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  kept.valid = glGetError() == GL_NO_ERROR;
}

// `kept`'s pixels and depth blitted over the whole window; false, with `kept` no longer valid,
// where the blit fails.
bool put_back_with_depth(KeptScene& kept) {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  GLint read = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glBlitFramebuffer(0, 0, kept.width, kept.height, 0, 0, kept.width, kept.height, depth_blit_bits(kept), GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
  kept.valid = glGetError() == GL_NO_ERROR;
  return kept.valid;
}

}  // namespace

void Render_new_viz(const std::vector<RenderLayer>& layers, const render_frame_inputs& in, RenderOutputs& out,
                    KeptSceneUse use, KeptScene& kept, KeptScene* panels, bool blit, KeptOthersUse others_use,
                    KeptScene* others) {
  const int w = in.opengl_3d_width_val, h = in.opengl_3d_height_val;
  const auto fits = [&](const KeptScene* k) { return k != nullptr && k->valid && k->texture != 0 && k->width == w && k->height == h; };
  if (use == KeptSceneUse::PutBackPanels && !fits(panels)) use = KeptSceneUse::PutBack;
  if (use == KeptSceneUse::PutBack && !fits(&kept)) use = KeptSceneUse::Take;
  // Without a context (a counting host) there is nothing to keep.
  if (use != KeptSceneUse::None && glGetString(GL_VERSION) == nullptr) use = KeptSceneUse::None;
  if (use == KeptSceneUse::None) {
    Render_new_viz(layers, in, out);
    return;
  }
  // The others are kept only in a frame that draws the scene, with layers over them.
  const bool layers_over_others = std::any_of(layers.begin(), layers.end(), [](const RenderLayer& l) { return l.over_others && !l.over_scene; });
  if (others == nullptr || !layers_over_others || !(use == KeptSceneUse::Take || use == KeptSceneUse::Unkept))
    others_use = KeptOthersUse::None;
  if (others_use == KeptOthersUse::PutBack && !(fits(others) && others->depth != 0)) others_use = KeptOthersUse::Take;
  // Levels: 0 the scene, 1 the panels over it, 2 the layers over the panels. The layers under
  // `put_back` are not drawn (but for the set-up); its kept pixels stand for them.
  const int put_back = use == KeptSceneUse::PutBackPanels ? 2 : use == KeptSceneUse::PutBack ? 1 : 0;
  const bool others_back = others_use == KeptOthersUse::PutBack;
  SetUpState set_up;
  bool first = true, past_others = false;
  int level = 0;
  for (std::size_t index = 0; index < layers.size(); ++index) {
    const RenderLayer& layer = layers[index];
    const int at = !layer.over_scene ? 0 : layer.over_panels ? 2 : 1;
    for (; level < at; ++level) {
      const int entering = level + 1;
      if (entering < put_back) continue;
      if (entering == put_back)
        put_back_scene(entering == 1 ? kept : *panels, blit);
      else if (use != KeptSceneUse::Unkept && entering == 1)
        take_scene(kept, w, h, blit);
      else if (use != KeptSceneUse::Unkept && panels != nullptr)
        take_scene(*panels, w, h, blit);
      set_up.restore();
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    if (first) {  // the first layer is the set-up
      first = false;
      // The kept pixels cover the whole window: the set-up's clear need not write colour first.
      if (put_back > 0 || others_back) glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      if (layer.draw) layer.draw(in, out);
      if (put_back > 0 || others_back) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      set_up.save();
      continue;
    }
    if (at < put_back) continue;
    if (at == 0 && layer.over_others && !past_others) {
      past_others = true;
      if (others_use == KeptOthersUse::Take) take_with_depth(*others, w, h);
      if (others_back && !put_back_with_depth(*others)) {
        // Not put back: the set-up and the others are drawn after all.
        set_up.restore();
        for (std::size_t i = 0; i < index; ++i)
          if (layers[i].draw) layers[i].draw(in, out);
      }
      set_up.restore();
    }
    if (at == 0 && !layer.over_others && others_back) continue;  // the kept others stand for it
    if (layer.draw) layer.draw(in, out);
  }
  // The frame is drawn when its pixels are: its time is the whole frame's (a morph keeps its pace
  // by it), and the next frame's put-back does not wait for this one's drawing on a renderer that
  // draws behind the caller (as the software renderer's threads do).
  glFinish();
}

void frame_set_up_basic(const render_frame_inputs& in, RenderOutputs&) {
  InitGL();
  ReSizeGLScene(in.opengl_3d_width_val, in.opengl_3d_height_val);
  glDisable(GL_BLEND);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void read_back_layer(const render_frame_inputs& in, RenderOutputs& out) {
  if (!in.read_pixels) return;
  const int w = in.opengl_3d_width_val, h = in.opengl_3d_height_val;
  if (!read_back_bytes(w, h, out.pixels.size())) return;
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glPixelStorei(GL_PACK_SKIP_ROWS, 0);
  glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.pixels.data());
  out.opengl_captured = true;
  out.read_back_width = w;
  out.read_back_height = h;
}

void draw_model(const Model& m) {
  for (const ModelFace& f : m) {
    glColor3f(f.colour[0], f.colour[1], f.colour[2]);
    glBegin(f.corners == 3 ? GL_TRIANGLES : GL_QUADS);
    for (int k = 0; k < f.corners; ++k) glVertex3f(f.v[k][0], f.v[k][1], f.v[k][2]);
    glEnd();
  }
}

void draw_orv_kestan_303() { draw_model(housing_model(0)); }
void draw_orv_marlo_303() { draw_model(housing_model(1)); }
void draw_orv_tivet_9ds1() { draw_model(housing_model(2)); }
void draw_orv_brisa_9ds1() { draw_model(housing_model(3)); }
void draw_3d_arrow() {
  static const Model arrow = arrow_3d_model();
  draw_model(arrow);
}

}  // namespace trevant
