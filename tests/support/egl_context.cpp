/*
 * Opens an offscreen desktop GL context through EGL and a framebuffer object to draw into. The
 * constructor goes step by step, and at the first step that fails it records why and returns.
 * Handles are stored as soon as each one exists, so the destructor releases exactly what was made.
 * The framebuffer entry points are looked up through EGL into one table shared by every instance.
 */
#include "support/egl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace trevant::test {
namespace {

// The framebuffer functions come from the context (they are not GL 1.1).
struct FramebufferFunctions {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers = nullptr;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer = nullptr;
  PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_status = nullptr;

  bool load() {
    gen_framebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    bind_framebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    delete_framebuffers = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
    gen_renderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
    bind_renderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
    delete_renderbuffers =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(eglGetProcAddress("glDeleteRenderbuffers"));
    renderbuffer_storage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
    framebuffer_renderbuffer =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(eglGetProcAddress("glFramebufferRenderbuffer"));
    check_status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
    return gen_framebuffers && bind_framebuffer && delete_framebuffers && gen_renderbuffers && bind_renderbuffer &&
           delete_renderbuffers && renderbuffer_storage && framebuffer_renderbuffer && check_status;
  }
};

// A function-local static, so all contexts share one table. Each constructor reloads it before
// use.
FramebufferFunctions& fb() {
  static FramebufferFunctions f;
  return f;
}

}  // namespace

// Stores the reason and clears ok_. The constructor ignores the returned false and returns
// straight after calling this.
bool EglContext::fail(std::string why) {
  error_ = std::move(why);
  ok_ = false;
  return false;
}

EglContext::EglContext(int width, int height) : width_(width), height_(height) {
  auto get_platform_display =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_platform_display) {
    fail("no eglGetPlatformDisplayEXT");
    return;
  }
  // The Mesa surfaceless platform needs no window system or display server.
  EGLDisplay dpy = get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, nullptr, nullptr)) {
    fail("no surfaceless EGL display");
    return;
  }
  // The display is kept only once initialised. Any later failure leaves it initialised, as the
  // destructor never terminates it.
  display_ = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    fail("EGL has no desktop GL");
    return;
  }
  const EGLint config_attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // When no config matches or the call fails, config stays null and the context is asked for
  // without a config.
  if (!eglChooseConfig(dpy, config_attribs, &config, 1, &configs) || configs < 1) config = nullptr;
  // Asks for GL 2.1 with the compatibility profile, so fixed-function calls such as glDrawBuffer
  // stay available.
  const EGLint context_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 2, EGL_CONTEXT_MINOR_VERSION, 1,
                                    EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                    EGL_NONE};
  EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, context_attribs);
  if (ctx == EGL_NO_CONTEXT) {
    fail("no GL context");
    return;
  }
  // Stored before making it current, so the destructor still destroys the context when a later
  // step fails.
  context_ = ctx;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    fail("cannot make the context current without a surface");
    return;
  }
  // Loaded only after the context is current. Any missing entry point fails the whole context
  // rather than leaving a null pointer to call.
  FramebufferFunctions& f = fb();
  if (!f.load()) {
    fail("no framebuffer objects");
    return;
  }
  // Colour and depth renderbuffers of the requested size are attached to one framebuffer, which
  // stays bound for the life of the object.
  f.gen_framebuffers(1, &framebuffer_);
  f.bind_framebuffer(GL_FRAMEBUFFER, framebuffer_);
  f.gen_renderbuffers(1, &colour_);
  f.bind_renderbuffer(GL_RENDERBUFFER, colour_);
  f.renderbuffer_storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
  f.gen_renderbuffers(1, &depth_);
  f.bind_renderbuffer(GL_RENDERBUFFER, depth_);
  f.renderbuffer_storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  f.framebuffer_renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // An incomplete framebuffer, for example from a size the driver refuses, fails the context. The
  // ids already made are freed by the destructor.
  if (f.check_status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fail("framebuffer incomplete");
    return;
  }
  // Drawing and pixel reads both go to the colour attachment instead of a default framebuffer,
  // which a surfaceless context does not have.
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glViewport(0, 0, width, height);
  // Set only when every step above succeeded.
  ok_ = true;
}

EglContext::~EglContext() {
  auto* dpy = static_cast<EGLDisplay>(display_);
  if (context_ != nullptr) {
    FramebufferFunctions& f = fb();
    // Frees GL objects only while the context that owns them is still current, and only if the
    // functions were loaded. A renderbuffer id that is still 0 is ignored by
    // glDeleteRenderbuffers.
    if (framebuffer_ != 0 && f.delete_framebuffers) {
      f.bind_framebuffer(GL_FRAMEBUFFER, 0);
      f.delete_framebuffers(1, &framebuffer_);
      const GLuint rb[2] = {colour_, depth_};
      f.delete_renderbuffers(2, rb);
    }
    // The context is released from the thread before it is destroyed.
    eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy, static_cast<EGLContext>(context_));
  }
  // The display stays initialised: terminating it unloads the driver, whose process-lifetime
  // allocations the leak checker could then no longer name.
}

}  // namespace trevant::test
