// One QApplication for the window tests of the 3-D view, made after the GL format is set (as the
// program's entry point does), so the GL widget gets its compatibility context.
#include <QApplication>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "qt/gl_host.h"

namespace {

class QtGlEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The software GL driver stays loaded to the end, so the leak checker can name the driver's
    // own process-lifetime allocations (suppressed in tests/lsan.supp).
    dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
    trevant::qt::set_default_gl_format();
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[8] = "test_gl";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const kQtGlEnvironment = testing::AddGlobalTestEnvironment(new QtGlEnvironment);

}  // namespace
