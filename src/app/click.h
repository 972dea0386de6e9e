// Buttons whose click runs one operation on the application object.
#pragma once

#include "platform/control.h"

namespace trevant {

class App;

inline void on_click(App& app, platform::Control& c, void (*fn)(App&)) {
  c.clicked.connect([&app, fn] { fn(app); });
}

}  // namespace trevant
