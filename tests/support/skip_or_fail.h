// A test that needs something this machine may lack (a GL context, a window system, the speech
// recogniser, a tray) skips itself when it is missing. On the CI machine (the environment variable
// CI set, as .ci/run does) scripts/setup has installed all of it, so a missing piece is a broken
// machine: the same test fails there instead of counting as a pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace trevant::test {

inline bool on_ci() {
  const char* v = std::getenv("CI");
  return v != nullptr && std::string_view(v) != "" && std::string_view(v) != "0";
}

}  // namespace trevant::test

// Use like GTEST_SKIP: SKIP_OR_FAIL_ON_CI("no GL context: " << error); returns from the function.
#define SKIP_OR_FAIL_ON_CI(why)                                                          \
  do {                                                                                   \
    if (::trevant::test::on_ci()) GTEST_FAIL() << "CI is set, so this may not skip: " << why; \
    else GTEST_SKIP() << why;                                                            \
  } while (0)
