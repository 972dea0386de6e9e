// The tag's own sensor traces: a source that holds none of them (a cytometry trace, a Binatone
// file of VeDBA only) switches them off when it is loaded.
#pragma once

#include "platform/control.h"

namespace trevant {

inline void switch_off_tag_traces(const platform::ControlRegistry& controls) {
  for (const char* box : {"CB1", "CB2", "CB3", "CB4"})
    if (auto* cb = controls.find_as<platform::CheckBox>(box)) cb->set_checked(false);
}

}  // namespace trevant
