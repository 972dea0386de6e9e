// Linked into every window test. Mesa's software GL driver keeps a few allocations for the life
// of the process, and the GL library unloads the driver when the display closes, before the leak
// check at exit: the report then names no module and no suppression can match it. Holding the
// driver loaded lets the check name it (tests/lsan.supp). Where the driver is elsewhere or absent
// this does nothing.
#include <dlfcn.h>

namespace {

const bool kDriverHeld = [] {
  return dlopen(TREVANT_GL_DRIVER_PATH, RTLD_NOW | RTLD_NODELETE) != nullptr;
}();

}  // namespace
