// Puts the trace display into the application: makes the controls of the trace rows, adds the
// `_val` caches and their reactions to the control caches, connects the buttons, and plugs the
// view range, the colour scheme and the painter into the main loop's named steps. Running it
// again does nothing.
#pragma once

namespace trevant {

class App;

void install_trace_display(App& app);

}  // namespace trevant
